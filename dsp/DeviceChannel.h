// The one device handle of the process and the requests sent through it: to the card's
// driver with DeviceIoControl, or to the virtual card over its pipe where the driver's
// device does not exist.
#pragma once

#include <windows.h>

#include <cstdint>

#include "cardmodel/DeviceRequests.h"

namespace pendrel {

constexpr const char* kDeviceName = "\\\\.\\zezar_ud";
constexpr int kBlockTries = 10;

bool OpenDeviceChannel();
void CloseDeviceChannel();

// Sends one request. False with the system's last error when it failed.
bool SendRequest(uint32_t code, const cardmodel::RequestBuffer& input);

// A block transfer request, tried up to kBlockTries times.
bool SendBlockRequest(uint32_t code, const cardmodel::RequestBuffer& input);

// A command request: once, and a failure shows the warning box. Returns 0 or 1.
WORD SendCommandRequest(uint32_t code, const cardmodel::RequestBuffer& input);

// A host pointer as the 32-bit value a request field carries.
inline uint32_t Address(const void* pointer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

} // namespace pendrel
