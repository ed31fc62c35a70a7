// Modal dialogs built from this library's own templates, with the test script that can
// answer them.
#pragma once

#include <windows.h>

#include <fw/Dialog.h>

#include "Lumora.h"

namespace lumora {

class CLibraryDialog : public fw::CDialog {
public:
    explicit CLibraryDialog(UINT templateId);

    // Runs the dialog owned by the calling thread's active window, else by the
    // foreground window when it is this process's: a box shown from a worker thread then
    // stays above the dialog the user sees and takes the keyboard. -1 when it could not
    // be made.
    INT_PTR DoModal();

protected:
    HWND Handle() const { return GetSafeHwnd(); }
    HWND Item(int id) const { return ::GetDlgItem(GetSafeHwnd(), id); }
    void EndDialog(INT_PTR result);

    // The dialog's own set-up, once its controls exist; TRUE lets the system set the focus.
    virtual BOOL OnInitBox() = 0;
    // Adds what the window itself does not show to a test record.
    virtual void Describe(LUMORA_SHOWN_DIALOG&) const {}

    void OnOK() override { EndDialog(IDOK); }
    void OnCancel() override { EndDialog(IDCANCEL); }

private:
    BOOL OnInitDialog() final;
    void OnTimer(UINT_PTR id) final;
    void TakeScriptedAnswer();

    int record_ = -1;  // index of this dialog's test record, -1 when no script runs
    bool ended_ = false;
};

} // namespace lumora
