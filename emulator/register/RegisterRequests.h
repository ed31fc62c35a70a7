// The register's requests on the virtual card's pipe, in the card's own request range.
// Bodies, little-endian:
//   Register    u32 id            -> u32 answer (0xFFFF: may run, else the refusal)
//   Unregister  u32 id            -> u32 answer (0xFFFF: done, 0x100: not registered)
//   SetConfiguration u32 0 multimedia / 1 Octavo -> nothing
//   SetBusyPorts u32 bits (1 playback, 2 recording) -> nothing
//   RegisterState nothing         -> u32 configuration, u32 busy ports, u32 n, n x (u32 id, u32 count)
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ProgramRegister.h"
#include "common/ByteOrder.h"
#include "cardmodel/CardFrame.h"
#include "cardmodel/DeviceRequests.h"

namespace card {

constexpr uint32_t kRegisterProgram = cardmodel::RequestCode(0xE40);
constexpr uint32_t kUnregisterProgram = cardmodel::RequestCode(0xE41);
constexpr uint32_t kSetConfiguration = cardmodel::RequestCode(0xE42);
constexpr uint32_t kSetBusyPorts = cardmodel::RequestCode(0xE43);
constexpr uint32_t kRegisterState = cardmodel::RequestCode(0xE44);

// What the register holds, as the state request reports it.
struct RegisterSnapshot {
    Configuration configuration = Configuration::Multimedia;
    uint8_t busyPorts = 0;
    std::map<uint16_t, uint32_t> running;  // id -> registrations
};

// Three report lines: the configuration, the busy ports and each registered id with
// its count.
std::string FormatRegisterSnapshot(const RegisterSnapshot& snapshot);

void EncodeRegisterSnapshot(const RegisterSnapshot& snapshot, std::vector<uint8_t>& out);
bool DecodeRegisterSnapshot(const uint8_t* body, size_t size, RegisterSnapshot& snapshot);

// Hands the register's request handlers to `install` (the card's dispatch table). The
// register lives with the handlers; the card calls them under its lock.
void InstallProgramRegister(const std::function<void(uint32_t code, cardmodel::FrameHandler handler)>& install);

} // namespace card
