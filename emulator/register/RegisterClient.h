// The register's requests over the virtual card's pipe: for the installable-driver
// stand-in, and for tests and tools that set the card's configuration and busy ports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PipeChannel.h"
#include "RegisterRequests.h"

namespace card {

class CRegisterClient {
public:
    // False with the system's last error when no card serves that pipe.
    bool Open(const std::string& pipeName) { return channel_.Open(pipeName.c_str()); }

    // Each returns 0 or the system error code of the failure (the card's, or the pipe's).
    uint32_t Register(uint32_t id, uint32_t& answer) { return Ask(kRegisterProgram, id, &answer); }
    uint32_t Unregister(uint32_t id, uint32_t& answer) { return Ask(kUnregisterProgram, id, &answer); }
    uint32_t SetConfiguration(Configuration configuration) {
        return Ask(kSetConfiguration, static_cast<uint32_t>(configuration), nullptr);
    }
    uint32_t SetBusyPorts(uint8_t ports) { return Ask(kSetBusyPorts, ports, nullptr); }
    uint32_t State(RegisterSnapshot& snapshot);

private:
    uint32_t Ask(uint32_t code, uint32_t value, uint32_t* answer);

    pendrel::CPipeChannel channel_;
};

} // namespace card
