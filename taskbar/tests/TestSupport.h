// Helpers for the taskbar manager's Windows tests: the build's folder, a temporary
// folder per test, the probe program's command and waiting for what another process does.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ProgramTests.h"

namespace taskbar_test {

// Upper bound for anything another process does; reaching it fails the test instead of
// hanging the run.
constexpr DWORD kGuardMilliseconds = 30000;

using quadrel_test::BinaryFolder;

// A fresh folder under the system's temporary folder, removed with the files in it.
class TempFolder {
public:
    TempFolder() {
        char base[MAX_PATH];
        GetTempPathA(sizeof(base), base);
        static unsigned counter = 0;
        path_ = std::string(base) + "taskbar-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++counter) + "\\";
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~TempFolder() {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((path_ + "*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do
                DeleteFileA((path_ + found.cFileName).c_str());
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(path_.c_str());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string File(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// The probe program's command: started with arguments, it appends its command line to `output`.
inline std::string ProbeCommand(const std::string& output) {
    return "\"" + BinaryFolder() + "taskbar_test_probe.exe\" \"" + output + "\"";
}

inline std::string ReadText(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "";
    std::string text;
    char buffer[512];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        text.append(buffer, read);
    CloseHandle(file);
    return text;
}

// Polls until `done` holds; false when the guard ran out first.
inline bool WaitUntil(const std::function<bool()>& done, DWORD guard = kGuardMilliseconds) {
    return quadrel_test::WaitUntil(done, guard);
}

} // namespace taskbar_test
