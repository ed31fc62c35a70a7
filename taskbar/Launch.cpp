#include "Launch.h"

#include <fw/Handles.h>

#include <vector>

#include "Lumora.h"
#include "core/StartRules.h"

namespace taskbar {

namespace {

constexpr UINT kMayRun = 0xFFFF;

} // namespace

std::string LoadText(UINT id) {
    char text[2048];
    LoadStringTableW32(text, id);
    return text;
}

int ManagerMessageBox(const std::string& text, UINT style) {
    return CustomAfxMessageBox(kApplicationId, fw::CString(text), style, 0);
}

DWORD StartCommand(const std::string& command, const std::string& arguments) {
    const std::string line = JoinCommand(command, arguments);
    std::vector<char> writable(line.begin(), line.end());  // CreateProcessA may write to it
    writable.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    // Default security for the new process and thread: an open access list would let any
    // process on the machine take them over.
    if (!CreateProcessA(nullptr, writable.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS,
                        nullptr, nullptr, &startup, &started))
        return GetLastError();
    fw::CHandle process(started.hProcess);
    fw::CHandle thread(started.hThread);
    return 0;
}

void StartAtBootUp(const std::string& path) {
    if (path.empty())
        return;
    const std::string line = JoinCommand(path, "/BOOTUP");
    if (WinExec(line.c_str(), SW_RESTORE) <= 31)
        OutputDebugStringA(("QuadrelManager: could not start " + line + "\n").c_str());
}

uint16_t ProbeApplication(uint32_t id) {
    const UINT answer = ApplicationProtectionRegister(id, 0);
    // Only a registered probe is taken back: unregistering a refused id would remove the
    // registration of the instance that is already running.
    if (answer == kMayRun)
        ApplicationProtectionUnregister(id, 0);
    return static_cast<uint16_t>(answer);
}

} // namespace taskbar
