/*
 * Asks for one confirmation and ends with the id of the button pressed, so the caller reads the
 * answer straight from the dialog's result.
 */
#include "ConfirmDialog.h"

#include "Texts.h"
#include "ravelo_res.h"

namespace ravelo {

CConfirmDialog::CConfirmDialog(std::string question, bool several)
    : CDialog(IDD_CONFIRM_DELETE), question_(std::move(question)), several_(several) {}

BOOL CConfirmDialog::OnInitDialog() {
    SetWindowText(Text(IDS_CONFIRM_CAPTION).c_str());
    SetDlgItemText(IDC_STATIC_CONFIRM, question_.c_str());
    const struct {
        int control;
        UINT text;
    } buttons[] = {{IDYES, IDS_CONFIRM_YES},
                   {IDNO, IDS_CONFIRM_NO},
                   {IDCANCEL, IDS_CONFIRM_CANCEL},
                   {IDC_BUTTON_YES_ALL, IDS_CONFIRM_YES_ALL}};
    for (const auto& button : buttons)
        SetDlgItemText(button.control, Text(button.text).c_str());
    GetDlgItem(IDC_BUTTON_YES_ALL).EnableWindow(several_);
    return TRUE;
}

bool CConfirmDialog::OnCommand(UINT id, UINT code, HWND) {
    // IDCANCEL is not taken here: returning false leaves it, and notifications other than a click,
    // to further handling outside this method.
    if (code != BN_CLICKED || (id != IDYES && id != IDNO && id != IDC_BUTTON_YES_ALL))
        return false;
    EndDialog(id);
    return true;
}

} // namespace ravelo
