/*
 * Watches the current thread for an open dialog, records what it shows and presses the next
 * scripted button. The timer belongs to the thread and not to a window, so the dialog's own modal
 * loop runs Tick while the code that opened it is blocked. Tick gets no context from the timer and
 * finds its object through g_active, so one object can be in use at a time, on the thread that
 * opens the dialogs.
 */
#include "ThreadDialogs.h"

namespace ravelo_test {

namespace {

CThreadDialogs* g_active = nullptr;
constexpr int kSharedBoxButton = 108;  // the shared message box: its own script answers it

struct Search {
    HWND found = nullptr;
};

BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM param) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof(name));
    if (std::string(name) == "#32770" && IsWindowVisible(window) && GetWindow(window, GW_OWNER) &&
        !GetDlgItem(window, kSharedBoxButton)) {
        reinterpret_cast<Search*>(param)->found = window;
        // FALSE ends the enumeration, so one dialog at most is found per tick.
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM param) {
    auto* shown = reinterpret_cast<ShownDialog*>(param);
    char name[16] = {}, text[1024] = {};
    GetClassNameA(child, name, sizeof(name));
    GetWindowTextA(child, text, sizeof(text));
    const std::string kind = name;
    if ((kind == "Static" || kind == "STATIC") && text[0])
        shown->text += std::string(shown->text.empty() ? "" : "\n") + text;
    if ((kind == "Button" || kind == "BUTTON") && !IsWindowEnabled(child))
        shown->disabledButtons.push_back(GetDlgCtrlID(child));
    return TRUE;
}

} // namespace

CThreadDialogs::CThreadDialogs(std::vector<int> buttons) : buttons_(std::move(buttons)) {
    g_active = this;
    timer_ = SetTimer(nullptr, 0, 30, Tick);
}

CThreadDialogs::~CThreadDialogs() {
    KillTimer(nullptr, timer_);
    g_active = nullptr;
}

void CALLBACK CThreadDialogs::Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (!g_active)
        return;
    Search search;
    EnumThreadWindows(GetCurrentThreadId(), FindOwnedDialog, reinterpret_cast<LPARAM>(&search));
    // A dialog may still be open at the next tick; remembering its handle keeps it from using up a
    // second button.
    if (search.found && search.found != g_active->answering_)
        g_active->Answer(search.found);
}

void CThreadDialogs::Answer(HWND dialog) {
    ShownDialog shown;
    char caption[256] = {};
    GetWindowTextA(dialog, caption, sizeof(caption));
    shown.caption = caption;
    EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&shown));
    shown_.push_back(shown);
    answering_ = dialog;
    // Once the script is used up, further dialogs get IDCANCEL.
    const int button = next_ < buttons_.size() ? buttons_[next_++] : IDCANCEL;
    // Posting lets Tick return before the dialog handles the click.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

} // namespace ravelo_test
