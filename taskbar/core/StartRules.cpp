/*
 * Holds start-up decisions that need no window or registry: reading the switches, building a
 * command line, retrying a load and naming the program. The work of loading, judging a failure and
 * pausing comes in as callables.
 */
#include "StartRules.h"

namespace taskbar {

Switches ParseSwitches(const std::string& commandLine) {
    Switches switches;
    switches.exit = commandLine.find("/EXIT") != std::string::npos;
    switches.bootUp = commandLine.find("/BOOTUP") != std::string::npos;
    return switches;
}

std::string JoinCommand(const std::string& command, const std::string& arguments) {
    return command + " " + arguments;
}

bool LoadRetrying(const std::function<bool()>& load, const std::function<bool()>& worthRetrying,
                  const std::function<void()>& pause, int tries) {
    for (int made = 1;; ++made) {
        if (load())
            return true;
        // The count is tested first, so the last failure neither asks nor pauses: with 3 tries,
        // load runs three times and pause twice.
        if (made >= tries || !worthRetrying())
            return false;
        pause();
    }
}

std::string ApplicationName(const std::string& modulePath) {
    const size_t slash = modulePath.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A dot in first place is kept, so ".exe" stays whole, while "Tool.v2.exe" gives "Tool.v2".
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

} // namespace taskbar
