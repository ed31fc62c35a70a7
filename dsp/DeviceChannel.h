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

// A block transfer request, tried up to `tries` times.
bool SendBlockRequest(uint32_t code, const cardmodel::RequestBuffer& input, int tries = kBlockTries);

// Two requests sent one right after the other, the second before the first is answered,
// where the channel allows it (the card's pipe): true then, with each one's success in
// `first` and `second`. False, sending nothing, where it does not (the driver's device).
bool SendRequestsAhead(uint32_t firstCode, const cardmodel::RequestBuffer& firstInput, uint32_t secondCode,
                       const cardmodel::RequestBuffer& secondInput, bool& first, bool& second);

// A command request: once, and a failure shows the warning box. Returns 0 or 1.
WORD SendCommandRequest(uint32_t code, const cardmodel::RequestBuffer& input);

// A host pointer as the 32-bit value a request field carries.
inline uint32_t Address(const void* pointer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

} // namespace pendrel
