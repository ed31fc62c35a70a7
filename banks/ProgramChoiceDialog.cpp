/*
 * Serves two uses with one dialog: the constructor's flag picks the labels and whether the range
 * end is shown. OnOK copies the three list positions into members, where the caller reads them
 * after the dialog has closed; until then they are 0.
 */
#include "ProgramChoiceDialog.h"

#include <string>

#include "Texts.h"
#include "tessaly_res.h"

namespace tessaly {

CProgramChoiceDialog::CProgramChoiceDialog(bool instrument) : CDialog(IDD_PROGRAM_CHOICE), instrument_(instrument) {}

BOOL CProgramChoiceDialog::OnInitDialog() {
    SetWindowText(Text(IDS_CHOICE_CAPTION).c_str());
    SetDlgItemText(IDOK, Text(IDS_BUTTON_OK).c_str());
    SetDlgItemText(IDCANCEL, Text(IDS_BUTTON_CANCEL).c_str());
    SetDlgItemText(IDC_STATIC_CHOICE_UPPER, Text(instrument_ ? IDS_CHOICE_MIDI_BANK : IDS_CHOICE_PROGRAM).c_str());
    SetDlgItemText(IDC_STATIC_CHOICE_LOWER, Text(instrument_ ? IDS_CHOICE_PROGRAM : IDS_CHOICE_KEY_RANGE).c_str());
    SetDlgItemText(IDC_STATIC_CHOICE_TO, Text(IDS_CHOICE_TO).c_str());
    // A row's index is taken as its value, so the lists must not be sorted: as text, "10" would
    // come before "2". Row 0 is preselected, so OnOK finds a choice in each list.
    for (int combo : {IDC_COMBO_CHOICE_UPPER, IDC_COMBO_CHOICE_LOWER, IDC_COMBO_CHOICE_RIGHT}) {
        for (int i = 0; i <= 127; ++i)
            SendDlgItemMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(i).c_str()));
        SendDlgItemMessage(combo, CB_SETCURSEL, 0);
    }
    for (int id : {IDC_COMBO_CHOICE_RIGHT, IDC_STATIC_CHOICE_TO}) {
        GetDlgItem(id).ShowWindow(instrument_ ? SW_HIDE : SW_SHOW);
        GetDlgItem(id).EnableWindow(!instrument_);
    }
    return TRUE;
}

void CProgramChoiceDialog::OnOK() {
    upper_ = static_cast<int>(SendDlgItemMessage(IDC_COMBO_CHOICE_UPPER, CB_GETCURSEL));
    lowerLeft_ = static_cast<int>(SendDlgItemMessage(IDC_COMBO_CHOICE_LOWER, CB_GETCURSEL));
    // For an instrument this list is hidden but still filled, and gives its preselected 0.
    lowerRight_ = static_cast<int>(SendDlgItemMessage(IDC_COMBO_CHOICE_RIGHT, CB_GETCURSEL));
    EndDialog(IDOK);
}

} // namespace tessaly
