/*
 * Runs real programs from a test and keeps what they leave behind away from other tests. The
 * settings guard moves a registry tree aside when it is built and moves it back when it is
 * destroyed, so it must outlive the programs that use those settings. Started processes are
 * recorded with their handles, which stay open until the recording object's destructor kills any
 * still running and closes them. Waiting for a condition or an exit is bounded by a guard time in
 * milliseconds.
 */
#include "ProgramTests.h"

#include <gtest/gtest.h>

#include <shlwapi.h>

namespace quadrel_test {

namespace {

bool KeyExists(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Replaces the key tree `to` with a copy of `from` and removes `from`.
void MoveKey(const std::string& from, const std::string& to) {
    // SHCopyKeyA merges into an existing key, so old values under `to` would survive without this
    // delete.
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, to.c_str());
    HKEY source = nullptr;
    HKEY target = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, from.c_str(), 0, KEY_READ, &source), ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, to.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &target,
                              nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(SHCopyKeyA(source, nullptr, target, 0), static_cast<DWORD>(ERROR_SUCCESS));
    RegCloseKey(source);
    RegCloseKey(target);
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, from.c_str());
}

// Holds `match` by reference, so it must not outlive the TopWindowOf call that fills it.
struct WindowSearch {
    DWORD process;
    const std::function<bool(HWND window)>& match;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->process && search->match(window)) {
        search->found = window;
        // FALSE ends the enumeration at the first match and makes EnumWindows return zero, so the
        // caller reads `found` instead.
        return FALSE;
    }
    return TRUE;
}

} // namespace

bool WaitUntil(const std::function<bool()>& done, DWORD guardMilliseconds) {
    // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    // `done` is tested before the clock, so a condition that already holds succeeds even with a
    // guard of 0.
    for (const DWORD start = GetTickCount(); !done(); Sleep(20))
        if (GetTickCount() - start > guardMilliseconds)
            return false;
    return true;
}

HWND TopWindowOf(DWORD id, const std::function<bool(HWND window)>& match) {
    WindowSearch search = {id, match, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string BinaryFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    const std::string folder(path, length);
    // Keeps the last backslash: C:\out\t.exe has it at index 6, so 7 characters remain.
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

CSettingsKeyGuard::CSettingsKeyGuard(std::string root, std::string backup)
    : root_(std::move(root)), backup_(std::move(backup)), saved_(KeyExists(root_)) {
    if (saved_)
        MoveKey(root_, backup_);
}

CSettingsKeyGuard::~CSettingsKeyGuard() {
    // Drops what the test wrote, also when no key existed before.
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, root_.c_str());
    if (saved_)
        MoveKey(backup_, root_);
}

CStartedPrograms::~CStartedPrograms() {
    for (PROCESS_INFORMATION& started : started_) {
        if (Running(started)) {
            ADD_FAILURE() << "process " << started.dwProcessId << " was still running";
            TerminateProcess(started.hProcess, 99);
            WaitForSingleObject(started.hProcess, guard_);
        }
        CloseHandle(started.hProcess);
        CloseHandle(started.hThread);
    }
}

PROCESS_INFORMATION CStartedPrograms::Start(const std::string& program, const std::string& arguments) {
    return StartCommandLine("\"" + BinaryFolder() + program + "\" " + arguments);
}

PROCESS_INFORMATION CStartedPrograms::StartCommandLine(std::string line) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &started))
        << line;
    // The returned copy shares these handles, so callers must not close them.
    started_.push_back(started);
    return started;
}

long CStartedPrograms::ExitCode(const PROCESS_INFORMATION& started) const {
    if (WaitForSingleObject(started.hProcess, guard_) != WAIT_OBJECT_0) {
        TerminateProcess(started.hProcess, 99);
        // Termination is asynchronous; this wait lets the process end before the destructor checks
        // it.
        WaitForSingleObject(started.hProcess, guard_);
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(started.hProcess, &code);
    return static_cast<long>(code);
}

bool CStartedPrograms::Running(const PROCESS_INFORMATION& started) {
    return WaitForSingleObject(started.hProcess, 0) == WAIT_TIMEOUT;
}

} // namespace quadrel_test
