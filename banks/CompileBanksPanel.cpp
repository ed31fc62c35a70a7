/*
 * Keeps one bank description open for editing and turns it into a compiled bank. object_ holds the
 * description; FillMidiBanks and FillPrograms copy it into the lists and into midiBanks_ and
 * programs_, where row clicks are looked up. Opening, importing and returning to the page read a
 * file into object_, refill the fields and clear modified_. New, open, import, compile and leaving
 * the page go through AskToSave first. Import runs on a worker thread and finishes in
 * OnConvertDone; compiling saves the description, then puts the bank's path in compiledPath_ for
 * OnLoad.
 */
#include "CompileBanksPanel.h"

#include <commctrl.h>

#include <algorithm>

#include <fw/FileDialog.h>
#include <fw/PropertySheet.h>

#include "InstrumentPreview.h"
#include "LoadDialogs.h"
#include "Lumora.h"
#include "Messages.h"
#include "ProgramChoiceDialog.h"
#include "Texts.h"
#include "core/BankEditor.h"
#include "tessaly_res.h"

namespace tessaly {

namespace {

constexpr const char* kDescriptionFilter = "Sound Bank Editor Files (*.94k)|*.94k||";
constexpr const char* kListFilter = "Sound Bank List Files (*.94l)|*.94l||";
constexpr const char* kBankFilter = "Sound Bank Files (*.94b)|*.94b||";
// An index into images_, whose list OnInitDialog starts with IDI_VIEW_INSTRUMENT; reordering that
// list changes the icon of the program rows.
constexpr int kProgramImage = 0;

// Column 0 is deleted again and again because the remaining columns move down each time. The
// message returns zero once no column is left, which ends the loop.
void RemoveColumns(const fw::CListView& list) {
    list.DeleteAllItems();
    while (list.SendMessage(LVM_DELETECOLUMN, 0, 0))
        ;
}

int ClientWidth(const fw::CListView& list) {
    RECT r;
    list.GetClientRect(&r);
    return r.right - r.left;
}

// A first column at least as wide as its header text.
int HeaderWidth(const fw::CListView& list, const std::string& text) {
    // The message measures the bare string, so 14 pixels are added to keep the header from being
    // cut off by the column's own margins.
    return static_cast<int>(list.SendMessage(LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text.c_str()))) + 14;
}

} // namespace

CCompileBanksPanel::CCompileBanksPanel() : CPropertyPage(IDD_BANK_COMPILER) {}

// The converter's destructor stops its worker, so this ends a conversion still running while the
// page's other members are intact.
CCompileBanksPanel::~CCompileBanksPanel() { converter_.reset(); }

// Whatever is not a checked drum button counts as instrument mode, so hidden or unset radio
// buttons also give that mode.
bool CCompileBanksPanel::InstrumentMode() const { return IsDlgButtonChecked(IDC_RADIO_EDITOR_DRUMS) != BST_CHECKED; }

// The check mark in the menu is where the two automatic options are stored; there is no separate
// flag to keep in step.
bool CCompileBanksPanel::Checked(UINT item) const {
    return (GetMenuState(menuBar_.GetMenu(), item, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

BOOL CCompileBanksPanel::OnInitDialog() {
    // The menu has to be in place before the check marks, since they are set on it. Both options
    // start on, so import and compile derive their output paths without a save dialog until the
    // user unticks them.
    menuBar_.TakeMenu(LoadProgramMenu(IDR_EDITOR_MENU));
    CheckMenuItem(menuBar_.GetMenu(), ID_EDITOR_AUTO_94K, MF_BYCOMMAND | MF_CHECKED);
    CheckMenuItem(menuBar_.GetMenu(), ID_EDITOR_AUTO_94B, MF_BYCOMMAND | MF_CHECKED);
    menuBar_.CreateButtons(hwnd_, IDC_STATIC_MENU);
    SetColumns(true);

    images_.Attach(LoadIconList({IDI_VIEW_INSTRUMENT, IDI_VIEW_DRUMSET, IDI_VIEW_BACKUP_INSTRUMENT, IDI_VIEW_BACKUP_DRUMSET}));
    List(IDC_LIST_EDITOR_PROGRAMS).SetImageList(images_.Get());
    for (int id : {IDC_LIST_EDITOR_FILES, IDC_LIST_EDITOR_BANKS, IDC_LIST_EDITOR_PROGRAMS})
        List(id).SetExtendedStyle(LVS_EX_FULLROWSELECT);

    SetControlTexts(hwnd_, {{IDC_STATIC_EDITOR_PATH, IDS_EDITOR_NO_BANK},        {IDC_STATIC_EDITOR_COMPILED, IDS_EDITOR_NO_BANK},
                 {IDC_BUTTON_EDITOR_REFRESH, IDS_EDITOR_REFRESH},     {IDC_BUTTON_EDITOR_ADD, IDS_EDITOR_ADD},
                 {IDC_BUTTON_EDITOR_DELETE, IDS_EDITOR_DELETE},       {IDC_BUTTON_EDITOR_COMPILE, IDS_EDITOR_COMPILE},
                 {IDC_BUTTON_EDITOR_LOAD, IDS_EDITOR_LOAD},           {IDC_RADIO_EDITOR_INSTRUMENTS, IDS_EDITOR_INSTR_SETS},
                 {IDC_RADIO_EDITOR_DRUMS, IDS_EDITOR_DRM_SETS},       {IDC_STATIC_EDITOR_NAME_LABEL, IDS_EDITOR_NAME_LABEL},
                 {IDC_STATIC_EDITOR_PRIORITY_LABEL, IDS_EDITOR_PRIORITY_LABEL}});
    CheckDlgButton(IDC_RADIO_EDITOR_INSTRUMENTS, BST_CHECKED);
    // These limits hold for typing: 8 characters for the name and 3 digits, so at most 999, for
    // the priority. Text set from code is not shortened by them.
    SendDlgItemMessage(IDC_EDIT_EDITOR_NAME, EM_LIMITTEXT, 8);
    SendDlgItemMessage(IDC_EDIT_EDITOR_PRIORITY, EM_LIMITTEXT, 3);
    DragAcceptFiles(hwnd_, TRUE);
    // The mode buttons appear only when the setting allows drum sets. Otherwise they stay hidden
    // and the instrument button checked above keeps the page in instrument mode.
    const bool drums = ReadYes(RegistryReader(), setting::kEditDrumsets);
    for (int id : {IDC_RADIO_EDITOR_INSTRUMENTS, IDC_RADIO_EDITOR_DRUMS})
        GetDlgItem(id).ShowWindow(drums ? SW_SHOW : SW_HIDE);
    SetCompiled(std::string());
    return TRUE;
}

// Rebuilds the headers of the three lists for the given mode. Removing the columns also empties
// the lists, so a mode change must be followed by RefreshFiles and FillMidiBanks, as OnCommand
// does.
void CCompileBanksPanel::SetColumns(bool instruments) {
    const fw::CListView banks = List(IDC_LIST_EDITOR_BANKS), programs = List(IDC_LIST_EDITOR_PROGRAMS),
                        files = List(IDC_LIST_EDITOR_FILES);
    for (const fw::CListView& list : {banks, programs, files})
        RemoveColumns(list);
    banks.InsertColumn(0, Text(instruments ? IDS_EDITOR_COLUMN_BANK_SELECT : IDS_EDITOR_COLUMN_DRUM_PATCHES).c_str(),
                       ClientWidth(banks) - 20);
    const std::string first = Text(instruments ? IDS_EDITOR_COLUMN_PROGRAMS : IDS_EDITOR_COLUMN_KEY_RANGE);
    const int width = ClientWidth(programs) - 20;
    // The first column gets a third of the width or what its header needs, and the second gets the
    // rest. With a client width of 320, width is 300; a header needing 120 beats the third of 100
    // and leaves 180. The lower bound of 0 below covers a header wider than the list.
    const int firstWidth = std::max(width / 3, HeaderWidth(programs, first));
    programs.InsertColumn(0, first.c_str(), firstWidth);
    programs.InsertColumn(1, Text(instruments ? IDS_EDITOR_COLUMN_PATCHES : IDS_EDITOR_COLUMN_INSTRUMENTS).c_str(),
                          std::max(0, width - firstWidth));
    files.InsertColumn(0, Text(IDS_EDITOR_COLUMN_FILES).c_str(), ClientWidth(files) - 20);
}

// Row i shows fileNames_[i], and OnAdd and OnNotify rely on that to turn a row into a file name.
// With no description open, both the list and the vector are empty.
void CCompileBanksPanel::RefreshFiles() {
    const fw::CListView list = List(IDC_LIST_EDITOR_FILES);
    list.DeleteAllItems();
    fileNames_ = currentPath_.empty() ? std::vector<std::string>() : InstrumentFilesIn(FolderOfPath(currentPath_));
    for (size_t i = 0; i < fileNames_.size(); ++i)
        list.InsertItem(static_cast<int>(i), fileNames_[i].c_str());
}

// Collects the number each entry is grouped under, reduces these to distinct values and selects
// the first of them, so a refill after an add or delete loses the user's bank selection. If the
// reduction fails, the lists stay empty, midiBank_ becomes -1 for no bank, the user is told and
// the result is false.
bool CCompileBanksPanel::FillMidiBanks(bool instruments) {
    const fw::CListView banks = List(IDC_LIST_EDITOR_BANKS);
    banks.DeleteAllItems();
    List(IDC_LIST_EDITOR_PROGRAMS).DeleteAllItems();
    std::vector<uint16_t> values;
    if (instruments) {
        for (const Inst_typ& entry : object_.Instruments())
            values.push_back(entry.variation);
    } else {
        InstrumentList drums;
        object_.FillDrumDefinition(drums, object_.BankDirectory() + "94L.tmp");
        // Drum entries are grouped by program, where instruments are grouped by variation;
        // FillPrograms must use the same fields.
        for (const Inst_typ& entry : drums)
            values.push_back(entry.program);
    }
    if (!DistinctMidiValues(values, midiBanks_)) {
        midiBanks_.clear();
        midiBank_ = -1;
        ShowMessage(TextWith(IDS_EDITOR_ERROR_BANKS, currentPath_));
        return false;
    }
    for (size_t i = 0; i < midiBanks_.size(); ++i)
        banks.InsertItem(static_cast<int>(i), Format("  %03d", midiBanks_[i]).c_str());
    midiBank_ = midiBanks_.empty() ? -1 : midiBanks_.front();
    FillPrograms(instruments);
    return true;
}

// Lists the entries that belong to midiBank_. In instrument mode an entry with variation 8 and
// program 5 appears under bank 8 as "005" beside its name. In drum mode the two fields change
// places: program picks the entry and variation is the number shown.
void CCompileBanksPanel::FillPrograms(bool instruments) {
    const fw::CListView list = List(IDC_LIST_EDITOR_PROGRAMS);
    list.DeleteAllItems();
    std::vector<SAssignment> assignments;
    for (const Inst_typ& entry : object_.Instruments())
        assignments.push_back({entry.program, entry.variation});
    int row = 0;
    // row is stepped in the second call, after the first has used it, so number and name land on
    // the same row. The name is padded on the left to at least 12 characters.
    const auto add = [&](int number, const std::string& name) {
        list.InsertItem(row, Format("%03d", number).c_str(), kProgramImage);
        list.SetItemText(row++, 1, Format("%12s", name.c_str()).c_str());
    };
    if (instruments) {
        for (const Inst_typ& entry : object_.Instruments())
            if (static_cast<int>(entry.variation) == midiBank_)
                add(entry.program, entry.name);
    } else {
        InstrumentList drums;
        object_.FillDrumDefinition(drums, object_.BankDirectory() + "94L.tmp");
        for (const Inst_typ& entry : drums)
            if (static_cast<int>(entry.program) == midiBank_)
                add(entry.variation, entry.name);
    }
    // Without a bank midiBank_ is -1, which the cast would turn into 65535; the test gives an
    // empty list instead. program_ then becomes -1 as well.
    programs_ = midiBank_ < 0 ? std::vector<uint16_t>() : ProgramsOfBank(assignments, static_cast<uint16_t>(midiBank_));
    program_ = programs_.empty() ? -1 : programs_.front();
}

// Setting an edit's text sends EN_CHANGE during the call. settingEdits_ lets OnCommand tell this
// from typing, so filling the fields does not mark the description as modified. The fields are
// enabled here because a description is now open.
void CCompileBanksPanel::SetEdits(const std::string& name, int priority) {
    settingEdits_ = true;
    SetDlgItemText(IDC_EDIT_EDITOR_NAME, name.c_str());
    SetDlgItemInt(IDC_EDIT_EDITOR_PRIORITY, static_cast<UINT>(priority), false);
    settingEdits_ = false;
    GetDlgItem(IDC_EDIT_EDITOR_NAME).EnableWindow(true);
    GetDlgItem(IDC_EDIT_EDITOR_PRIORITY).EnableWindow(true);
}

// Keeps compiledPath_, the label and the Load button in step: an empty path shows the no-bank text
// and disables the button.
void CCompileBanksPanel::SetCompiled(const std::string& path) {
    compiledPath_ = path;
    // The temporary returned by Text lives until the end of this statement, so its pointer is
    // still valid during the call.
    SetDlgItemText(IDC_STATIC_EDITOR_COMPILED, path.empty() ? Text(IDS_EDITOR_NO_BANK).c_str() : path.c_str());
    GetDlgItem(IDC_BUTTON_EDITOR_LOAD).EnableWindow(!path.empty());
}

// For changes to the assignments: a bank compiled earlier no longer matches them, so its path is
// dropped and loading is disabled until the next compile.
void CCompileBanksPanel::Changed() {
    modified_ = true;
    SetCompiled(std::string());
}

// The page moves to the new path only after the write has succeeded. With an empty path or a
// failed write, currentPath_, modified_ and the compiled path stay as they were and the caller
// gets false.
bool CCompileBanksPanel::SaveTo(const std::string& path) {
    const std::string name = GetDlgItemText(IDC_EDIT_EDITOR_NAME);
    const int priority = SavedPriority(GetDlgItemText(IDC_EDIT_EDITOR_PRIORITY));
    if (path.empty() || !object_.Save94KFile(name, priority, path, 1))
        return false;
    SetDlgItemText(IDC_STATIC_EDITOR_PATH, path.c_str());
    SetCompiled(std::string());
    currentPath_ = path;
    modified_ = false;
    return true;
}

bool CCompileBanksPanel::AskToSave() {
    if (!modified_)
        return true;
    // Answering No lets the action go on but leaves modified_ set, so if the user then cancels the
    // file dialog, the changes are still there and will be asked about again.
    if (ShowMessage(TextWith(IDS_EDITOR_ASK_SAVE, currentPath_), MB_YESNO) != IDYES)
        return true;
    return SaveTo(currentPath_);
}

std::string CCompileBanksPanel::LastFolder() const { return FolderOfPath(Read(RegistryReader(), setting::kLast94kBank)); }

void CCompileBanksPanel::ConfigureDialog(fw::CFileDialog& dialog, const std::string& folder) {
    dialog.SetInitialFolder(folder.c_str());
    if (ReadYes(RegistryReader(), setting::kCustom94kDialog))
        dialog.SetTemplate(GetModuleHandleA(nullptr), IDD_INSTRUMENT_PREVIEW, InstrumentPreviewHook, 0);
}

void CCompileBanksPanel::OnNew() {
    if (!AskToSave())
        return;
    fw::CFileDialog dialog(false, "94k", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kDescriptionFilter, hwnd_);
    ConfigureDialog(dialog, LastFolder());
    if (dialog.DoModal() != IDOK)
        return;
    const std::string path = dialog.GetPathName();
    // The new file is made before any page state changes, so a failure leaves the path, fields and
    // lists alone.
    if (!object_.NewEmptyFile(path))
        return;
    SetDlgItemText(IDC_STATIC_EDITOR_PATH, path.c_str());
    // The priority already in the box is carried over to the new description; an empty or
    // unreadable number becomes 0.
    bool number = false;
    const UINT priority = GetDlgItemInt(IDC_EDIT_EDITOR_PRIORITY, &number, false);
    SetEdits(NameWithoutExtension(dialog.GetFileName()), number ? static_cast<int>(priority) : 0);
    // RefreshFiles lists the folder of currentPath_, so the path has to be set before it.
    currentPath_ = path;
    modified_ = false;
    RefreshFiles();
    WriteSetting(setting::kLast94kBank.section, setting::kLast94kBank.name, path);
    SetCompiled(std::string());
    FillMidiBanks(InstrumentMode());
}

void CCompileBanksPanel::OnOpen() {
    if (!AskToSave())
        return;
    fw::CFileDialog dialog(true, "94k", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kDescriptionFilter, hwnd_);
    ConfigureDialog(dialog, LastFolder());
    if (dialog.DoModal() == IDOK)
        OpenDescription(dialog.GetPathName());
}

// Serves the open dialog as well as dropped and handed-over files. If the file cannot be read, the
// path, fields and lists stay as they were. The path is remembered as the last bank only when its
// MIDI banks could also be listed.
void CCompileBanksPanel::OpenDescription(const std::string& path) {
    std::string name;
    int priority = 0;
    if (!object_.Read94KFile(path, name, priority)) {
        ShowMessage(TextWith(IDS_EDITOR_CANT_READ, path));
        return;
    }
    SetDlgItemText(IDC_STATIC_EDITOR_PATH, path.c_str());
    currentPath_ = path;
    RefreshFiles();
    SetEdits(name, ShownPriority(priority));
    modified_ = false;
    SetCompiled(std::string());
    if (FillMidiBanks(InstrumentMode()))
        WriteSetting(setting::kLast94kBank.section, setting::kLast94kBank.name, path);
}

void CCompileBanksPanel::OnImport() {
    // Testing converter_ first spares the user the save question and the file dialog when Import
    // would refuse anyway.
    if (converter_ || !AskToSave())
        return;
    fw::CFileDialog dialog(true, "94l", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kListFilter, hwnd_);
    dialog.SetInitialFolder(LastFolder().c_str());
    if (dialog.DoModal() == IDOK)
        Import(dialog.GetPathName());
}

bool CCompileBanksPanel::OutputPath(const std::string& source, char last, UINT automatic, const char* extension,
                                    const char* filter, std::string& path) const {
    // With the option on, "piano.94l" and 'k' give "piano.94k" in the same folder, and 'b' turns
    // "piano.94k" into "piano.94b". Only the dialog route brings its own overwrite prompt.
    if (Checked(automatic)) {
        path = WithLastCharacter(source, last);
        return true;
    }
    fw::CFileDialog dialog(false, extension, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, hwnd_);
    dialog.SetInitialFolder(FolderOfPath(source).c_str());
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName();
    return true;
}

void CCompileBanksPanel::Import(const std::string& listPath) {
    // Tested again because OpenByKind gets here without passing through OnImport. One conversion
    // runs at a time.
    if (converter_)
        return;
    std::string description;
    if (!OutputPath(listPath, 'k', ID_EDITOR_AUTO_94K, "94k", kDescriptionFilter, description))
        return;
    converter_ = std::make_unique<CWinThreadConvert94LTo94K>(listPath, description, hwnd_, UM_CONVERTDONE,
                                                              GetDlgItem(IDC_STATIC_EDITOR_STATUS).GetSafeHwnd());
    // A worker that never starts sends no UM_CONVERTDONE, so the converter is released here; left
    // in place, it would block every later import.
    if (!converter_->Create() || !converter_->Resume()) {
        converter_.reset();
        ShowMessage(TextWith(IDS_EDITOR_NOT_IMPORTED, listPath));
    }
}

void CCompileBanksPanel::OnConvertDone(bool converted) {
    // The converter may already have been released by the time the message arrives, and then there
    // is no path to read.
    if (!converter_)
        return;
    // The path is copied first because DescriptionPath returns a reference into the converter,
    // which the reset destroys.
    const std::string description = converter_->DescriptionPath();
    converter_.reset();
    // A failed conversion has told the user why and left any older description alone:
    // the page stays as it was.
    std::string name;
    int priority = 0;
    if (!converted || !object_.Read94KFile(description, name, priority)) {
        ShowMessage(TextWith(IDS_EDITOR_CANT_READ, description));
        // object_ is shared with the description still shown on the page, so that one is read
        // again from its file; the fields and lists are not touched.
        if (!currentPath_.empty())
            object_.Read94KFile(currentPath_, name, priority);
        return;
    }
    SetEdits(name, ShownPriority(priority));
    SetDlgItemText(IDC_STATIC_EDITOR_PATH, description.c_str());
    currentPath_ = description;
    RefreshFiles();
    modified_ = false;
    SetCompiled(std::string());
    if (FillMidiBanks(InstrumentMode()))
        WriteSetting(setting::kLast94kBank.section, setting::kLast94kBank.name, description);
}

void CCompileBanksPanel::OnSaveAs() {
    // The dialog gets the bare file name, since the folder is set separately below. A path without
    // a separator is proposed whole.
    const size_t separator = currentPath_.find_last_of("\\/");
    const std::string proposed = separator == std::string::npos ? currentPath_ : currentPath_.substr(separator + 1);
    fw::CFileDialog save(false, "94k", proposed.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kDescriptionFilter,
                         hwnd_);
    save.SetInitialFolder(FolderOfPath(currentPath_).c_str());
    if (save.DoModal() == IDOK)
        SaveTo(save.GetPathName());
}

void CCompileBanksPanel::OnAdd() {
    const int row = List(IDC_LIST_EDITOR_FILES).GetSelectedItem();
    if (row < 0 || static_cast<size_t>(row) >= fileNames_.size()) {
        ShowMessage(Text(IDS_EDITOR_SELECT_ADD));
        return;
    }
    const std::string file = fileNames_[static_cast<size_t>(row)];
    const std::string folder = FolderOfPath(currentPath_);
    // The list may be older than the folder, so the file is checked before the user is asked for
    // programs. A file that fails the check also triggers a refresh of the list.
    if (!object_.CheckIf94IIsOK(file)) {
        ShowMessage(Format(Text(IDS_EDITOR_GONE).c_str(), file.c_str(), folder.c_str()));
        RefreshFiles();
        return;
    }
    const bool instruments = InstrumentMode();
    CProgramChoiceDialog choice(instruments);
    if (choice.DoModal(hwnd_) != IDOK)
        return;
    const auto number = [](int value) { return static_cast<uint16_t>(value); };
    // Instruments pass the lower left and upper choices followed by 0 and 1; drums pass the lower
    // right choice too and end with 0. A result of 0 means nothing was added.
    const int added = instruments
                          ? object_.AddIns(file, number(choice.LowerLeft()), number(choice.Upper()), 0, 1)
                          : object_.AddIns(file, number(choice.LowerLeft()), number(choice.Upper()),
                                           number(choice.LowerRight()), 0);
    if (!added) {
        ShowMessage(Format(Text(IDS_EDITOR_CANT_ADD).c_str(), file.c_str(), choice.Upper(), choice.LowerLeft(),
                           folder.c_str()));
        return;
    }
    FillMidiBanks(instruments);
    Changed();
}

void CCompileBanksPanel::OnDelete() {
    const int row = List(IDC_LIST_EDITOR_PROGRAMS).GetSelectedItem();
    if (row < 0 || midiBank_ < 0 || static_cast<size_t>(row) >= programs_.size()) {
        ShowMessage(Text(IDS_EDITOR_SELECT_DELETE));
        return;
    }
    program_ = programs_[static_cast<size_t>(row)];
    // DelIns reports success with 0, the reverse of AddIns.
    if (object_.DelIns(static_cast<uint16_t>(program_), static_cast<uint16_t>(midiBank_)) != 0) {
        ShowMessage(Format(Text(IDS_EDITOR_CANT_DELETE).c_str(), program_, midiBank_));
        return;
    }
    if (FillMidiBanks(InstrumentMode()))
        Changed();
    else
        ShowMessage(TextWith(IDS_EDITOR_CANT_READ, currentPath_));
}

void CCompileBanksPanel::OnCompile() {
    if (!AskToSave())
        return;
    std::string bank;
    if (!OutputPath(currentPath_, 'b', ID_EDITOR_AUTO_94B, "94b", kBankFilter, bank))
        return;
    // The progress dialog is given file paths, not object_, so the description must be on disk
    // before it opens, and a failed save stops here. Saving also empties the compiled path, which
    // is why SetCompiled(bank) comes at the end.
    if (!SaveTo(currentPath_)) {
        ShowMessage(Text(IDS_EDITOR_CANT_SAVE));
        return;
    }
    CToolkitProgressDialog progress(currentPath_, bank);
    if (progress.DoModal(hwnd_) != IDOK)
        ShowMessage(Format(Text(IDS_EDITOR_CANT_COMPILE).c_str(), currentPath_.c_str(), bank.c_str()));
    SetCompiled(bank);
}

void CCompileBanksPanel::OnLoad() {
    // SendMessage returns only after the receiver has handled the message, so the pointer into
    // compiledPath_ stays valid for as long as it is needed. Without a compiled bank or a live
    // downloader window nothing is sent.
    if (!compiledPath_.empty() && downloader_ && downloader_->IsWindow())
        downloader_->SendMessage(UM_LOADBANK, reinterpret_cast<WPARAM>(compiledPath_.c_str()), -1);
}

// The common entry for dropped files and UM_LOADBANK. Unsaved changes are settled before the kind
// of file is looked at, and the page is then brought to the front, even after a refusal.
void CCompileBanksPanel::OpenByKind(const std::string& path) {
    if (!AskToSave())
        return;
    switch (EditorOpenKind(path)) {
    case EEditorOpen::Import:
        Import(path);
        break;
    case EEditorOpen::Open:
        OpenDescription(path);
        break;
    case EEditorOpen::Refuse:
        ShowMessage(TextWith(IDS_ERROR_NOT_BANK, path));
        break;
    }
    if (GetSheet())
        GetSheet()->SetActivePage(this);
}

void CCompileBanksPanel::OnDropFiles(HDROP drop) {
    // Files are opened one after the other, so a later description replaces an earlier one on the
    // page. A list is passed over while a previous conversion is still running.
    for (const std::string& path : DroppedPaths(drop))
        OpenByKind(path);
}

void CCompileBanksPanel::ClearWorkFiles() {
    if (!object_.BankDirectory().empty())
        CWinThreadExtractDLS::ClearFiles(object_.BankDirectory().c_str());
}

// Reads the description from disk again each time the page is shown, which also drops the compiled
// path once the lists are filled. modified_ can be cleared because OnKillActive has already asked
// about changes. Read failures are reported, yet the page still opens.
bool CCompileBanksPanel::OnSetActive() {
    if (currentPath_.empty())
        return true;
    RefreshFiles();
    std::string name;
    int priority = 0;
    if (!object_.Read94KFile(currentPath_, name, priority)) {
        ShowMessage(TextWith(IDS_EDITOR_CANT_READ, currentPath_));
        return true;
    }
    SetEdits(name, ShownPriority(priority));
    modified_ = false;
    if (FillMidiBanks(InstrumentMode()))
        SetCompiled(std::string());
    else
        ShowMessage(TextWith(IDS_EDITOR_CANT_READ, currentPath_));
    return true;
}

// Returning false keeps the page active, so changes that could not be saved are not lost; the work
// files are then left in place too.
bool CCompileBanksPanel::OnKillActive() {
    if (!AskToSave())
        return false;
    ClearWorkFiles();
    return true;
}

bool CCompileBanksPanel::OnQueryCancel() {
    if (!AskToSave())
        return false;
    ClearWorkFiles();
    return true;
}

void CCompileBanksPanel::OnDestroy() {
    // The worker is stopped before the work files are cleared and while the window it reports to
    // still exists.
    converter_.reset();
    ClearWorkFiles();
}

bool CCompileBanksPanel::OnCommand(UINT id, UINT code, HWND) {
    switch (id) {
    case ID_EDITOR_NEW: OnNew(); return true;
    case ID_EDITOR_OPEN: OnOpen(); return true;
    case ID_EDITOR_IMPORT: OnImport(); return true;
    case ID_EDITOR_SAVE:
        SaveTo(currentPath_);
        modified_ = false;
        return true;
    case ID_EDITOR_SAVE_AS: OnSaveAs(); return true;
    case ID_EDITOR_AUTO_94K:
    case ID_EDITOR_AUTO_94B:
        // The new state is the opposite of the current mark, and OutputPath reads it at the next
        // import or compile.
        CheckMenuItem(menuBar_.GetMenu(), id, MF_BYCOMMAND | (Checked(id) ? MF_UNCHECKED : MF_CHECKED));
        return true;
    case IDC_BUTTON_EDITOR_REFRESH: RefreshFiles(); return true;
    case IDC_BUTTON_EDITOR_ADD: OnAdd(); return true;
    case IDC_BUTTON_EDITOR_DELETE: OnDelete(); return true;
    case IDC_BUTTON_EDITOR_COMPILE: OnCompile(); return true;
    case IDC_BUTTON_EDITOR_LOAD: OnLoad(); return true;
    case IDC_RADIO_EDITOR_INSTRUMENTS:
    case IDC_RADIO_EDITOR_DRUMS: {
        if (code != BN_CLICKED)
            return false;
        const bool instruments = id == IDC_RADIO_EDITOR_INSTRUMENTS;
        // Both buttons are set explicitly so that InstrumentMode agrees with the lists refilled
        // below. SetColumns comes first because it empties them.
        CheckDlgButton(IDC_RADIO_EDITOR_INSTRUMENTS, instruments ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_RADIO_EDITOR_DRUMS, instruments ? BST_UNCHECKED : BST_CHECKED);
        SetColumns(instruments);
        RefreshFiles();
        FillMidiBanks(instruments);
        return true;
    }
    case IDC_EDIT_EDITOR_NAME:
    case IDC_EDIT_EDITOR_PRIORITY:
        // Changes made by SetEdits are skipped here; only what the user types counts as a
        // modification.
        if (code == EN_CHANGE && !settingEdits_)
            modified_ = true;
        return code == EN_CHANGE;
    default:
        return false;
    }
}

bool CCompileBanksPanel::OnNotify(UINT, NMHDR* header, LRESULT& result) {
    if (header->code != NM_CLICK)
        return false;
    result = 0;
    // iItem is -1 when the click falls beside the rows. The size tests below cover rows that have
    // no matching entry.
    const int row = reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem;
    if (row < 0)
        return false;
    const size_t at = static_cast<size_t>(row);
    if (IsFrom(header, IDC_LIST_EDITOR_BANKS) && at < midiBanks_.size()) {
        // Picking a bank refills the program list, which also moves program_ to the first program
        // of that bank.
        midiBank_ = midiBanks_[at];
        FillPrograms(InstrumentMode());
        SetDlgItemText(IDC_STATIC_EDITOR_BANK, Format(Text(IDS_EDITOR_BANK_LABEL).c_str(), midiBank_).c_str());
        return true;
    }
    if (IsFrom(header, IDC_LIST_EDITOR_PROGRAMS) && at < programs_.size()) {
        program_ = programs_[at];
        SetDlgItemText(IDC_STATIC_EDITOR_PROGRAM, Format(Text(IDS_EDITOR_PROGRAM_LABEL).c_str(), program_).c_str());
        return true;
    }
    if (IsFrom(header, IDC_LIST_EDITOR_FILES) && at < fileNames_.size()) {
        SetDlgItemText(IDC_STATIC_EDITOR_FILE, fileNames_[at].c_str());
        return true;
    }
    return false;
}

bool CCompileBanksPanel::WindowProc(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    switch (message) {
    case UM_LOADBANK:
        // wParam points at the sender's string, so the path is copied into opened_; a null pointer
        // becomes an empty path.
        opened_ = wParam ? reinterpret_cast<const char*>(wParam) : "";
        OpenByKind(opened_);
        result = 0;
        return true;
    case UM_CONVERTDONE:
        // The converter waits for this answer: give it before waiting for its thread.
        ReplyMessage(0);
        OnConvertDone(wParam != 0);
        result = 0;
        return true;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        result = 0;
        return true;
    default:
        return false;
    }
}

} // namespace tessaly
