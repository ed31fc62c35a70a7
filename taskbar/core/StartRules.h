// The taskbar manager's command line and the command lines it starts programs with.
#pragma once

#include <string>

namespace taskbar {

struct Switches {
    bool exit = false;    // "/EXIT": close a running instance
    bool bootUp = false;  // "/BOOTUP": start the effects console and the bank manager
};

// Both switches are found anywhere in the command line, case-sensitive.
Switches ParseSwitches(const std::string& commandLine);

// The command followed by a blank and its arguments.
std::string JoinCommand(const std::string& command, const std::string& arguments);

// The file name of a module path without its folder and extension: the program's
// application name.
std::string ApplicationName(const std::string& modulePath);

} // namespace taskbar
