/*
 * Shows the card's bank slots and the configured start-up banks, and carries out loading,
 * removing, priority changes and resets. Files from the Load dialog, a drop or UM_LOADBANK reach
 * the card through LoadBankFile; DLS collections and RMI files are first turned into a bank file
 * in a working folder. Refresh reads the card into caps_ and rebuilds both lists, and the menu and
 * the slot commands rely on that copy, so it has to run after a change for them to be right.
 * rmiSlot_ remembers a bank that came out of an RMI file, to be unloaded before the next load from
 * the dialog or when the page goes.
 */
#include "MemoryManager.h"

#include <commctrl.h>
#include <shellapi.h>

#include <array>

#include <fw/FileDialog.h>
#include <fw/PropertySheet.h>
#include <fw/WorkFolder.h>

#include "LoadDialogs.h"
#include "Lumora.h"
#include "Messages.h"
#include "StartupBanksDialog.h"
#include "Texts.h"
#include "tessaly_res.h"

namespace tessaly {

namespace {

constexpr const char* kRmiMidiFile = "tmpMidi.tmp";
constexpr const char* kRmiBankFile = "tmpBank.tmp";
// The private working folders of the loading roads, under the temporary folder.
constexpr const char* kWorkFolderPrefix = "Tessaly";
// Indexes into the image list, in the order in which OnInitDialog gives the icons to LoadIconList.
constexpr int kImageLoaded = 0, kImageFree = 1, kImageStartup = 2;

} // namespace

// Starts with the preset as the answer, so Priority gives the old value until another is picked.
CPriorityDialog::CPriorityDialog(int preset) : CDialog(IDD_PRIORITY), preset_(preset), priority_(preset) {}

BOOL CPriorityDialog::OnInitDialog() {
    SetWindowText(Text(IDS_PRIORITY_CAPTION).c_str());
    SetDlgItemText(IDC_STATIC_PRIORITY, Text(IDS_PRIORITY_LABEL).c_str());
    SetDlgItemText(IDCANCEL, Text(IDS_PRIORITY_CLOSE).c_str());
    // The list index is read back as the priority, so the entries must stay in numeric order from
    // 0.
    for (int i = 0; i <= 127; ++i)
        SendDlgItemMessage(IDC_COMBO_PRIORITY, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(i).c_str()));
    // A preset outside 0 to 127 ("Auto" of the start-up banks) preselects nothing.
    SendDlgItemMessage(IDC_COMBO_PRIORITY, CB_SETCURSEL, static_cast<WPARAM>(preset_ >= 0 && preset_ <= 127 ? preset_ : -1));
    return TRUE;
}

bool CPriorityDialog::OnCommand(UINT id, UINT code, HWND) {
    if (id != IDC_COMBO_PRIORITY || code != CBN_SELCHANGE)
        return false;
    priority_ = static_cast<int>(SendDlgItemMessage(IDC_COMBO_PRIORITY, CB_GETCURSEL));
    // Picking an entry ends the dialog at once. IDOK is kept for a real change: with a preset of
    // 64, picking 64 again gives IDCANCEL and the card is not touched; so does an empty selection,
    // which reads as -1.
    EndDialog(priority_ >= 0 && priority_ != preset_ ? IDOK : IDCANCEL);
    return true;
}

CMemoryManager::CMemoryManager(CDspLibrary& dsp) : CPropertyPage(IDD_BANK_DOWNLOADER), dsp_(dsp) {}

BOOL CMemoryManager::OnInitDialog() {
    const fw::CListView banks = Banks();
    const fw::CListView startup(GetDlgItem(IDC_LIST_STARTUP));
    RECT r;
    banks.GetClientRect(&r);
    const int width = r.right - r.left;
    const std::string headers[] = {Text(IDS_COLUMN_NAME), Text(IDS_COLUMN_PRIORITY), Text(IDS_COLUMN_SIZE)};
    // The header texts are measured so that the widths can take them into account along with the
    // width of the list.
    const std::array<int, 3> widths = SlotColumnWidths(
        width, {banks.HeaderWidthFor(headers[0].c_str()), banks.HeaderWidthFor(headers[1].c_str()),
                banks.HeaderWidthFor(headers[2].c_str())});
    for (int column = 0; column < 3; ++column)
        banks.InsertColumn(column, headers[column].c_str(), widths[column]);
    startup.GetClientRect(&r);
    startup.InsertColumn(0, Text(IDS_COLUMN_STARTUP).c_str(), r.right - r.left - 10);
    banks.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    // A start-up row's tip is its whole path (OnStartupTip).
    startup.SetExtendedStyle(LVS_EX_INFOTIP);

    images_.Attach(LoadIconList({IDI_TAB_DOWNLOADER, IDI_SLOT_FREE, IDI_SLOT_STARTUP}));
    banks.SetImageList(images_.Get());
    startup.SetImageList(images_.Get());

    SetControlTexts(hwnd_, {{IDC_STATIC_USED_LABEL, IDS_MEMORY_USED},     {IDC_STATIC_TOTAL_LABEL, IDS_MEMORY_TOTAL},
                  {IDC_STATIC_FREE_LABEL, IDS_MEMORY_FREE},     {IDC_STATIC_USED_UNIT, IDS_MEMORY_USED_UNIT},
                  {IDC_STATIC_TOTAL_UNIT, IDS_MEMORY_TOTAL_UNIT}, {IDC_STATIC_FREE_UNIT, IDS_MEMORY_FREE_UNIT},
                  {IDC_STATIC_BANKS_LABEL, IDS_BANKS_IN_MEMORY}, {IDC_STATIC_STARTUP_LABEL, IDS_STARTUP_BANKS}});

    background_.Attach(CreateSolidBrush(RGB(192, 192, 192)));
    // Falls back to the US English menu when there is none in the current language.
    if (!menuBar_.LoadMenu(GetModuleHandleA(nullptr), IDR_DOWNLOADER_MENU, GetCurrentLangId()))
        menuBar_.LoadMenu(GetModuleHandleA(nullptr), IDR_DOWNLOADER_MENU, LANG_ID_ENGLISH_US);
    menuBar_.CreateButtons(hwnd_, IDC_STATIC_MENU);

    lastFile_ = Read(RegistryReader(), setting::kLast94bBank);
    // No RMI bank is in the card yet; -1 keeps RemoveTemporaryRmiBank from unloading a slot.
    rmiSlot_ = -1;
    return TRUE;
}

bool CMemoryManager::OnSetActive() {
    Refresh();
    return true;
}

// Row and slot number are the same in the bank list, because Refresh inserts a row for each slot,
// free ones included. The start-up list has no such rule.
int CMemoryManager::SelectedSlot() const {
    const int row = Banks().GetSelectedItem();
    return row >= 0 && row < kSlotCount ? row : -1;
}

void CMemoryManager::Refresh() {
    const fw::CListView banks = Banks();
    const fw::CListView startup(GetDlgItem(IDC_LIST_STARTUP));
    const int selected = banks.GetSelectedItem();
    // Read before the rows are deleted, which loses the selection. No selection, or one outside 1
    // to 7, becomes slot 0.
    const int keep = selected >= 1 && selected <= 7 ? selected : 0;
    banks.DeleteAllItems();
    startup.DeleteAllItems();
    // On failure both lists stay empty and the figures show as unknown; the menu is not updated
    // and the sheet is not told of a change.
    if (dsp_.BankGetCaps(&caps_) != 0) {
        ShowFigures(UnknownMemory());
        ShowMessage(Text(IDS_CANT_READ_MEMORY));
        return;
    }
    const SStartupBanks configured = ReadStartupBanks(RegistryReader());
    const std::string reserved = Text(IDS_DEFAULT_GMGS_BANK);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const SSlotRecord& record = caps_.slots[slot];
        const SSlotRow row = FormatSlotRow(slot, record);
        banks.InsertItem(slot, row.name.c_str(), record.slot < 0 ? kImageFree : kImageLoaded);
        banks.SetItemText(slot, 1, row.priority.c_str());
        banks.SetItemText(slot, 2, row.size.c_str());
        // Slots without a start-up text get no row, so row and slot differ here: with only slots 2
        // and 5 configured, rows 0 and 1 carry 2 and 5 as item data. OnStartupTip reads the slot
        // from there.
        if (const auto text = StartupRowText(configured.name[slot], reserved)) {
            const int row = startup.InsertItem(startup.GetItemCount(), text->c_str(), kImageStartup);
            startup.SetItemData(row, slot);
        }
    }
    ShowFigures(FormatMemory(caps_.soundMemory, caps_.freeMemory));
    // Selection first, then UpdateMenu, which enables its commands by the selected slot and the
    // fresh caps_.
    banks.SelectItem(keep);
    SetFocus(banks.GetSafeHwnd());
    UpdateMenu();
    // Posted, so the sheet hears of it after this refresh has ended.
    GetParent().PostMessage(UM_MEMORYCHANGED, 0, 0);
}

void CMemoryManager::ShowFigures(const SMemoryFigures& figures) {
    SetDlgItemText(IDC_STATIC_USED, figures.used.c_str());
    SetDlgItemText(IDC_STATIC_FREE, figures.freeText.c_str());
    SetDlgItemText(IDC_STATIC_TOTAL, figures.total.c_str());
    SetDlgItemText(IDC_STATIC_PERCENT, figures.percent.c_str());
    SendDlgItemMessage(IDC_PROGRESS_MEMORY, PBM_SETRANGE32, 0, 100);
    SendDlgItemMessage(IDC_PROGRESS_MEMORY, PBM_SETPOS, static_cast<WPARAM>(figures.position));
}

void CMemoryManager::UpdateMenu() {
    HMENU bank = GetSubMenu(menuBar_.GetMenu(), 0);
    if (!bank)
        return;
    const int slot = SelectedSlot();
    // Remove and Priority need a slot that holds a bank; a negative slot in the record marks a
    // free one.
    const UINT state = slot >= 0 && caps_.slots[slot].slot >= 0 ? MF_ENABLED : MF_GRAYED;
    EnableMenuItem(bank, ID_BANK_REMOVE, MF_BYCOMMAND | state);
    EnableMenuItem(bank, ID_BANK_PRIORITY, MF_BYCOMMAND | state);
}

// Returns the slot the dialog reports, or -1 when it did not end with OK. A slot above 7 is passed
// back as it is, so callers that use it as an index check the range themselves.
int CMemoryManager::LoadBankFile(const std::string& path) {
    CBankDownloadDialog dialog(dsp_, path);
    if (dialog.DoModal(hwnd_) != IDOK)
        return -1;
    const WORD slot = dialog.Slot();
    // Selected before Refresh, which keeps the selection over the rebuild; the other way round the
    // old row would stay selected.
    if (slot <= 7)
        Banks().SelectItem(slot);
    Refresh();
    return slot;
}

// The slot is forgotten whether or not the unload succeeds, so it is tried once.
void CMemoryManager::RemoveTemporaryRmiBank() {
    if (rmiSlot_ < 0)
        return;
    dsp_.BankUnload(static_cast<WORD>(rmiSlot_));
    rmiSlot_ = -1;
}

void CMemoryManager::OnLoad() {
    fw::CFileDialog dialog(true, "94b", lastFile_.c_str(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                           "Sound Bank Files (*.94b,*.dls,*.sf2)|*.94b;*.dls;*.sf2|Bank in RMI Files (*.rmi)|*.rmi|All Files (*.*)|*.*||",
                           hwnd_);
    if (dialog.DoModal() != IDOK)
        return;
    const std::string path = Lower(dialog.GetPathName());
    lastFile_ = path;
    // Done only after the user has confirmed a file, so cancelling keeps the bank of the last RMI
    // file. It comes before the load so that its slot and memory are free for the new bank.
    RemoveTemporaryRmiBank();
    switch (RoadOf(path)) {
    case ELoadRoad::CompiledBank:
        LoadBankFile(path);
        break;
    case ELoadRoad::Dls:
        LoadDls(path, path);
        break;
    case ELoadRoad::Rmi:
        LoadRmi(path);
        break;
    case ELoadRoad::None:
        break;
    }
}

// Turns a collection into a bank file, loads it and offers to save it. proposedName supplies the
// name of the result, which differs from path when the collection came out of an RMI file. Returns
// as LoadBankFile does, or -1 when nothing was extracted.
int CMemoryManager::LoadDls(const std::string& path, const std::string& proposedName) {
    // The toolkit writes its working files and report beside its input and output: both
    // go to a folder of this load, so nothing is left beside the collection (whose folder
    // may be read-only), and the bank is named after the collection.
    fw::CWorkFolder work;
    const std::string stem = FileStem(proposedName).empty() ? std::string("bank") : FileStem(proposedName);
    const bool made = work.Create(kWorkFolderPrefix);
    // Keeps the extension of the input, by which the toolkit chooses its road.
    const std::string source = work.File(stem + "." + FileExtension(path));
    const std::string bank = work.File(stem + ".94b");
    // The copy loses a read-only mark, so the folder can go with it.
    const bool copied = made && CopyFileA(path.c_str(), source.c_str(), TRUE) &&
                        SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_NORMAL);
    // The bank must fit the card's free memory; when it does not, the user may let its
    // waves be made smaller (half rate, then 8 bits) until it does.
    SCardCaps caps;
    // When the card cannot be read, 0 is passed on as its free memory.
    const DWORD freeMemory = dsp_.BankGetCaps(&caps) == 0 ? caps.freeMemory : 0;
    CToolkitProgressDialog dialog(source, bank, freeMemory, false);
    bool extracted = copied && dialog.DoModal(hwnd_) == IDOK;
    // NeededMemory other than 0 tells a bank that is too big from other failures, and only then is
    // the second, shrinking run offered. The text shows both sizes in units of 1048576 bytes:
    // 6291456 reads as 6.
    if (copied && !extracted && dialog.NeededMemory() != 0 &&
        ShowMessage(Format(Text(IDS_DLS_TOO_BIG).c_str(), dialog.NeededMemory() / 1048576.0, freeMemory / 1048576.0),
                    MB_YESNO) == IDYES) {
        CToolkitProgressDialog fit(source, bank, freeMemory, true);
        extracted = fit.DoModal(hwnd_) == IDOK;
    }
    if (!extracted) {
        ShowMessage(Text(IDS_DLS_NOT_EXTRACTED));
        return -1;
    }
    const int slot = LoadBankFile(bank);
    // Asked whatever LoadBankFile returned: the extraction itself has worked, and the file would
    // otherwise go with the working folder.
    if (ShowMessage(Text(IDS_SAVE_EXTRACTED), MB_YESNO) == IDYES) {
        fw::CFileDialog save(false, "94b", ExtractedBankName(proposedName).c_str(),
                             OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Sound Bank Files (*.94b)|*.94b||", hwnd_);
        // The chosen place may be on another drive than the temporary folder, where a plain move
        // fails, so copying is allowed. The dialog has already asked before an existing file is
        // replaced.
        if (save.DoModal() == IDOK)
            MoveFileExA(bank.c_str(), save.GetPathName().c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
    }
    return slot;
}

// Splits the file into its MIDI part and its bank and loads the bank by its kind. An earlier RMI
// bank must have been unloaded before, as OnLoad does, since rmiSlot_ is overwritten at the end.
void CMemoryManager::LoadRmi(const std::string& path) {
    // The two parts go to a folder of this load, removed once the bank is in the card.
    fw::CWorkFolder work;
    ERmiBank bank = ERmiBank::None;
    if (!work.Create(kWorkFolderPrefix)) {
        ShowMessage(Format("Can't open file %s! Exiting...", kRmiMidiFile));
        return;
    }
    {
        // Both files are opened without sharing, so nobody else can open them while the handles
        // live. The block ends that before the bank is loaded.
        fw::CFileHandle midi(CreateFileA(work.File(kRmiMidiFile).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        fw::CFileHandle bankFile(CreateFileA(work.File(kRmiBankFile).c_str(), GENERIC_WRITE, 0, nullptr,
                                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!midi.IsValid() || !bankFile.IsValid()) {
            ShowMessage(Format("Can't open file %s! Exiting...", midi.IsValid() ? kRmiBankFile : kRmiMidiFile));
            return;
        }
        CRmiExtractDialog dialog(path, bankFile.Get(), midi.Get());
        if (dialog.DoModal(hwnd_) == IDOK)
            bank = dialog.Bank();
        // A failed close may mean data that was not written, so the bank is then treated as
        // missing.
        if (!midi.Close() || !bankFile.Close())
            bank = ERmiBank::None;
    }
    int slot = -1;
    if (bank == ERmiBank::CompiledBank) {
        slot = LoadBankFile(work.File(kRmiBankFile));
    } else if (bank == ERmiBank::DlsCollection) {
        // The toolkit takes its road by the input's extension.
        const std::string collection = work.File(FileStem(path).empty() ? "bank.dls" : FileStem(path) + ".dls");
        // The original path goes along as the proposed name, so that the bank is named after the
        // RMI file. LoadDls works on a copy in a folder of its own.
        if (MoveFileA(work.File(kRmiBankFile).c_str(), collection.c_str()))
            slot = LoadDls(collection, path);
        else
            ShowMessage(Text(IDS_DLS_NOT_EXTRACTED));
    }
    // Only a slot from 0 to 7 is remembered; after a failed load there is nothing to unload later.
    rmiSlot_ = slot >= 0 && slot <= 7 ? slot : -1;
}

void CMemoryManager::OnRemove() {
    const int slot = SelectedSlot();
    if (slot < 0 || caps_.slots[slot].slot < 0)
        return;
    if (dsp_.BankUnload(static_cast<WORD>(slot)) != 0)
        ShowMessage(Text(IDS_CANT_DELETE_BANK) + " \"" + caps_.slots[slot].name + "\" (Nb " + std::to_string(slot) +
                    ")...");
    // Otherwise the next RemoveTemporaryRmiBank would unload whatever bank had been put into this
    // slot since.
    if (slot == rmiSlot_)
        rmiSlot_ = -1;
    Refresh();
}

// The slot may come from a hit test that met no row, so the range is checked before caps_ is
// indexed.
void CMemoryManager::OnPriority(int slot) {
    if (slot < 0 || slot >= kSlotCount || caps_.slots[slot].slot < 0)
        return;
    CPriorityDialog dialog(static_cast<int>(caps_.slots[slot].priority));
    if (dialog.DoModal(hwnd_) == IDOK)
        dsp_.BankSetPriority(static_cast<WORD>(slot), static_cast<WORD>(dialog.Priority()));
    Refresh();
}

bool CMemoryManager::EmptyMemory() {
    // Reads the card afresh instead of using caps_, which may be older than the card's state.
    // caps_ and the lists are not changed, so they show the result only after a Refresh.
    SCardCaps caps;
    if (dsp_.BankGetCaps(&caps) != 0)
        return false;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (caps.slots[slot].slot < 0)
            continue;
        // Stops at the first slot that does not unload; the slots before it are already empty.
        if (dsp_.BankUnload(static_cast<WORD>(slot)) != 0)
            return false;
        if (slot == rmiSlot_)
            rmiSlot_ = -1;
    }
    return true;
}

void CMemoryManager::LoadDefaultBank() {
    const std::string sound = DefaultBankFile();
    // An empty name or "rom" is not a file to load, and nothing is reported.
    if (sound.empty() || sound == "rom")
        return;
    if (LoadBankFile(sound) == -1)
        ShowMessage(Text(IDS_ERROR_INIT));
}

void CMemoryManager::OnHardReset() {
    if (ShowMessage(Text(IDS_HARD_RESET_WARNING), MB_YESNO) != IDYES)
        return;
    // Without free ports the reset is given up before the card is touched.
    if (!dsp_.PortsFree())
        return;
    if (dsp_.HwResetArdel(2) != 0)
        ShowMessage(Text(IDS_ERROR_INIT));
    LoadDefaultBank();
    Refresh();
}

// Empties the card, then loads the configured banks in slot order. The messages go to this same
// page and are sent, not posted: each step is finished before the next, and the name's characters
// stay valid for as long as they are used.
void CMemoryManager::LoadStartupConfiguration() {
    SendMessage(UM_EMPTYMEMORY, 0, 0);
    const SStartupBanks banks = ReadStartupBanks(RegistryReader());
    const std::string defaultBank = DefaultBankFile();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (banks.name[slot] == kStartupNone)
            continue;
        const bool reserved = banks.name[slot] == kStartupReserved;
        const std::string& name = reserved ? defaultBank : banks.name[slot];
        // 0xFFFF arrives as 65535, outside 0 to 127, so OnLoadBankMessage leaves the reserved bank
        // at its own priority. A stored -1 becomes the same value through the cast.
        const WORD priority = reserved ? 0xFFFF : static_cast<WORD>(banks.priority[slot]);
        SendMessage(UM_LOADBANK, reinterpret_cast<WPARAM>(name.c_str()), priority);
    }
}

void CMemoryManager::OnLoadBankMessage(const char* path, int priority) {
    // A null or empty path loads nothing and only brings the page to the front.
    if (path && *path) {
        const int slot = LoadBankFile(path);
        if (priority >= 0 && priority <= 127 && slot >= 0 && slot < kSlotCount) {
            // A priority the card refused leaves the bank at its own: the user is told.
            if (dsp_.BankSetPriority(static_cast<WORD>(slot), static_cast<WORD>(priority)) != 0)
                ShowMessage(Format(Text(IDS_PRIORITY_FAILED).c_str(), path, priority));
            // LoadBankFile refreshed before the priority was set, so the row would still show the
            // old one.
            Refresh();
        }
    }
    if (GetSheet())
        GetSheet()->SetActivePage(this);
}

void CMemoryManager::OnDropFiles(HDROP drop) {
    for (const std::string& path : DroppedPaths(drop)) {
        // A dropped collection takes the DLS road, as it does from Load.
        if (RoadOf(path) == ELoadRoad::Dls)
            LoadDls(Lower(path), Lower(path));
        else if (Lower(path).find("94b") != std::string::npos)
            LoadBankFile(path);
        else
            ShowMessage(TextWith(IDS_ERROR_NOT_BANK, path));
    }
}

bool CMemoryManager::OnCommand(UINT id, UINT, HWND) {
    switch (id) {
    case ID_BANK_LOAD:
        OnLoad();
        return true;
    case ID_BANK_REMOVE:
        OnRemove();
        return true;
    case ID_BANK_PRIORITY:
        OnPriority(SelectedSlot());
        return true;
    case ID_MEMORY_DEFAULT_INIT:
        EmptyMemory();
        LoadDefaultBank();
        Refresh();
        return true;
    case ID_MEMORY_HARD_RESET:
        OnHardReset();
        return true;
    case ID_MEMORY_UPDATE:
        Refresh();
        return true;
    case ID_MEMORY_EMPTY:
        EmptyMemory();
        Refresh();
        return true;
    case ID_STARTUP_CONFIGURE: {
        CStartupBanksDialog dialog;
        dialog.DoModal(hwnd_);
        // Runs after a cancelled dialog too; it reads the start-up settings again for the second
        // list.
        Refresh();
        return true;
    }
    case ID_STARTUP_LOAD:
        LoadStartupConfiguration();
        return true;
    case ID_HELP_ABOUT:
        DisplayAboutBox(kApplicationId, 0);
        return true;
    default:
        return false;
    }
}

void CMemoryManager::OnStartupTip(NMLVGETINFOTIPA& tip) const {
    const fw::CListView startup(GetDlgItem(IDC_LIST_STARTUP));
    // The row number is not the slot, so the slot comes from the item data that Refresh stored.
    const LPARAM slot = startup.GetItemData(tip.iItem);
    if (slot < 0 || slot >= kSlotCount || tip.cchTextMax <= 0)
        return;
    const std::string name = ReadStartupBanks(RegistryReader()).name[slot];
    const std::string path = name == kStartupReserved ? DefaultBankFile() : name;
    // Cuts a long path to the tip's buffer with its closing zero: a buffer of 260 takes 259
    // characters.
    lstrcpynA(tip.pszText, path.c_str(), tip.cchTextMax);
}

bool CMemoryManager::OnNotify(UINT, NMHDR* header, LRESULT& result) {
    if (IsFrom(header, IDC_LIST_STARTUP) && header->code == LVN_GETINFOTIPA) {
        OnStartupTip(*reinterpret_cast<NMLVGETINFOTIPA*>(header));
        result = 0;
        return true;
    }
    if (!IsFrom(header, IDC_LIST_BANKS))
        return false;
    result = 0;
    switch (header->code) {
    case NM_CLICK:
        UpdateMenu();
        return true;
    case NM_DBLCLK: {
        POINT point;
        GetCursorPos(&point);
        ScreenToClient(header->hwndFrom, &point);
        // Takes the row under the mouse rather than the selection. HitTest needs coordinates of
        // the list, hence the conversion; a miss is turned away by OnPriority.
        OnPriority(Banks().HitTest(point));
        return true;
    }
    case NM_RCLICK: {
        // The popup is the same menu as the first one of the strip, so its items must match the
        // clicked row before it opens. Its commands come back through OnCommand. Unlike HitTest,
        // TrackPopupMenu takes screen coordinates.
        UpdateMenu();
        POINT point;
        GetCursorPos(&point);
        if (HMENU bank = GetSubMenu(menuBar_.GetMenu(), 0))
            TrackPopupMenu(bank, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, hwnd_, nullptr);
        return true;
    }
    default:
        return false;
    }
}

// The last file is written here and not at each load. The bank of an RMI file does not outlive the
// page.
void CMemoryManager::OnDestroy() {
    WriteSetting(setting::kLast94bBank.section, setting::kLast94bBank.name, lastFile_);
    RemoveTemporaryRmiBank();
}

bool CMemoryManager::WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case UM_LOADBANK:
        // wParam is a pointer to the path, so the message has to be sent: with a posted one the
        // text could be gone before it is read.
        OnLoadBankMessage(reinterpret_cast<const char*>(wParam), static_cast<int>(lParam));
        result = 0;
        return true;
    case UM_EMPTYMEMORY:
        EmptyMemory();
        result = 0;
        return true;
    case UM_HARDRESET:
        OnHardReset();
        result = 0;
        return true;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        result = 0;
        return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
        // Text gets the same grey behind it as the brush paints, so no boxes show around the
        // labels. Without a valid brush the message is left to the default handling.
        SetBkColor(reinterpret_cast<HDC>(wParam), RGB(192, 192, 192));
        result = reinterpret_cast<LRESULT>(background_.Get());
        return background_.IsValid();
    default:
        return false;
    }
}

} // namespace tessaly
