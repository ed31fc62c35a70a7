/*
 * Shows what lies in the card's memory as a chain of three lists (banks, MIDI banks, patches), or
 * as a table of memory blocks with a coloured strip below it. Each refresh starts in
 * ReadEverything, which resets the columns and the selection, then reads the card and fills the
 * lists from left to right. A click in one list refills those to its right and posts the chosen
 * patch to the owning page. kind_ decides which records or which layout is shown, and offset_
 * shifts the printed numbers. Reports and dumps read the card again instead of using the lists on
 * screen.
 */
#include "MemoryView.h"

#include <commctrl.h>

#include <algorithm>
#include <set>

#include <fw/FileDialog.h>

#include "Lumora.h"
#include "Messages.h"
#include "OutputFile.h"
#include "Texts.h"
#include "core/CommandLine.h"
#include "tessaly_res.h"

namespace tessaly {

using namespace cardmodel;

namespace {

constexpr UINT_PTR kPrintTimer = 1;
constexpr UINT kPrintPollMilliseconds = 500;
// Indexes into the icon list built in OnInitDialog, where the downloader icon is fifth and the
// free slot sixth. Changing that order means changing these too.
constexpr int kImageBank = 4, kImageNoBank = 5;
// Counted in words, and small enough for the 16-bit count that MemRead is given.
constexpr uint16_t kDumpPiece = 0x8000;
// Must end with a backslash, because SaveBlocks appends the file name directly.
constexpr const char* kDumpFolder = "c:\\Tmp\\Dump\\";

// On success the caller owns the process handle and must close it. On failure `process` is left as
// it was.
bool StartEditor(const std::string& commandLine, HANDLE& process) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_RESTORE;
    PROCESS_INFORMATION started = {};
    // CreateProcessA takes a writable buffer, so the constant command line is copied first.
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return false;
    CloseHandle(started.hThread);
    process = started.hProcess;
    return true;
}

// Deletes column 0 until the control reports failure, which happens once no column is left.
void RemoveColumns(const fw::CListView& list) {
    while (list.SendMessage(LVM_DELETECOLUMN, 0, 0))
        ;
}

int ClientWidth(const fw::CListView& list) {
    RECT r;
    list.GetClientRect(&r);
    return r.right - r.left;
}

// Only the low seven bits select the colour, so types 0x05 and 0x85 look the same. A type without
// a case of its own gets the purple default.
COLORREF BlockColour(uint16_t type) {
    switch (type & 0x7F) {
    case kTypeFree: return RGB(236, 240, 232);
    case kTypeMapTable:
    case kTypeMidiMap:
    case kTypeMidiMapExtension:
    case kTypeControlTable: return RGB(214, 168, 60);
    case kTypeBankParams: return RGB(58, 110, 200);
    case kTypeBankSamples: return RGB(64, 160, 96);
    case kTypeReserved: return RGB(120, 120, 128);
    default: return RGB(176, 92, 160);
    }
}

using CPen = fw::CUniqueHandle<fw::GdiObjectTraits<HPEN>>;

} // namespace

// runner_ holds the function that starts the editor. Print calls it through this member, so
// another starter can be put in its place.
CMemoryView::CMemoryView(CDspLibrary& dsp, HWND page) : CDialog(IDD_MEMORY_VIEW), dsp_(dsp), page_(page) {
    runner_ = StartEditor;
}

// Removes the report files whose editor had not been seen to end. The timer that otherwise deletes
// them stopped with the window.
CMemoryView::~CMemoryView() {
    for (SPendingPrint& print : prints_)
        DeleteFileA(print.file.c_str());
}

// Wraps the card access in two functions for ReadMidiMapping and ReadMemoryMap. Both capture
// `this`, so the reader must not outlive the view.
SCardReader CMemoryView::Reader() {
    return {[this] { return static_cast<uint32_t>(dsp_.MemGetMapAddress()); },
            [this](uint16_t* words, uint32_t address, uint16_t count) {
                return static_cast<uint16_t>(dsp_.MemRead(words, address, count));
            }};
}

BOOL CMemoryView::OnInitDialog() {
    // The first four icons must follow the order of the kind values, because FillPatches passes
    // kind_ itself as the image index.
    images_.Attach(LoadIconList({IDI_VIEW_INSTRUMENT, IDI_VIEW_DRUMSET, IDI_VIEW_BACKUP_INSTRUMENT, IDI_VIEW_BACKUP_DRUMSET,
                                 IDI_TAB_DOWNLOADER, IDI_SLOT_FREE}));
    List(IDC_LIST_VIEW_PATCHES).SetImageList(images_.Get());
    for (int id : {IDC_LIST_VIEW_BANKS, IDC_LIST_VIEW_MIDI_BANKS, IDC_LIST_VIEW_PATCHES})
        List(id).SetExtendedStyle(LVS_EX_FULLROWSELECT);
    CheckDlgButton(IDC_RADIO_INSTRUMENTS, BST_CHECKED);

    menuBar_.TakeMenu(LoadProgramMenu(IDR_MEMORY_VIEW_MENU));
    menuBar_.CreateButtons(hwnd_, IDC_STATIC_MENU);
    // Needs the menu taken above, since it sets check marks there, and must come before
    // ReadEverything, whose row texts use the offset. Any stored number other than 0 counts as 1.
    SetDisplayOffset(DecimalPrefix(Read(RegistryReader(), setting::kDisplayVarsPrgChanges)) == 0 ? 0 : 1);

    // Keeps the bank list's original place in client coordinates. It has to be taken before the
    // first ReadEverything, because SetColumns moves the list to and from this rectangle.
    GetDlgItem(IDC_LIST_VIEW_BANKS).GetWindowRect(&bankListRect_);
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&bankListRect_), 2);
    ReadEverything(false);

    SetControlTexts(hwnd_, {{IDC_RADIO_INSTRUMENTS, IDS_VIEW_INSTRUMENTS},
                  {IDC_RADIO_DRUMSETS, IDS_VIEW_DRUMSETS},
                  {IDC_RADIO_BACKUP_INSTRUMENTS, IDS_VIEW_BACKUP_INSTRUMENTS},
                  {IDC_RADIO_BACKUP_DRUMSETS, IDS_VIEW_BACKUP_DRUMSETS},
                  {IDC_RADIO_BLOCKS, IDS_VIEW_BLOCKS}});
    // The backup kinds and the block table are offered only when the expert setting is on.
    const bool expert = ReadYes(RegistryReader(), setting::kExpert);
    for (int id : {IDC_RADIO_BACKUP_INSTRUMENTS, IDC_RADIO_BACKUP_DRUMSETS, IDC_RADIO_BLOCKS})
        GetDlgItem(id).ShowWindow(expert ? SW_SHOW : SW_HIDE);
    return TRUE;
}

// Changes only the number and the two check marks. Rows already on screen keep their old numbers
// until the lists are filled again.
void CMemoryView::SetDisplayOffset(int offset) {
    offset_ = offset;
    HMENU menu = menuBar_.GetMenu();
    CheckMenuItem(menu, ID_VIEW_FROM_0, MF_BYCOMMAND | (offset_ == 0 ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, ID_VIEW_FROM_1, MF_BYCOMMAND | (offset_ == 1 ? MF_CHECKED : MF_UNCHECKED));
}

// Switches between the three-list layout and the block table. Items and columns are removed first,
// so the widths measured below are those of empty lists without a vertical scroll bar.
void CMemoryView::SetColumns() {
    const fw::CListView banks = List(IDC_LIST_VIEW_BANKS), midiBanks = List(IDC_LIST_VIEW_MIDI_BANKS),
                        patches = List(IDC_LIST_VIEW_PATCHES);
    for (const fw::CListView& list : {banks, midiBanks, patches}) {
        list.DeleteAllItems();
        RemoveColumns(list);
    }
    const bool blocks = kind_ == kBlocks;
    banks.SetImageList(blocks ? nullptr : images_.Get());
    midiBanks.ShowWindow(blocks ? SW_HIDE : SW_SHOW);
    patches.ShowWindow(blocks ? SW_HIDE : SW_SHOW);
    GetDlgItem(IDC_STATIC_VIEW_STRIP).ShowWindow(blocks ? SW_SHOW : SW_HIDE);
    if (blocks) {
        // Stretched over the other two lists, above the memory strip.
        RECT right, strip;
        patches.GetWindowRect(&right);
        MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&right), 2);
        GetDlgItem(IDC_STATIC_VIEW_STRIP).GetWindowRect(&strip);
        MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&strip), 2);
        banks.MoveWindow(bankListRect_.left, bankListRect_.top, right.right - bankListRect_.left,
                         std::min(right.bottom, strip.top - 2) - bankListRect_.top);
        // Lets several blocks be selected at once, for saving and for the outlines on the strip.
        // The other layout sets single selection again.
        banks.ModifyStyle(LVS_SINGLESEL, 0);
        // Measured after the move, so it is the stretched width. With 600 pixels the columns get
        // 195, 95, 145 and 145, which leaves 20 free.
        const int width = ClientWidth(banks);
        banks.InsertColumn(0, "Block Type :", width / 3 - 5);
        banks.InsertColumn(1, " Nb :", width / 6 - 5);
        banks.InsertColumn(2, "Size :", width / 4 - 5);
        banks.InsertColumn(3, "Address :", width / 4 - 5);
        return;
    }
    banks.MoveWindow(bankListRect_.left, bankListRect_.top, bankListRect_.right - bankListRect_.left,
                     bankListRect_.bottom - bankListRect_.top);
    banks.ModifyStyle(0, LVS_SINGLESEL);
    // Room for the vertical scroll bar the eight rows bring, so no horizontal one shows.
    banks.InsertColumn(0, Text(IDS_VIEW_COLUMN_BANKS).c_str(), ClientWidth(banks) - 5 - GetSystemMetrics(SM_CXVSCROLL));
    midiBanks.InsertColumn(0, Text(IDS_VIEW_COLUMN_MIDI_BANKS).c_str(), ClientWidth(midiBanks) - 20);
    patches.InsertColumn(0, Text(IDS_VIEW_COLUMN_PATCHES).c_str(), ClientWidth(patches) - 20);
}

// The one way to refresh the view. With `sendPatch` false the lists are filled but the page is not
// told of a patch, as when the dialog opens or only the numbering changes.
void CMemoryView::ReadEverything(bool sendPatch) {
    SetColumns();
    // Cleared before anything is read, so a failed read leaves empty lists and no index into
    // records that are gone.
    slot_ = 0;
    midiBank_ = 0;
    patchRow_ = 0;
    lists_ = MidiMapLists{};
    midiBanks_.clear();
    patches_.clear();
    if (kind_ == kBlocks) {
        FillBlocks();
        return;
    }
    ReadBankNames();
    // ReadMapping has already told the user about the failure where a message is due. The bank
    // names stay visible, the other two lists stay empty.
    if (!ReadMapping())
        return;
    FillMidiBanks();
    if (sendPatch)
        SendPatch();
}

void CMemoryView::ReadBankNames() {
    SCardCaps caps;
    // If the call fails, the names and the count of the last successful read are kept and shown
    // again.
    if (dsp_.BankGetCaps(&caps) == 0) {
        bankCount_ = 0;
        for (int slot = 0; slot < kSlotCount; ++slot) {
            slotNames_[slot] = caps.slots[slot].slot >= 0 ? caps.slots[slot].name : std::string();
            bankCount_ += caps.slots[slot].slot >= 0 ? 1 : 0;
        }
    }
    const fw::CListView banks = List(IDC_LIST_VIEW_BANKS);
    const std::string none = Text(IDS_VIEW_NONE);
    int first = -1;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const bool named = !slotNames_[slot].empty();
        banks.InsertItem(slot, Format("%s (%d)", named ? slotNames_[slot].c_str() : none.c_str(), slot).c_str(),
                         named ? kImageBank : kImageNoBank);
        if (named && first < 0)
            first = slot;
    }
    // The first named slot is preselected, or slot 0 when there is none. FillMidiBanks then
    // filters the records by this slot.
    slot_ = first >= 0 ? first : 0;
    banks.SelectItem(slot_);
}

// Turns the result of a map read into a message and returns true only for Done, so callers can
// leave at once on false.
bool CMemoryView::ReportMapRead(const SMapRead& read) {
    switch (read.result) {
    case EMapRead::Done:
        return true;
    case EMapRead::AddressFailed:
        ShowMessage("Error in API memGetMapAddress");
        return false;
    case EMapRead::ReadFailed:
        ShowMessage(Format("Can't memRead Memory Block Definition: %d", read.status));
        return false;
    }
    return false;
}

bool CMemoryView::ReportMappingRead(const SMappingRead& read) {
    switch (read.result) {
    case EMappingRead::Done: return true;
    // The failure happened while reading the block map, so the nested result picks the message.
    case EMappingRead::MapFailed: return ReportMapRead(read.map);
    case EMappingRead::AddressFailed: ShowMessage(Text(IDS_VIEW_ERROR_ADDRESS)); return false;
    case EMappingRead::MapNotFound: ShowMessage(Text(IDS_VIEW_ERROR_MAP_NOT_FOUND)); return false;
    // Ends the read without a message, unlike the other failures here.
    case EMappingRead::NoTable: return false;
    case EMappingRead::NoMapping: ShowMessage(Text(IDS_VIEW_ERROR_NO_MAPPING)); return false;
    case EMappingRead::UploadFailed: ShowMessage(Text(IDS_VIEW_ERROR_UPLOAD)); return false;
    case EMappingRead::SplitFailed: ShowMessage(Text(IDS_VIEW_ERROR_SPLIT)); return false;
    }
    return false;
}

bool CMemoryView::ReadMapping() {
    SMappingRead read = ReadMidiMapping(Reader());
    if (!ReportMappingRead(read))
        return false;
    // A null result means that the lists just read hold no records for the current kind, so the
    // patch lists could not be filled.
    if (!RecordsOfKind(read.lists, kind_)) {
        ShowMessage(Text(IDS_VIEW_ERROR_KIND));
        return false;
    }
    // Taken over only after both checks, so lists_ never holds a partly failed read.
    lists_ = std::move(read.lists);
    return true;
}

// Rebuilds the middle list for slot_ and kind_ and selects its first row. It goes on to
// FillPatches even when no MIDI bank was found, which clears the patches of the previous slot.
void CMemoryView::FillMidiBanks() {
    const fw::CListView list = List(IDC_LIST_VIEW_MIDI_BANKS);
    list.DeleteAllItems();
    const std::vector<MidiRecord>* records = RecordsOfKind(lists_, kind_);
    midiBanks_ = records ? MidiBanksOf(*records, static_cast<unsigned>(slot_)) : std::vector<uint8_t>();
    for (size_t i = 0; i < midiBanks_.size(); ++i)
        list.InsertItem(static_cast<int>(i), MidiBankRowText(midiBanks_[i], offset_).c_str());
    midiBank_ = midiBanks_.empty() ? 0 : midiBanks_.front();
    if (!midiBanks_.empty())
        list.SelectItem(0);
    FillPatches();
}

void CMemoryView::FillPatches() {
    const fw::CListView list = List(IDC_LIST_VIEW_PATCHES);
    list.DeleteAllItems();
    const std::vector<MidiRecord>* records = RecordsOfKind(lists_, kind_);
    // Holds positions in the record list, not copies, so patches_ is valid only as long as lists_
    // and kind_ stay the same. Row n of the list is patches_[n].
    patches_ = records ? PatchesOf(*records, static_cast<unsigned>(slot_), static_cast<uint8_t>(midiBank_))
                       : std::vector<size_t>();
    for (size_t i = 0; i < patches_.size(); ++i)
        list.InsertItem(static_cast<int>(i), PatchRowText((*records)[patches_[i]].key, offset_).c_str(), kind_);
    patchRow_ = 0;
    if (!patches_.empty())
        list.SelectItem(0);
}

// Describes the selected row to the page. With no patch in the list the name is empty, and
// ChoosePatch decides whether anything is sent.
void CMemoryView::SendPatch() {
    const std::vector<MidiRecord>* records = RecordsOfKind(lists_, kind_);
    if (!records)
        return;
    const size_t row = static_cast<size_t>(patchRow_);
    // The mask keeps the index within the eight slot names whatever the record holds.
    const std::string name = row < patches_.size() ? slotNames_[SlotOf((*records)[patches_[row]]) & 7u] : std::string();
    // The message is posted, so the page reads choice_ after this method has returned. A local
    // variable would be gone by then.
    if (ChoosePatch(*records, patches_, row, kind_, name, choice_) && ::IsWindow(page_))
        ::PostMessageA(page_, UM_SELECTPATCH, reinterpret_cast<WPARAM>(&choice_), 0);
}

// A failed read leaves no rows and a memory size of 0, which makes PaintStrip draw only the
// background.
void CMemoryView::FillBlocks() {
    const SMapRead read = ReadMemoryMap(Reader());
    blocks_.clear();
    memorySize_ = 0;
    if (ReportMapRead(read)) {
        blocks_ = BlockRows(read.map);
        memorySize_ = read.map.MemorySize();
    }
    const fw::CListView list = List(IDC_LIST_VIEW_BANKS);
    for (size_t i = 0; i < blocks_.size(); ++i) {
        const SBlockRow& row = blocks_[i];
        const int item = static_cast<int>(i);
        list.InsertItem(item, row.type.c_str());
        list.SetItemText(item, 1, row.number.c_str());
        list.SetItemText(item, 2, row.size.c_str());
        list.SetItemText(item, 3, row.address.c_str());
    }
    InvalidateRect(GetDlgItem(IDC_STATIC_VIEW_STRIP).GetSafeHwnd(), nullptr, TRUE);
}

// Draws the blocks to scale, each at least one pixel wide so that small ones stay visible. Row i
// of the list and blocks_[i] are the same block, which is how the selection is looked up.
void CMemoryView::PaintStrip(HDC dc, const RECT& area) const {
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    // Leaves one pixel on each side for the frame.
    const int width = area.right - area.left - 2;
    if (memorySize_ == 0 || width <= 0)
        return;
    const fw::CListView list = List(IDC_LIST_VIEW_BANKS);
    // Scales an address to a pixel, in 64 bits because address times width can exceed 32. With a
    // memory size of 0x10000 and a width of 512, address 0x4000 gives 128, drawn at area.left +
    // 129. Addresses past the end are held at the right edge.
    const auto left = [&](uint32_t address) {
        return area.left + 1 + static_cast<int>(static_cast<uint64_t>(std::min(address, memorySize_)) * width / memorySize_);
    };
    // Outlined after all blocks are filled, otherwise the next block would paint over part of the
    // outline.
    std::vector<RECT> chosen;
    for (size_t i = 0; i < blocks_.size(); ++i) {
        const SBlockRow& row = blocks_[i];
        if (row.last || row.typeWord == kTypeMemorySize || row.words == 0)
            continue;
        RECT block = {left(row.start), area.top + 1, std::max(left(row.start + row.words), left(row.start) + 1),
                      area.bottom - 1};
        fw::CBrush brush(CreateSolidBrush(BlockColour(row.typeWord)));
        FillRect(dc, &block, brush.Get());
        if (list.SendMessage(LVM_GETITEMSTATE, i, LVIS_SELECTED) & LVIS_SELECTED)
            chosen.push_back(block);
    }
    FrameRect(dc, &area, GetSysColorBrush(COLOR_BTNSHADOW));
    CPen outline(CreatePen(PS_SOLID, 2, RGB(0, 0, 0)));
    const HGDIOBJ oldPen = SelectObject(dc, outline.Get());
    const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (const RECT& block : chosen)
        Rectangle(dc, block.left, block.top, std::max(block.right, block.left + 3), block.bottom);
    // The old objects go back first, because a pen must not be deleted while it is selected into a
    // device context.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

// Only the instrument and drum set kinds announce their first patch to the page. The backup kinds
// and the block table just fill the view.
void CMemoryView::ChooseKind(int kind) {
    kind_ = kind;
    ReadEverything(kind == kInstruments || kind == kDrumSets);
}

// Reads the mapping afresh, so it also works from the block table, where lists_ is empty. `text`
// changes only on success.
bool CMemoryView::MakeReport(std::string& text) {
    const SMappingRead read = ReadMidiMapping(Reader());
    if (!ReportMappingRead(read))
        return false;
    text = MappingReport(slotNames_, read.lists);
    return true;
}

// Writes the report to a temporary file, has the editor print it and leaves the deletion to the
// timer. Each early exit after the file is created deletes it.
void CMemoryView::Print() {
    std::string text;
    if (!MakeReport(text))
        return;
    char folder[MAX_PATH] = {}, file[MAX_PATH] = {};
    const DWORD length = GetTempPathA(sizeof(folder), folder);
    // GetTempPathA returns 0 on failure and the size needed when the buffer is too small, so both
    // are refused. GetTempFileNameA creates the file itself when given 0, so the cleanup below is
    // needed even if writing fails.
    if (length == 0 || length >= sizeof(folder) || !GetTempFileNameA(folder, "InsDef", 0, file) ||
        !WriteTextFile(file, text)) {
        if (*file)
            DeleteFileA(file);
        ShowMessage("Can't open file...");
        return;
    }
    HANDLE process = nullptr;
    // Quoted: the temporary folder may hold blanks.
    if (!runner_ || !runner_(std::string("notepad.exe /p \"") + file + "\"", process)) {
        DeleteFileA(file);
        ShowMessage(Text(IDS_VIEW_CANT_PRINT));
        return;
    }
    // The runner succeeded but gave no process to wait for, so the file can go now.
    if (!process) {
        DeleteFileA(file);
        return;
    }
    // The editor reads the file after it has started: it goes once the editor has ended.
    prints_.push_back({fw::CHandle(process), file});
    // Setting the same timer id again replaces the running timer, so several prints share one.
    SetTimer(kPrintTimer, kPrintPollMilliseconds);
}

// Called on each timer tick. The wait of 0 milliseconds only asks for the state, so the window is
// never held up.
void CMemoryView::CheckPrints() {
    for (auto print = prints_.begin(); print != prints_.end();) {
        // Only a timeout means that the editor is still running. A failed wait counts as ended, so
        // an entry cannot stay in the list for ever.
        if (WaitForSingleObject(print->process.Get(), 0) == WAIT_TIMEOUT) {
            ++print;
            continue;
        }
        DeleteFileA(print->file.c_str());
        print = prints_.erase(print);
    }
    if (prints_.empty())
        KillTimer(kPrintTimer);
}

void CMemoryView::SaveReport() {
    fw::CFileDialog dialog(false, "txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", hwnd_);
    if (dialog.DoModal() != IDOK)
        return;
    std::string text;
    if (!MakeReport(text))
        return;
    if (!WriteTextFile(dialog.GetPathName(), text))
        ShowMessage("Can't open file...");
}

void CMemoryView::SaveMemoryMap() {
    // Read before the file dialog opens, so the user is not asked for a name when the card cannot
    // be read.
    const SMapRead read = ReadMemoryMap(Reader());
    if (!ReportMapRead(read))
        return;
    fw::CFileDialog dialog(false, "bin", "c:\\MMT.TXT", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, hwnd_);
    if (dialog.DoModal() != IDOK)
        return;
    WriteTextFile(dialog.GetPathName(), MemoryMapText(read.map));
}

// Writes selected blocks as raw 16-bit words, one file per block named after its type. The closing
// row and types that IsDumpedBlock refuses are passed over.
void CMemoryView::SaveBlocks() {
    const fw::CListView list = List(IDC_LIST_VIEW_BANKS);
    const int first = list.GetSelectedItem();
    const int count = static_cast<int>(list.SendMessage(LVM_GETSELECTEDCOUNT));
    if (first < 0)
        return;
    std::set<std::string> written;
    for (int row = first; row < first + count && row < static_cast<int>(blocks_.size()); ++row) {
        const SBlockRow& block = blocks_[static_cast<size_t>(row)];
        if (block.last || !IsDumpedBlock(block.typeWord))
            continue;
        std::vector<uint16_t> words;
        uint16_t status = 0;
        // Reads in pieces because one call takes a 16-bit count: a block of 0x14000 words needs
        // 0x8000, 0x8000 and 0x4000. The buffer grows before its address is taken, since resizing
        // may move it. The first error ends the loop.
        for (uint32_t done = 0; status == 0 && done < block.words;) {
            const uint16_t piece = static_cast<uint16_t>(std::min<uint32_t>(kDumpPiece, block.words - done));
            words.resize(done + piece);
            status = dsp_.MemRead(words.data() + done, block.start + done, piece);
            done += piece;
        }
        // A block that could not be read whole gets no file, and the next one is still tried.
        if (status != 0)
            continue;
        // Two blocks of one type (the sample blocks of two banks) must not overwrite each other.
        std::string name = block.type;
        // If "T" is already taken in this save, the block of entry 9 becomes "T 9". The set starts
        // empty each time, so names used by an earlier save do not add a number.
        if (!written.insert(name).second)
            name += Format(" %d", static_cast<int>(block.entry));
        written.insert(name);
        WriteFileReplacing(kDumpFolder + name, words.data(), words.size() * sizeof(uint16_t));
    }
}

void CMemoryView::ShowBlockMenu() {
    fw::CMenu popup;
    popup.Attach(LoadProgramMenu(IDR_BLOCK_POPUP));
    // The submenu belongs to the loaded menu, so `popup` has to live until the choice is made.
    fw::ShowPopupAtCursor(GetSubMenu(popup.GetSafeHmenu(), 0), hwnd_);
}

bool CMemoryView::OnCommand(UINT id, UINT code, HWND) {
    switch (id) {
    case IDC_RADIO_INSTRUMENTS:
    case IDC_RADIO_DRUMSETS:
    case IDC_RADIO_BACKUP_INSTRUMENTS:
    case IDC_RADIO_BACKUP_DRUMSETS:
    case IDC_RADIO_BLOCKS: {
        if (code != BN_CLICKED)
            return false;
        // Indexed by the distance from the first radio button, so the five control ids must be
        // consecutive and in this order.
        static const int kinds[] = {kInstruments, kDrumSets, kBackupInstruments, kBackupDrumSets, kBlocks};
        ChooseKind(kinds[id - IDC_RADIO_INSTRUMENTS]);
        return true;
    }
    case ID_VIEW_PRINT_ALL:
        Print();
        return true;
    case ID_VIEW_SAVE_ALL:
        SaveReport();
        return true;
    case ID_VIEW_FROM_0:
    case ID_VIEW_FROM_1:
        SetDisplayOffset(id == ID_VIEW_FROM_1 ? 1 : 0);
        // The row texts contain the offset, so the lists are rebuilt, and the selection returns to
        // the first entries.
        ReadEverything(false);
        return true;
    case ID_VIEW_SAVE_DISPLAY:
        WriteSetting(setting::kDisplayVarsPrgChanges.section, setting::kDisplayVarsPrgChanges.name,
                     std::to_string(offset_));
        return true;
    case ID_BLOCKS_SAVE:
        SaveBlocks();
        return true;
    case ID_BLOCKS_SAVE_MMT:
        SaveMemoryMap();
        return true;
    default:
        return false;
    }
}

bool CMemoryView::OnNotify(UINT, NMHDR* header, LRESULT& result) {
    result = 0;
    if (IsFrom(header, IDC_LIST_VIEW_BANKS) && kind_ == kBlocks) {
        if (header->code == NM_RCLICK) {
            ShowBlockMenu();
            return true;
        }
        if (header->code == LVN_ITEMCHANGED) {
            // No background erase is needed, because PaintStrip fills the whole area itself.
            // Leaving it out avoids flicker while the selection changes.
            InvalidateRect(GetDlgItem(IDC_STATIC_VIEW_STRIP).GetSafeHwnd(), nullptr, FALSE);
            return true;
        }
        return false;
    }
    // Only real clicks count from here on. The SelectItem calls made while filling the lists
    // therefore do not send patches or refill anything.
    if (header->code != NM_CLICK)
        return false;
    const int row = reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem;
    // A click beside the rows reports item -1.
    if (row < 0)
        return false;
    if (IsFrom(header, IDC_LIST_VIEW_BANKS) && row < kSlotCount) {
        slot_ = row;
        // Refills both lists to the right before the patch is sent, so SendPatch describes the
        // first patch of the new slot.
        FillMidiBanks();
        SendPatch();
        return true;
    }
    if (IsFrom(header, IDC_LIST_VIEW_MIDI_BANKS) && static_cast<size_t>(row) < midiBanks_.size()) {
        midiBank_ = midiBanks_[static_cast<size_t>(row)];
        FillPatches();
        SendPatch();
        return true;
    }
    if (IsFrom(header, IDC_LIST_VIEW_PATCHES) && static_cast<size_t>(row) < patches_.size()) {
        patchRow_ = row;
        SendPatch();
        return true;
    }
    return false;
}

void CMemoryView::OnTimer(UINT_PTR id) {
    if (id == kPrintTimer)
        CheckPrints();
}

// Stops the timer while the window still exists. Files still waiting are left to the destructor.
void CMemoryView::OnDestroy() { KillTimer(kPrintTimer); }

bool CMemoryView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case UM_MEMORYCHANGED:
        // Bit 0 of lParam tells whether the page wants the first patch sent back after the
        // refresh.
        ReadEverything((lParam & 1) != 0);
        result = 0;
        return true;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // For this message wParam is the control's id. Other owner-drawn controls are left to the
        // default handling.
        if (wParam != IDC_STATIC_VIEW_STRIP || !item)
            return false;
        PaintStrip(item->hDC, item->rcItem);
        result = TRUE;
        return true;
    }
    default:
        return false;
    }
}

} // namespace tessaly
