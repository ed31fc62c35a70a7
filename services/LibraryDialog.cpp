#include "LibraryDialog.h"

#include <cstring>

#include "DialogScript.h"
#include "Resources.h"

namespace lumora {

namespace {

// While a test script runs, a dialog answers on this timer once it is on screen: timer
// messages come only when the queue is empty, after the dialog box has shown itself.
constexpr UINT_PTR kScriptTimer = 0x4C55;

void CopyText(HWND window, char* dest, int size) {
    dest[0] = '\0';
    GetWindowTextA(window, dest, size);
}

struct RecordContext {
    HWND dialog;
    LUMORA_SHOWN_DIALOG* shown;
};

BOOL CALLBACK RecordControl(HWND child, LPARAM param) {
    auto* context = reinterpret_cast<RecordContext*>(param);
    LUMORA_SHOWN_DIALOG& shown = *context->shown;
    if (GetParent(child) != context->dialog || shown.controlCount >= LUMORA_MAX_SHOWN_CONTROLS)
        return TRUE;
    LUMORA_SHOWN_CONTROL& control = shown.controls[shown.controlCount++];
    control.id = static_cast<UINT>(GetDlgCtrlID(child));
    control.visible = (GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) != 0;
    CopyText(child, control.text, sizeof(control.text));
    return TRUE;
}

// A left click at the centre of `target`, delivered where a real click would land: a
// control that lets clicks through (a plain static) passes it to the dialog.
void Click(HWND dialog, HWND target) {
    RECT area;
    GetWindowRect(target, &area);
    POINT centre = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    const LRESULT hit = SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y));
    HWND receiver = (target != dialog && hit == HTTRANSPARENT) ? dialog : target;
    char kind[16] = {};
    GetClassNameA(receiver, kind, sizeof(kind));
    if (lstrcmpiA(kind, "Button") == 0) {
        SendMessageA(receiver, BM_CLICK, 0, 0);
        return;
    }
    ScreenToClient(receiver, &centre);
    SendMessageA(receiver, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    SendMessageA(receiver, WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
}

} // namespace

INT_PTR CLibraryDialog::DoModal(HWND owner) {
    HMODULE library = LibraryModule();
    HRSRC info = FindLocalizedResource(library, reinterpret_cast<LPCSTR>(RT_DIALOG), MAKEINTRESOURCEA(templateId_));
    HGLOBAL loaded = info ? LoadResource(library, info) : nullptr;
    const auto* tmpl = static_cast<const DLGTEMPLATE*>(loaded ? LockResource(loaded) : nullptr);
    if (!tmpl)
        return -1;
    const INT_PTR result =
        DialogBoxIndirectParamA(library, tmpl, owner, Procedure, reinterpret_cast<LPARAM>(this));
    UpdateShownDialogResult(record_, result);
    return result;
}

INT_PTR CALLBACK CLibraryDialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CLibraryDialog*>(GetWindowLongPtrA(window, DWLP_USER));
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CLibraryDialog*>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        self->window_ = window;
    }
    if (!self)
        return FALSE;
    try {
        bool handled = false;
        const INT_PTR answer = self->Dispatch(message, wParam, lParam, handled);
        if (handled && message != WM_INITDIALOG && message != WM_CTLCOLORSTATIC && message != WM_CTLCOLORDLG &&
            message != WM_SETCURSOR)
            SetWindowLongPtrA(window, DWLP_MSGRESULT, answer);
        return handled ? answer : FALSE;
    } catch (...) {
        self->EndDialog(-1);
        return TRUE;
    }
}

INT_PTR CLibraryDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    handled = true;
    switch (message) {
    case WM_INITDIALOG: {
        const BOOL focus = OnInitDialog();
        if (ScriptActive())
            SetTimer(window_, kScriptTimer, 1, nullptr);
        return focus;
    }
    case WM_COMMAND:
        handled = OnCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_TIMER:
        if (wParam != kScriptTimer)
            break;
        if (IsWindowVisible(window_))
            TakeScriptedAnswer();
        return TRUE;
    default:
        break;
    }
    return OnMessage(message, wParam, lParam, handled);
}

// Records what the dialog shows (the first time), then plays the next answer. A dialog
// still open after an answer takes the next one on the next tick; an empty script closes it.
void CLibraryDialog::TakeScriptedAnswer() {
    if (ended_) {
        KillTimer(window_, kScriptTimer);
        return;
    }
    if (record_ < 0) {
        static LUMORA_SHOWN_DIALOG shown;  // large; filled and copied on this thread only
        std::memset(&shown, 0, sizeof(shown));
        shown.dialog = templateId_;
        CopyText(window_, shown.caption, sizeof(shown.caption));
        RecordContext context = {window_, &shown};
        EnumChildWindows(window_, RecordControl, reinterpret_cast<LPARAM>(&context));
        Describe(shown);
        record_ = AddShownDialog(shown);
    }
    const std::optional<UINT> answer = NextScriptedAnswer();
    const UINT choice = answer.value_or(LUMORA_ANSWER_CLOSE);
    bool refused = false;
    if (choice == LUMORA_ANSWER_CLICK_BOX) {
        Click(window_, window_);
    } else if (choice != LUMORA_ANSWER_CLOSE) {
        HWND control = Item(static_cast<int>(choice));
        refused = !control || !IsWindowVisible(control) || !IsWindowEnabled(control);
        if (!refused)
            Click(window_, control);
    }
    if (answer)
        MarkShownDialogAnswer(record_, refused);
    if (choice == LUMORA_ANSWER_CLOSE || refused)
        SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

} // namespace lumora
