/*
 * Edits a working copy of the startup banks, read from the registry when the dialog object is
 * made. Menu commands change banks_ and then refill the list from it, so a row's index is its slot
 * number. The slots are written back only by OnOK, which the Exit command also calls; leaving by
 * Cancel writes none of them. The close-once option is separate and is stored as soon as it is
 * switched.
 */
#include "StartupBanksDialog.h"

#include <commctrl.h>

#include <fw/FileDialog.h>

#include "Lumora.h"
#include "MemoryManager.h"
#include "Texts.h"
#include "tessaly_res.h"

namespace tessaly {

namespace {

// Positions in the icon list; they must match the order of the icons given to LoadIconList in
// OnInitDialog.
constexpr int kImageConfigured = 0, kImageNone = 1;

// Gives 0 for an outcome without a message, which callers take as an accepted edit.
UINT EditMessage(EStartupEdit edit) {
    switch (edit) {
    case EStartupEdit::Full: return IDS_STARTUP_FULL;
    case EStartupEdit::DefaultBank: return IDS_STARTUP_CANT_DELETE_DEFAULT;
    default: return 0;
    }
}

} // namespace

CStartupBanksDialog::CStartupBanksDialog()
    : CDialog(IDD_STARTUP_BANKS), banks_(ReadStartupBanks(RegistryReader())) {}

fw::CListView CStartupBanksDialog::List() const { return fw::CListView(GetDlgItem(IDC_LIST_STARTUP_BANKS)); }

int CStartupBanksDialog::SelectedSlot() const {
    const int row = List().GetSelectedItem();
    return row >= 0 && row < kSlotCount ? row : -1;
}

BOOL CStartupBanksDialog::OnInitDialog() {
    SetWindowText(Text(IDS_STARTUP_CAPTION).c_str());
    SetDlgItemText(IDOK, Text(IDS_BUTTON_OK).c_str());
    SetDlgItemText(IDCANCEL, Text(IDS_BUTTON_CANCEL).c_str());

    const fw::CListView list = List();
    RECT r;
    list.GetClientRect(&r);
    const int width = r.right - r.left;
    // Three quarters and one quarter of the width, less 2 pixels each: 400 pixels give columns of
    // 298 and 98.
    list.InsertColumn(0, Text(IDS_STARTUP_COLUMN_PATH).c_str(), width * 6 / 8 - 2);
    list.InsertColumn(1, Text(IDS_STARTUP_COLUMN_PRIORITY).c_str(), width * 2 / 8 - 2);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    images_.Attach(LoadIconList({IDI_SLOT_STARTUP, IDI_STARTUP_NONE}));
    list.SetImageList(images_.Get());

    // CreateButtons fails on a bar without a menu, so the menu is handed over first.
    menuBar_.TakeMenu(LoadProgramMenu(IDR_STARTUP_MENU));
    menuBar_.CreateButtons(hwnd_, IDC_STATIC_MENU);

    closeOnce_ = ReadYes(RegistryReader(), setting::kCloseOnceBanksLoaded);
    Fill(0);
    UpdateChecks();
    return TRUE;
}

// Rebuilds the rows, which loses the selection; a `select` outside the slots, such as -1, leaves
// nothing selected.
void CStartupBanksDialog::Fill(int select) {
    const fw::CListView list = List();
    list.DeleteAllItems();
    const std::string reserved = Text(IDS_DEFAULT_GMGS_BANK), none = Text(IDS_STARTUP_NONE), automatic = Text(IDS_STARTUP_AUTO);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const bool configured = banks_.Slots().name[slot] != kStartupNone;
        list.InsertItem(slot, banks_.RowName(slot, reserved, none).c_str(), configured ? kImageConfigured : kImageNone);
        list.SetItemText(slot, 1, banks_.RowPriority(slot, automatic).c_str());
    }
    if (select >= 0 && select < kSlotCount)
        list.SelectItem(select);
}

void CStartupBanksDialog::UpdateChecks() {
    HMENU menu = menuBar_.GetMenu();
    CheckMenuItem(menu, ID_STARTUP_CLOSE_ONCE, MF_BYCOMMAND | (closeOnce_ ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, ID_STARTUP_NO_DEFAULT, MF_BYCOMMAND | (banks_.DefaultBankOff() ? MF_CHECKED : MF_UNCHECKED));
}

void CStartupBanksDialog::OnAdd() {
    // Tested before the file dialog opens, so nobody picks a file that has no slot to go to.
    if (banks_.Count() >= kSlotCount) {
        ShowMessage(Text(IDS_STARTUP_FULL));
        return;
    }
    const int selected = SelectedSlot();
    // With nothing selected the file dialog starts from the bank in slot 0.
    const SAddDialogStart start = AddDialogStart(banks_.Slots().name[selected >= 0 ? selected : 0]);
    fw::CFileDialog dialog(true, "94b", start.fileName.c_str(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                           "Sound Bank Files (*.94b)|*.94b||", hwnd_);
    dialog.SetInitialFolder(start.folder.c_str());
    if (dialog.DoModal() != IDOK)
        return;
    // Read before Add: with three banks in place, row 3, the fourth, is selected after the refill.
    const int slot = banks_.Count();
    banks_.Add(dialog.GetPathName());
    Fill(slot);
}

void CStartupBanksDialog::OnDelete() {
    const int slot = SelectedSlot();
    if (slot < 0) {
        ShowMessage(Text(IDS_STARTUP_SELECT_DELETE));
        return;
    }
    if (const UINT refused = EditMessage(banks_.Delete(slot))) {
        ShowMessage(Text(refused));
        return;
    }
    // The same row is selected again, now showing what the slot holds after the deletion.
    Fill(slot);
}

void CStartupBanksDialog::OnPriority() {
    const int slot = SelectedSlot();
    // The slot may be -1 here; IsBankFile has to answer false for it, because the slot indexes the
    // priorities next.
    if (!banks_.IsBankFile(slot)) {
        ShowMessage(Text(IDS_STARTUP_SELECT_PRIORITY));
        return;
    }
    CPriorityDialog dialog(banks_.Slots().priority[slot]);
    if (dialog.DoModal(hwnd_) == IDOK)
        banks_.SetPriority(slot, dialog.Priority());
    Fill(slot);
}

void CStartupBanksDialog::OnCloseOnce() {
    closeOnce_ = !closeOnce_;
    // Stored at once, so Cancel does not undo it.
    WriteSetting(setting::kCloseOnceBanksLoaded.section, setting::kCloseOnceBanksLoaded.name, closeOnce_ ? "Yes" : "No");
    UpdateChecks();
}

// Turning the default bank off asks for confirmation first; turning it on asks nothing but can be
// refused with a message. Either way the change stays in banks_ until OnOK.
void CStartupBanksDialog::OnDefaultBank() {
    if (!banks_.DefaultBankOff()) {
        if (ShowMessage(Text(IDS_STARTUP_NO_DEFAULT_WARNING), MB_YESNO) != IDYES)
            return;
        banks_.TurnDefaultBankOff();
    } else if (const UINT refused = EditMessage(banks_.TurnDefaultBankOn())) {
        ShowMessage(Text(refused));
        return;
    }
    // The selected slot is read before Fill clears the list, so the selection survives the refill.
    Fill(SelectedSlot());
    UpdateChecks();
}

void CStartupBanksDialog::Save() {
    WriteStartupBanks([](const char* section, const char* name, const std::string& value) {
        WriteSetting(section, name, value);
    }, banks_.Slots());
}

void CStartupBanksDialog::OnOK() {
    Save();
    EndDialog(IDOK);
}

bool CStartupBanksDialog::OnCommand(UINT id, UINT, HWND) {
    switch (id) {
    case ID_STARTUP_ADD:
        OnAdd();
        return true;
    case ID_STARTUP_DELETE:
        OnDelete();
        return true;
    case ID_STARTUP_EDIT_PRIORITY:
        OnPriority();
        return true;
    case ID_STARTUP_EXIT:
        OnOK();
        return true;
    case ID_STARTUP_CLOSE_ONCE:
        OnCloseOnce();
        return true;
    case ID_STARTUP_NO_DEFAULT:
        OnDefaultBank();
        return true;
    // Also takes the command 0 that a menu button posts when its popup is dismissed without a
    // choice.
    default:
        return false;
    }
}

bool CStartupBanksDialog::OnNotify(UINT, NMHDR* header, LRESULT& result) {
    if (!IsFrom(header, IDC_LIST_STARTUP_BANKS) || header->code != NM_RCLICK)
        return false;
    // A right click on the list opens the same popup that the first menu button drops, so its
    // commands arrive in OnCommand too.
    fw::ShowPopupAtCursor(GetSubMenu(menuBar_.GetMenu(), 0), hwnd_);
    result = 0;
    return true;
}

} // namespace tessaly
