/*
 * Decides at start-up whether this process becomes the running bar. InitInstance sets the language
 * and settings root, loads the configured library, starts two programs at boot-up and then takes
 * the single-instance mutex; a process that finds another instance ends, passing on an exit
 * request first if it was given one. The bar's modal loop runs inside InitInstance, which returns
 * false on every path, so the outcome travels through exitCode_ to ExitInstance.
 */
#include "Manager.h"

#include <fw/SystemError.h>

#include "ButtonBar.h"
#include "Launch.h"
#include "Lumora.h"
#include "Settings.h"
#include "core/StartRules.h"
#include "manager_res.h"

namespace taskbar {

namespace {

constexpr size_t kDspNameBuffer = 256;

std::string ModulePath() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    // A path that does not fit is cut and reported with the full buffer size, so that length
    // counts as failure too.
    return length > 0 && length < sizeof(path) ? std::string(path, length) : std::string("QuadrelManager.exe");
}

} // namespace

int CManagerApp::DoMessageBox(const char* text, UINT style, UINT) {
    return ManagerMessageBox(text ? text : "", style);
}

bool CManagerApp::InitInstance() {
    InitAppLanguage();
    SetHInstance(GetInstance());
    SetRegRootLocation(kSettingsRoot);

    const Switches switches = ParseSwitches(GetCommandLine());
    const CRegistrySettings settings;
    // An exit request needs no library, so it can still reach the running instance where loading
    // would fail.
    if (!switches.exit && !LoadDspLibrary(settings, switches.bootUp)) {
        exitCode_ = kNoDspLibrary;
        return false;
    }
    if (switches.bootUp) {
        StartAtBootUp(settings.General("Ravelo Path", ""));
        StartAtBootUp(settings.General("Tessaly Path", ""));
    }

    if (!instance_.Create(ApplicationName(ModulePath()).c_str()) && !instance_.AlreadyExisted())
        OutputDebugStringA("QuadrelManager: the single-instance mutex could not be created\n");
    if (instance_.AlreadyExisted()) {
        if (switches.exit) {
            if (HWND running = FindWindowA(nullptr, LoadText(IDS_APP_TITLE).c_str()))
                SendMessageA(running, WM_COMMAND, kCommandExit, kExitRequestParam);
        }
        instance_.Close();
        return false;
    }
    if (switches.exit)
        return false;

    CButtonBar bar(settings);
    if (bar.DoModal() == CButtonBar::kEmptyList)
        exitCode_ = kNoButtons;
    return false;
}

bool CManagerApp::LoadDspLibrary(const CRegistrySettings& settings, bool bootUp) {
    const std::string name = settings.General("DSP Dll", "", kDspNameBuffer);
    // A library that is there but could not open the card fails its initialisation; at
    // boot-up the card may still be coming, so that failure is waited out for a while.
    const bool loaded = LoadRetrying(
        [&] {
            dspLibrary_.Attach(LoadLibraryA(name.c_str()));
            return static_cast<bool>(dspLibrary_);
        },
        [] { return GetLastError() == ERROR_DLL_INIT_FAILED; }, [] { Sleep(kBootUpLoadPauseMs); },
        bootUp ? kBootUpLoadTries : 1);
    if (loaded)
        return true;
    // Read before the text and message box calls below, which may overwrite the thread's last
    // error.
    const std::string reason = fw::SystemErrorText(GetLastError());
    fw::CString text;
    ManagerMessageBox(LoadStringTableMFC(text, IDS_DSP_LOAD_FAILED, reason.c_str()).str(), MB_OK);
    return false;
}

int CManagerApp::ExitInstance() {
    dspLibrary_.Close();
    instance_.Close();
    return exitCode_;
}

} // namespace taskbar
