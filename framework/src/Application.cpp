/*
 * Drives a program from InitInstance through the message loop to ExitInstance. The loop starts
 * only when InitInstance succeeded and left a live main window, and it offers every message to the
 * registered modeless dialogs and sheets before dispatching it. Framework windows report their end
 * to WindowGone, which takes them off that list and, for the main window, makes the application
 * post the quit message that ends the loop. The list and the application pointer are plain globals
 * without a lock.
 */
#include <fw/Application.h>

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "Internal.h"

namespace fw {

namespace {

CApplication* g_application = nullptr;

struct Modeless {
    HWND window;
    detail::ModelessKind kind;
};
std::vector<Modeless> g_modeless;  // user-interface thread only

// "C:\Tools\Setup.exe" gives "Setup". A path that fills the buffer may be cut short, so it counts
// as no name at all.
std::string ModuleBaseName(HINSTANCE module) {
    char path[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameA(module, path, MAX_PATH);
    std::string name(path, length < MAX_PATH ? length : 0);
    size_t slash = name.find_last_of("\\/");
    // The folder goes first, so that a dot in a folder name is not taken for the start of the
    // extension.
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

bool IsModelessMessage(MSG* message) {
    // A copy: a dialog may close, and leave the list, while it handles the message.
    const std::vector<Modeless> windows = g_modeless;
    for (const Modeless& entry : windows) {
        // The list is a copy, so a window destroyed by an earlier entry's handling can still be in
        // it.
        if (!::IsWindow(entry.window))
            continue;
        bool taken = entry.kind == detail::ModelessKind::Sheet
                         ? ::SendMessageA(entry.window, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(message)) != 0
                         : ::IsDialogMessageA(entry.window, message) != FALSE;
        if (taken)
            return true;
    }
    return false;
}

// A modeless sheet closed by OK or Cancel has no current page; its owner destroys it.
void DestroyClosedSheets() {
    // Destroying a window leads to WindowGone, which erases from g_modeless; doing that inside the
    // loop over the list would invalidate its iterator.
    std::vector<HWND> closed;
    for (const Modeless& entry : g_modeless)
        if (entry.kind == detail::ModelessKind::Sheet && !::SendMessageA(entry.window, PSM_GETCURRENTPAGEHWND, 0, 0))
            closed.push_back(entry.window);
    for (HWND window : closed)
        ::DestroyWindow(window);
}

} // namespace

CApplication::CApplication() {
    // The first application object stays the current one; a second neither replaces it nor clears
    // it when it goes.
    if (!g_application)
        g_application = this;
}

CApplication::~CApplication() {
    if (g_application == this)
        g_application = nullptr;
}

CApplication* CApplication::Get() { return g_application; }

int CApplication::Run(HINSTANCE instance, const char* commandLine, int showCommand) {
    instance_ = instance;
    commandLine_ = commandLine ? commandLine : "";
    showCommand_ = showCommand;
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    bool started = false;
    try {
        // An exception leaves `started` false: the loop is skipped, but ExitInstance still runs.
        started = InitInstance();
    } catch (...) {
        detail::ReportStoppedException("InitInstance");
        exitCode_ = 1;
    }
    if (started && mainWindow_ && ::IsWindow(mainWindow_)) {
        // OnWindowGone posts WM_QUIT only while this is set. One posted without a loop to take it
        // would stay queued and end the next modal dialog at once.
        looping_ = true;
        RunMessageLoop();
        looping_ = false;
    }
    try {
        return ExitInstance();
    } catch (...) {
        detail::ReportStoppedException("ExitInstance");
        return 1;
    }
}

int CApplication::DoMessageBox(const char* text, UINT style, UINT) {
    HWND owner = ::GetActiveWindow();
    if (!owner && mainWindow_ && ::IsWindow(mainWindow_))
        owner = mainWindow_;
    std::string caption = ModuleBaseName(instance_);
    return ::MessageBoxA(owner, text ? text : "", caption.c_str(), style);
}

void CApplication::OnWindowGone(HWND window) {
    if (!window || window != mainWindow_)
        return;
    mainWindow_ = nullptr;
    if (looping_)
        ::PostQuitMessage(0);
}

int AppMessageBox(const char* text, UINT style, UINT helpId) {
    if (CApplication* application = CApplication::Get())
        return application->DoMessageBox(text, style, helpId);
    return ::MessageBoxA(::GetActiveWindow(), text ? text : "", "", style);
}

int RunMessageLoop() {
    MSG message = {};
    for (;;) {
        // GetMessage has three answers: 0 for WM_QUIT, -1 for an error and anything else for a
        // message. Tested as a plain boolean, -1 would dispatch a stale message again and again.
        BOOL got = ::GetMessageA(&message, nullptr, 0, 0);
        if (got == 0)
            return static_cast<int>(message.wParam);
        if (got == -1)
            return -1;
        if (!IsModelessMessage(&message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
        // Done after the message is finished, when the sheet's own handling of it is no longer on
        // the stack.
        DestroyClosedSheets();
    }
}

namespace detail {

void AddModeless(HWND window, ModelessKind kind) { g_modeless.push_back({window, kind}); }

void WindowGone(HWND window) {
    g_modeless.erase(std::remove_if(g_modeless.begin(), g_modeless.end(),
                                    [window](const Modeless& entry) { return entry.window == window; }),
                     g_modeless.end());
    if (g_application)
        g_application->OnWindowGone(window);
}

// A WM_CTLCOLORSTATIC brush goes back as the return value itself, while a WM_NOTIFY result is
// stored and TRUE tells the system to read it. Call this last in a handler, since a nested message
// could overwrite the stored result.
INT_PTR DialogAnswer(HWND dialog, UINT message, LRESULT result) {
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        return static_cast<INT_PTR>(result);
    default:
        ::SetWindowLongPtrA(dialog, DWLP_MSGRESULT, static_cast<LONG_PTR>(result));
        return TRUE;
    }
}

} // namespace detail

} // namespace fw
