// The bank manager's command line: switches found by a case-sensitive substring search,
// values up to the next "/" with nothing trimmed.
#pragma once

#include <cstdint>
#include <string>

namespace tessaly {

// What a start of the program asks for.
struct SStartupRequest {
    std::string bankPath;      // "/LOADBANK" value, empty when absent
    int32_t priority = -1;     // "/PRIORITY" value (only with "/LOADBANK"), -1 = none
    bool emptyMemory = false;  // "/EMPTYMEM"
    bool bootUp = false;       // "/BOOTUP"
};

// Whether the switch occurs anywhere in the command line.
bool HasSwitch(const std::string& commandLine, const char* name);

// The characters from one past the end of the switch name (the separator is skipped,
// whatever it is) up to the next "/" or the end; empty when the switch is absent.
std::string SwitchValue(const std::string& commandLine, const char* name);

// Decimal-prefix conversion: leading blanks, an optional sign, then digits; anything
// else gives 0. Values beyond 32 bits are clamped.
int32_t DecimalPrefix(const std::string& text);

SStartupRequest ParseCommandLine(const std::string& commandLine);

} // namespace tessaly
