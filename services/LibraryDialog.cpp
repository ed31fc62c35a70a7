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
    ::GetWindowRect(target, &area);
    POINT centre = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    const LRESULT hit = ::SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y));
    HWND receiver = (target != dialog && hit == HTTRANSPARENT) ? dialog : target;
    char kind[16] = {};
    GetClassNameA(receiver, kind, sizeof(kind));
    if (lstrcmpiA(kind, "Button") == 0) {
        ::SendMessageA(receiver, BM_CLICK, 0, 0);
        return;
    }
    ScreenToClient(receiver, &centre);
    ::SendMessageA(receiver, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    ::SendMessageA(receiver, WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
}

} // namespace

CLibraryDialog::CLibraryDialog(UINT templateId) : fw::CDialog(templateId, LibraryModule()) {}

INT_PTR CLibraryDialog::DoModal() {
    HWND owner = ::GetActiveWindow();
    if (!owner) {
        HWND foreground = ::GetForegroundWindow();
        DWORD process = 0;
        if (foreground && ::GetWindowThreadProcessId(foreground, &process) && process == ::GetCurrentProcessId())
            owner = foreground;
    }
    const INT_PTR result = fw::CDialog::DoModal(owner);
    UpdateShownDialogResult(record_, result);
    return result;
}

void CLibraryDialog::EndDialog(INT_PTR result) {
    ended_ = true;
    fw::CDialog::EndDialog(result);
}

BOOL CLibraryDialog::OnInitDialog() {
    const BOOL focus = OnInitBox();
    if (ScriptActive())
        SetTimer(kScriptTimer, 1);
    return focus;
}

void CLibraryDialog::OnTimer(UINT_PTR id) {
    if (id == kScriptTimer && ::IsWindowVisible(Handle()))
        TakeScriptedAnswer();
}

// Records what the dialog shows (the first time), then plays the next answer. A dialog
// still open after an answer takes the next one on the next tick; an empty script closes it.
void CLibraryDialog::TakeScriptedAnswer() {
    if (ended_) {
        KillTimer(kScriptTimer);
        return;
    }
    if (record_ < 0) {
        static LUMORA_SHOWN_DIALOG shown;  // large; filled and copied on this thread only
        std::memset(&shown, 0, sizeof(shown));
        shown.dialog = GetTemplateId();
        shown.owner = ::GetWindow(Handle(), GW_OWNER);
        CopyText(Handle(), shown.caption, sizeof(shown.caption));
        RecordContext context = {Handle(), &shown};
        EnumChildWindows(Handle(), RecordControl, reinterpret_cast<LPARAM>(&context));
        Describe(shown);
        record_ = AddShownDialog(shown);
    }
    const std::optional<UINT> answer = NextScriptedAnswer();
    const UINT choice = answer.value_or(LUMORA_ANSWER_CLOSE);
    bool refused = false;
    if (choice == LUMORA_ANSWER_CLICK_BOX) {
        Click(Handle(), Handle());
    } else if (choice != LUMORA_ANSWER_CLOSE) {
        HWND control = Item(static_cast<int>(choice));
        refused = !control || !::IsWindowVisible(control) || !::IsWindowEnabled(control);
        if (!refused)
            Click(Handle(), control);
    }
    if (answer)
        MarkShownDialogAnswer(record_, refused);
    if (choice == LUMORA_ANSWER_CLOSE || refused)
        ::SendMessageA(Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

} // namespace lumora
