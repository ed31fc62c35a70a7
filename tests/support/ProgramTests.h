// Helpers for tests that run the suite's real programs as processes: the build's folder,
// a program's fixed settings key moved aside for the test, the processes a test started,
// none of which may outlive it, their windows and waiting for what they do.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace quadrel_test {

// The folder of the test program, where the build puts every binary; ends in '\'.
std::string BinaryFolder();

// Polls until `done` holds; false when the guard time ran out first.
bool WaitUntil(const std::function<bool()>& done, DWORD guardMilliseconds);

// A top-level window of process `id` that `match` accepts, or null.
HWND TopWindowOf(DWORD id, const std::function<bool(HWND window)>& match);

// Moves the settings key `root` (under HKEY_LOCAL_MACHINE) to `backup` for the life of the
// object, so the test starts from no settings, and puts it back afterwards.
class CSettingsKeyGuard {
public:
    CSettingsKeyGuard(std::string root, std::string backup);
    ~CSettingsKeyGuard();
    CSettingsKeyGuard(const CSettingsKeyGuard&) = delete;
    CSettingsKeyGuard& operator=(const CSettingsKeyGuard&) = delete;

private:
    std::string root_;
    std::string backup_;
    bool saved_ = false;
};

// Programs of the build started by one test. One still running when the object goes is
// killed and fails the test.
class CStartedPrograms {
public:
    explicit CStartedPrograms(DWORD guardMilliseconds) : guard_(guardMilliseconds) {}
    ~CStartedPrograms();
    CStartedPrograms(const CStartedPrograms&) = delete;
    CStartedPrograms& operator=(const CStartedPrograms&) = delete;

    // Starts `program` of the build folder with the arguments.
    PROCESS_INFORMATION Start(const std::string& program, const std::string& arguments);
    // Starts a whole command line, as a logon entry or a shortcut holds it.
    PROCESS_INFORMATION StartCommandLine(std::string line);
    // The exit code once the process has ended; one still running after the guard time is
    // killed and gives -1.
    long ExitCode(const PROCESS_INFORMATION& started) const;
    static bool Running(const PROCESS_INFORMATION& started);

private:
    DWORD guard_;
    std::vector<PROCESS_INFORMATION> started_;
};

} // namespace quadrel_test
