// The register's requests on the virtual card's pipe, in the card's own request range.
// Bodies, little-endian:
//   Register    u32 id            -> u32 answer (0xFFFF: may run, else the refusal)
//   Unregister  u32 id            -> u32 answer (0xFFFF: done, 0x100: not registered)
//   SetConfiguration u32 0 multimedia / 1 Octavo -> nothing
//   SetBusyPorts u32 bits (1 playback, 2 recording) -> nothing
//   RegisterState nothing         -> u32 configuration, u32 busy ports, u32 n, n x (u32 id, u32 count)
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "ProgramRegister.h"
#include "core/DeviceRequests.h"

namespace card {

class VirtualCard;

constexpr uint32_t kRegisterProgram = pendrel::RequestCode(0xE40);
constexpr uint32_t kUnregisterProgram = pendrel::RequestCode(0xE41);
constexpr uint32_t kSetConfiguration = pendrel::RequestCode(0xE42);
constexpr uint32_t kSetBusyPorts = pendrel::RequestCode(0xE43);
constexpr uint32_t kRegisterState = pendrel::RequestCode(0xE44);

// What the register holds, as the state request reports it.
struct RegisterSnapshot {
    Configuration configuration = Configuration::Multimedia;
    uint8_t busyPorts = 0;
    std::map<uint16_t, uint32_t> running;  // id -> registrations
};

void EncodeRegisterSnapshot(const RegisterSnapshot& snapshot, std::vector<uint8_t>& out);
bool DecodeRegisterSnapshot(const uint8_t* body, size_t size, RegisterSnapshot& snapshot);

// Serves the register's requests on `card`; the register lives with the handlers and is
// used under the card's lock.
void InstallProgramRegister(VirtualCard& card);

} // namespace card
