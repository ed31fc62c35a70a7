// The taskbar manager's command line and the command lines it starts programs with.
#pragma once

#include <functional>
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

// At boot-up the card may not answer yet: its driver, or a virtual card started by a logon
// entry of its own, can come after the taskbar manager. The DSP library opens the card
// when it loads, so loading it is tried this many times, this far apart (30 s in all).
constexpr int kBootUpLoadTries = 120;
constexpr unsigned kBootUpLoadPauseMs = 250;

// Calls `load` until it succeeds or `tries` calls have failed, running `pause` between two
// calls; a failure that `worthRetrying` (asked right after it) refuses ends at once.
// True when a call succeeded.
bool LoadRetrying(const std::function<bool()>& load, const std::function<bool()>& worthRetrying,
                  const std::function<void()>& pause, int tries);

// The file name of a module path without its folder and extension: the program's
// application name.
std::string ApplicationName(const std::string& modulePath);

} // namespace taskbar
