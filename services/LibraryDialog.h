// Modal dialogs built from this library's own templates, in the current language, with
// the test script that can answer them.
#pragma once

#include <windows.h>

#include "Lumora.h"

namespace lumora {

class CLibraryDialog {
public:
    explicit CLibraryDialog(UINT templateId) : templateId_(templateId) {}
    virtual ~CLibraryDialog() = default;
    CLibraryDialog(const CLibraryDialog&) = delete;
    CLibraryDialog& operator=(const CLibraryDialog&) = delete;

    // Runs the dialog owned by `owner`; -1 when it could not be made.
    INT_PTR DoModal(HWND owner);

protected:
    HWND Handle() const { return window_; }
    HWND Item(int id) const { return GetDlgItem(window_, id); }
    void EndDialog(INT_PTR result) {
        ended_ = true;
        ::EndDialog(window_, result);
    }

    virtual BOOL OnInitDialog() { return TRUE; }
    // Returns true when the command was handled.
    virtual bool OnCommand(UINT id, UINT code) = 0;
    // Other messages; sets `handled` when it answered.
    virtual INT_PTR OnMessage(UINT, WPARAM, LPARAM, bool& handled) {
        handled = false;
        return 0;
    }
    // Adds what the window itself does not show to a test record.
    virtual void Describe(LUMORA_SHOWN_DIALOG&) const {}

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    void TakeScriptedAnswer();

    UINT templateId_;
    HWND window_ = nullptr;
    int record_ = -1;  // index of this dialog's test record, -1 when no script runs
    bool ended_ = false;
};

} // namespace lumora
