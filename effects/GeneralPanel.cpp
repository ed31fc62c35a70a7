#include "GeneralPanel.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>

#include <fw/FileDialog.h>

#include "ConfirmDialog.h"
#include "Messages.h"
#include "Texts.h"
#include "core/EarlierPresets.h"
#include "core/Volumes.h"
#include "ravelo_res.h"

namespace ravelo {

namespace {

// A selection change of the list, looked at once the list has finished changing it.
constexpr UINT UM_CHECKSELECTION = WM_APP + 1;
constexpr size_t kNumberPrefix = 6;  // "%03d : "
constexpr size_t kNewEntryMax = 22;
constexpr int kMKey = 77;

const UINT kPanelNames[kPanelCount] = {IDS_PANEL_PRESETS, IDS_PANEL_SURROUND, IDS_PANEL_EQUALISER, IDS_PANEL_BUS,
                                       IDS_PANEL_EFFECTS};

std::string EntryName(const std::string& entry) {
    return entry.size() > kNumberPrefix ? entry.substr(kNumberPrefix) : std::string();
}

std::string NumberText(int number) {
    char text[16];
    snprintf(text, sizeof(text), "%03d :", number);
    return text;
}

// The folder part of a path, up to and including its last "\" or ":", lower-cased.
std::string LowerFolder(const std::string& path) {
    const size_t end = path.find_last_of("\\:");
    std::string folder = end == std::string::npos ? std::string() : path.substr(0, end + 1);
    std::transform(folder.begin(), folder.end(), folder.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return folder;
}

} // namespace

CGeneralPanel::CGeneralPanel(CConsole& console) : CPropertyPage(IDD_PRESET_MANAGER), console_(console) {}

BOOL CGeneralPanel::OnInitDialog() {
    fw::CMenu menu;
    if (LoadpMenu(&menu, IDR_PRESET_MENU))
        menu_.TakeMenu(menu.Detach());
    menu_.SetRaisedFrame(true);
    menu_.CreateButtons(hwnd_, IDC_STATIC_PRESET_MENU);

    const fw::CListView list = List();
    RECT r;
    list.GetClientRect(&r);
    list.InsertColumn(0, "", r.right - r.left - GetSystemMetrics(SM_CXVSCROLL));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);

    const struct {
        int control;
        const char* bitmap;
    } moves[] = {{IDC_BUTTON_UP, IDB_PRESET_UP},
                 {IDC_BUTTON_DOWN, IDB_PRESET_DOWN},
                 {IDC_BUTTON_UP_QUICK, IDB_PRESET_UP_QUICK},
                 {IDC_BUTTON_DOWN_QUICK, IDB_PRESET_DOWN_QUICK}};
    for (int i = 0; i < 4; ++i) {
        moveImages_[i].Attach(static_cast<HBITMAP>(
            LoadImageA(GetModuleHandleA(nullptr), moves[i].bitmap, IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS)));
        SendDlgItemMessage(moves[i].control, BM_SETIMAGE, IMAGE_BITMAP,
                           reinterpret_cast<LPARAM>(moveImages_[i].Get()));
    }
    const struct {
        int control;
        UINT text;
    } labels[] = {{IDC_GROUP_VOLUMES, IDS_VOLUMES},        {IDC_STATIC_MASTER, IDS_MASTER},
                  {IDC_STATIC_MIDI, IDS_MIDI},             {IDC_STATIC_INPUTS, IDS_INPUTS},
                  {IDC_BUTTON_MORE, IDS_MORE},             {IDC_STATIC_STARTUP_LABEL, IDS_STARTUP_LABEL},
                  {IDC_STATIC_SURR_EQU_ON, IDS_SURR_EQU_ON}, {IDC_CHECK_ON_INPUTS, IDS_INPUTS},
                  {IDC_CHECK_ON_MIDI, IDS_MIDI}};
    for (const auto& label : labels)
        SetDlgItemText(label.control, Text(label.text).c_str());
    for (int slider : {IDC_SLIDER_MASTER, IDC_SLIDER_MIDI, IDC_SLIDER_INPUTS}) {
        SendDlgItemMessage(slider, TBM_SETRANGEMIN, FALSE, 0);
        SendDlgItemMessage(slider, TBM_SETRANGEMAX, TRUE, kLevelMax);
        SendDlgItemMessage(slider, TBM_SETPAGESIZE, 0, 4096);
    }

    BuildList();
    if (console_.Store().Count() < 0)
        LocatePresetsFile();
    const int count = console_.Store().Count();
    current_ = console_.Store().ReadLastUsed();
    if (current_ < 0 || current_ >= count)
        current_ = 0;
    console_.Store().Read(current_);
    console_.Store().ClearModified();
    ShowStartupPreset();
    ShowCurrentEntry();
    console_.SendToMain(UM_APPLYPRESET, 0);
    UpdateStartupMenuText();
    return TRUE;
}

void CGeneralPanel::BuildList() {
    const fw::CListView list = List();
    showing_ = true;
    list.SendMessage(WM_SETREDRAW, FALSE);
    list.DeleteAllItems();
    const std::vector<std::string> names = console_.Store().Names();
    for (size_t i = 0; i < names.size(); ++i)
        list.InsertItem(static_cast<int>(i), PresetEntryText(static_cast<int>(i), names[i]).c_str());
    list.SendMessage(WM_SETREDRAW, TRUE);
    InvalidateRect(list.GetSafeHwnd(), nullptr, TRUE);
    showing_ = false;
}

void CGeneralPanel::LocatePresetsFile() {
    ShowMessage(Text(IDS_LOCATE_PRESETS));
    std::string source;
    bool found = false;
    const std::string candidate = std::string("c:\\") + kPresetsFileName;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(candidate.c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            found = true;
            const std::string path = std::string("c:\\") + data.cFileName;
            if (ShowMessage(TextFormat(IDS_PRESETS_FOUND, path.c_str()), 4) == IDYES) {
                source = path;
                break;
            }
        } while (FindNextFileA(search, &data));
        FindClose(search);
    }
    if (found && source.empty())
        ShowMessage(Text(IDS_NO_MORE_FILES));
    if (source.empty())
        source = FactoryPresetsFilePath(RegistryReader());
    const bool copied = console_.Store().ReplaceWith(source);
    if (!copied || console_.Store().Count() < 0)
        ShowMessage(Text(IDS_CANT_FIND_PRESETS));
    BuildList();
}

bool CGeneralPanel::OnSetActive() {
    console_.SendToMain(UM_ENABLESAVE, 0);
    ShowVolumes();
    return true;
}

void CGeneralPanel::SetSlider(int control, uint32_t position) {
    if (static_cast<uint32_t>(SendDlgItemMessage(control, TBM_GETPOS)) != position)
        SendDlgItemMessage(control, TBM_SETPOS, TRUE, static_cast<LPARAM>(position));
}

void CGeneralPanel::SetSlidersFromMixer() {
    const struct {
        EMixerControl control;
        int slider;
    } pairs[] = {{EMixerControl::Master, IDC_SLIDER_MASTER},
                 {EMixerControl::Line, IDC_SLIDER_INPUTS},
                 {EMixerControl::Midi, IDC_SLIDER_MIDI}};
    for (const auto& pair : pairs) {
        uint32_t level = 0;
        if (console_.Mixer().Read(pair.control, level))
            SetSlider(pair.slider, kLevelMax - level);
    }
}

void CGeneralPanel::WriteVolumes() {
    CMixerLink& mixer = console_.Mixer();
    mixer.Write(EMixerControl::Line, LevelFromVolume(console_.Preset().Value(field::Volume(0))));
    mixer.Write(EMixerControl::Midi, LevelFromVolume(console_.Preset().Value(field::Volume(1))));
    mixer.Write(EMixerControl::Master, kLevelMax - static_cast<uint32_t>(SendDlgItemMessage(IDC_SLIDER_MASTER, TBM_GETPOS)));
}

void CGeneralPanel::ShowVolumes() {
    SetSlider(IDC_SLIDER_MIDI, SliderFromVolume(console_.Preset().Value(field::Volume(1))));
    SetSlider(IDC_SLIDER_INPUTS, SliderFromVolume(console_.Preset().Value(field::Volume(0))));
    CMixerLink& mixer = console_.Mixer();
    mixer.Write(EMixerControl::Line, LevelFromVolume(console_.Preset().Value(field::Volume(0))));
    mixer.Write(EMixerControl::Master, kLevelMax - static_cast<uint32_t>(SendDlgItemMessage(IDC_SLIDER_MASTER, TBM_GETPOS)));
    mixer.Write(EMixerControl::Midi, LevelFromVolume(console_.Preset().Value(field::Volume(1))));
}

void CGeneralPanel::OnMixerChange(uintptr_t mixer, uint32_t control) {
    EMixerControl which;
    if (mixer != console_.Mixer().Handle() || !console_.Mixer().Which(control, which))
        return;
    uint32_t level = 0;
    if (!console_.Mixer().Read(which, level))
        return;
    const int slider = which == EMixerControl::Master ? IDC_SLIDER_MASTER
                       : which == EMixerControl::Line ? IDC_SLIDER_INPUTS
                                                      : IDC_SLIDER_MIDI;
    SetSlider(slider, kLevelMax - level);
}

void CGeneralPanel::OnSlider(HWND slider) {
    const uint32_t position = static_cast<uint32_t>(::SendMessageA(slider, TBM_GETPOS, 0, 0));
    const int id = GetDlgCtrlID(slider);
    CMixerLink& mixer = console_.Mixer();
    if (id == IDC_SLIDER_MASTER) {
        mixer.Write(EMixerControl::Master, kLevelMax - position);
        return;
    }
    if (id != IDC_SLIDER_INPUTS && id != IDC_SLIDER_MIDI)
        return;
    const int source = id == IDC_SLIDER_INPUTS ? 0 : 1;
    console_.Preset().Set(field::Volume(source), VolumeFromSlider(position));
    console_.Preset().Set(field::Pan(source), kPanCentre);
    console_.MarkModified(EPanel::General);
    mixer.Write(source == 0 ? EMixerControl::Line : EMixerControl::Midi,
                LevelFromVolume(console_.Preset().Value(field::Volume(source))));
}

bool CGeneralPanel::OnQueryCancel() {
    console_.Store().WriteLastUsed(current_);
    return AskSaveModified();
}

bool CGeneralPanel::AskSaveModified() {
    std::string panels;
    for (int i = 0; i < kPanelCount; ++i)
        if (console_.Store().IsModified(static_cast<EPanel>(i)))
            panels += "\n -" + Text(kPanelNames[i]);
    if (!panels.empty() && current_ != 0 && ReadYes(RegistryReader(), setting::kAskIfModified)) {
        const std::string name = console_.Preset().Name();
        const int answer = ShowMessage(TextFormat(IDS_PRESET_MODIFIED, name.c_str(), panels.c_str()), 3);
        if (answer == IDCANCEL || answer == IDCLOSE || answer < 0)
            return false;
        if (answer == IDYES)
            Save();
    }
    console_.Store().ClearModified();
    console_.SendToMain(UM_PRESETMODIFIED, 0);
    return true;
}

bool CGeneralPanel::Save() {
    if (override_) {
        override_ = false;
        UpdateEditItems();
    } else if (current_ == 0) {
        ShowMessage(Text(IDS_CANT_REPLACE_DEFAULT));
        return false;
    }
    console_.Preset().SetName(GetDlgItemText(IDC_EDIT_PRESET_NAME));
    const bool written = console_.Store().WriteCurrent(current_);
    console_.Store().WriteLastUsed(current_);
    console_.Store().ClearModified();
    console_.SendToMain(UM_PRESETMODIFIED, 0);
    return written;
}

void CGeneralPanel::RefreshCheckBoxes() {
    CheckDlgButton(IDC_CHECK_ON_INPUTS, console_.Preset().Flag(field::kOnInputs) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CHECK_ON_MIDI, console_.Preset().Flag(field::kOnMidi) ? BST_CHECKED : BST_UNCHECKED);
}

void CGeneralPanel::SelectPreset(int number) {
    current_ = number;
    console_.Store().Read(current_);
    console_.Store().WriteLastUsed(current_);
    console_.Store().ClearModified();
    ShowCurrentEntry();
    console_.SendToMain(UM_APPLYPRESET, 0);
    ShowVolumes();
    UpdateStartupMenuText();
}

void CGeneralPanel::ShowCurrentEntry() {
    const fw::CListView list = List();
    showing_ = true;
    ListView_SetItemState(list.GetSafeHwnd(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (current_ < list.GetItemCount()) {
        ListView_EnsureVisible(list.GetSafeHwnd(), current_, FALSE);
        ListView_SetItemState(list.GetSafeHwnd(), current_, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
    }
    showing_ = false;
    const std::string name = EntryName(list.GetItemText(current_, 0));
    SetDlgItemText(IDC_EDIT_PRESET_NAME, name.c_str());
    const std::string number = NumberText(current_);
    console_.SendToMain(UM_SETPRESETTITLE, reinterpret_cast<WPARAM>(number.c_str()),
                        reinterpret_cast<LPARAM>(name.c_str()));
    UpdateEditItems();
    UpdateMoveButtons();
}

void CGeneralPanel::UpdateEditItems() {
    HMENU edit = GetSubMenu(menu_.GetMenu(), 0);
    const UINT state = current_ == 0 && !override_ ? MF_GRAYED : MF_ENABLED;
    for (UINT command : {ID_PRESET_SAVE, ID_PRESET_INIT, ID_PRESET_DELETE, ID_PRESET_RENAME})
        EnableMenuItem(edit, command, MF_BYCOMMAND | state);
}

std::vector<int> CGeneralPanel::SelectedEntries() const {
    std::vector<int> selected;
    const HWND list = List().GetSafeHwnd();
    for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0; i = ListView_GetNextItem(list, i, LVNI_SELECTED))
        selected.push_back(i);
    return selected;
}

void CGeneralPanel::UpdateMoveButtons() {
    const std::vector<int> selected = SelectedEntries();
    const int count = List().GetItemCount();
    const int first = selected.empty() ? -1 : selected.front();
    const int last = selected.empty() ? -1 : selected.back();
    GetDlgItem(IDC_BUTTON_DOWN).EnableWindow(!selected.empty() && last + 1 < count);
    GetDlgItem(IDC_BUTTON_DOWN_QUICK).EnableWindow(!selected.empty() && last + 5 < count);
    GetDlgItem(IDC_BUTTON_UP).EnableWindow(first > 1);
    GetDlgItem(IDC_BUTTON_UP_QUICK).EnableWindow(first > 5);
}

void CGeneralPanel::CheckSelection() {
    selectionPending_ = false;
    const std::vector<int> selected = SelectedEntries();
    if (selected.size() == 1 && selected.front() != current_) {
        if (AskSaveModified())
            SelectPreset(selected.front());
        else
            ShowCurrentEntry();
    }
    UpdateMoveButtons();
}

void CGeneralPanel::ShowStartupPreset() {
    const SettingReader reader = RegistryReader();
    const CWindow field = GetDlgItem(IDC_STATIC_STARTUP);
    HMENU options = GetSubMenu(menu_.GetMenu(), 1);
    if (ReadYes(reader, setting::kLoadBootPreset)) {
        int boot = ReadNumber(reader, setting::kBootPreset);
        const int count = List().GetItemCount();
        if (boot >= count) {
            ShowMessage(TextFormat(IDS_BOOT_PRESET_GONE, boot));
            boot = 0;
            WriteSetting(setting::kBootPreset, "0");
        }
        const std::string entry = boot >= 0 ? List().GetItemText(boot, 0) : std::string();
        field.SetWindowText(boot >= 0 && !entry.empty()
                                ? (EntryName(entry) + " (" + std::to_string(boot) + ")").c_str()
                                : Text(IDS_NONE).c_str());
        field.EnableWindow(boot >= 0 && !entry.empty());
        CheckMenuItem(options, ID_PRESET_LOAD_AT_STARTUP, MF_BYCOMMAND | MF_CHECKED);
        EnableMenuItem(options, ID_PRESET_STARTUP, MF_BYCOMMAND | MF_ENABLED);
    } else {
        field.SetWindowText(Text(IDS_NONE).c_str());
        field.EnableWindow(false);
        CheckMenuItem(options, ID_PRESET_LOAD_AT_STARTUP, MF_BYCOMMAND | MF_UNCHECKED);
        EnableMenuItem(options, ID_PRESET_STARTUP, MF_BYCOMMAND | MF_GRAYED);
    }
}

void CGeneralPanel::UpdateStartupMenuText() {
    const std::string text = TextFormat(IDS_SET_STARTUP_PRESET, console_.Preset().Name().c_str(), current_);
    ModifyMenuA(GetSubMenu(menu_.GetMenu(), 1), ID_PRESET_STARTUP, MF_BYCOMMAND | MF_STRING, ID_PRESET_STARTUP,
                text.c_str());
}

void CGeneralPanel::OnNew() {
    if (!AskSaveModified())
        return;
    const fw::CListView list = List();
    const int number = list.GetItemCount();
    std::string entry = TextFormat(IDS_NEW_PRESET, number);
    if (entry.size() > kNewEntryMax)
        entry.resize(kNewEntryMax);
    showing_ = true;
    list.InsertItem(number, entry.c_str());
    showing_ = false;
    current_ = number;
    ShowCurrentEntry();
    newEntryEditing_ = true;
    SetFocus(list.GetSafeHwnd());
    if (!ListView_EditLabel(list.GetSafeHwnd(), number)) {
        // No label editor: keep the proposed name.
        newEntryEditing_ = false;
        Save();
    }
}

void CGeneralPanel::OnInit() {
    if (!AskSaveModified())
        return;
    const std::string name = console_.Preset().Name();
    console_.Store().Read(0);
    console_.Preset().SetName(name);
    console_.MarkModified(EPanel::General);
    console_.SendToMain(UM_APPLYPRESET, 0);
}

void CGeneralPanel::OnRenameEnded(const NMLVDISPINFOA* info) {
    const bool newEntry = newEntryEditing_;
    newEntryEditing_ = false;
    std::string text = info->item.pszText ? info->item.pszText : "";
    if (newEntry && text.empty()) {
        // A New entry left unnamed keeps its proposed name: the entry needs its record.
        Save();
        return;
    }
    if (!info->item.pszText || (!newEntry && (current_ == 0 || !AskSaveModified())))
        return;
    if (info->item.iItem == 0) {
        ShowMessage(Text(IDS_CANT_RENAME_DEFAULT));
        return;
    }
    if (text.empty())
        return;
    if (text.size() > kPresetNameMax)
        text.resize(kPresetNameMax);
    List().SetItemText(info->item.iItem, 0, PresetEntryText(info->item.iItem, text).c_str());
    ShowCurrentEntry();
    Save();
    UpdateStartupMenuText();
}

void CGeneralPanel::OnDelete() {
    std::vector<int> selected = SelectedEntries();
    if (selected.empty()) {
        ShowMessage(Text(IDS_SELECT_TO_DELETE));
        return;
    }
    if (selected.front() == 0) {
        MessageBoxA(hwnd_, Text(IDS_CANT_DELETE_DEFAULT).c_str(), "", MB_OK);
        selected.erase(selected.begin());
    }
    const int count = static_cast<int>(selected.size());
    if (count > 0) {
        const int first = selected.front();
        int at = first;  // the file number of the entry being asked about
        bool deleted = false;
        for (int i = 0; i < count; ++i) {
            const int entry = first + i;
            const std::string question =
                TextFormat(IDS_CONFIRM_DELETE, EntryName(List().GetItemText(entry, 0)).c_str(), entry);
            CConfirmDialog confirm(question, count > 1);
            const INT_PTR answer = confirm.DoModal(hwnd_);
            if (answer == IDNO) {
                ++at;
                continue;
            }
            if (answer != IDYES && answer != IDC_BUTTON_YES_ALL)
                break;
            if (console_.Store().DeleteRun(at, 1) && !deleted) {
                deleted = true;
                console_.Store().WriteLastUsed(at - 1);
            }
            if (answer == IDC_BUTTON_YES_ALL) {
                if (i + 1 < count)
                    console_.Store().DeleteRun(at, count - i - 1);
                break;
            }
        }
    }
    BuildList();
    current_ = console_.Store().ReadLastUsed();
    if (current_ < 0 || current_ >= List().GetItemCount())
        current_ = 0;
    console_.Store().Read(current_);
    console_.SendToMain(UM_APPLYPRESET, 0);
    ShowCurrentEntry();
    UpdateStartupMenuText();
}

void CGeneralPanel::OnMove(int step, bool down) {
    const std::vector<int> selected = SelectedEntries();
    if (selected.empty()) {
        ShowMessage(Text(IDS_SELECT_TO_MOVE));
        return;
    }
    const int first = selected.front(), count = static_cast<int>(selected.size());
    // Preset 000 never moves, whatever the buttons allowed.
    if (first < 1 || (!down && first - step < 1) || !console_.Store().MoveBlock(first, count, step, down))
        return;
    BuildList();
    current_ = down ? first + step : first - step;
    console_.Store().Read(current_);
    console_.SendToMain(UM_APPLYPRESET, 0);
    ShowCurrentEntry();
    UpdateStartupMenuText();
}

void CGeneralPanel::ImportFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
        return;
    const EarlierFile file = ParseEarlierFile(bytes.data(), bytes.size());
    if (!file.tagged) {
        ShowMessage(TextFormat(IDS_NOT_EARLIER_PRESETS, path.c_str()), MB_OK | MB_ICONWARNING);
        return;
    }
    EffectsPreset base;
    if (!file.records.empty() && console_.Store().Peek(0, &base)) {
        std::vector<EffectsPreset> converted;
        for (const uint8_t* record : file.records)
            converted.push_back(ConvertEarlierRecord(record, base));
        console_.Store().Append(converted);
    }
    BuildList();
    ShowCurrentEntry();
}

void CGeneralPanel::OnImport() {
    ShowMessage(Text(IDS_IMPORT_INFO));
    fw::CFileDialog dialog(true, "dat", kEarlierFileName, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                           "Preset Files (Qdrl.dat)|Qdrl.dat||", hwnd_);
    const std::string folder = ReadSetting(setting::kZembraPath);
    dialog.SetInitialFolder(folder.c_str());
    if (dialog.DoModal() != IDOK)
        return;
    const HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ImportFile(dialog.GetPathName());
    WriteSetting(setting::kZembraPath, LowerFolder(dialog.GetPathName()));
    SetCursor(cursor);
}

void CGeneralPanel::OnStartup() {
    WriteSetting(setting::kBootPreset, std::to_string(current_));
    WriteSetting(setting::kLoadBootPreset, "Yes");
    ShowStartupPreset();
}

void CGeneralPanel::OnToggleLoadAtStartup() {
    WriteSetting(setting::kLoadBootPreset, ReadYes(RegistryReader(), setting::kLoadBootPreset) ? "No" : "Yes");
    ShowStartupPreset();
}

void CGeneralPanel::OnCheckBox(int control) {
    const PresetField f = control == IDC_CHECK_ON_INPUTS ? field::kOnInputs : field::kOnMidi;
    console_.Preset().Set(f, console_.Preset().Flag(f) ? 0 : 1);
    console_.MarkModified(EPanel::General);
    console_.SendToMain(UM_APPLYPRESET, 0);
}

bool CGeneralPanel::OnCommand(UINT id, UINT code, HWND control) {
    if (control) {
        if (code != BN_CLICKED)
            return false;
        switch (id) {
        case IDC_BUTTON_UP:
            OnMove(1, false);
            return true;
        case IDC_BUTTON_DOWN:
            OnMove(1, true);
            return true;
        case IDC_BUTTON_UP_QUICK:
            OnMove(5, false);
            return true;
        case IDC_BUTTON_DOWN_QUICK:
            OnMove(5, true);
            return true;
        case IDC_CHECK_ON_INPUTS:
        case IDC_CHECK_ON_MIDI:
            OnCheckBox(static_cast<int>(id));
            return true;
        case IDC_BUTTON_MORE:
            ShellExecuteA(hwnd_, nullptr, "sndvol32.exe", nullptr, nullptr, SW_RESTORE);
            return true;
        default:
            return false;
        }
    }
    switch (id) {
    case ID_PRESET_NEW:
        OnNew();
        return true;
    case ID_PRESET_SAVE:
        Save();
        return true;
    case ID_PRESET_INIT:
        OnInit();
        return true;
    case ID_PRESET_DELETE:
        OnDelete();
        return true;
    case ID_PRESET_RENAME:
        if (current_ < List().GetItemCount()) {
            SetFocus(List().GetSafeHwnd());
            ListView_EditLabel(List().GetSafeHwnd(), current_);
        }
        return true;
    case ID_PRESET_IMPORT:
        OnImport();
        return true;
    case ID_PRESET_STARTUP:
        OnStartup();
        return true;
    case ID_PRESET_LOAD_AT_STARTUP:
        OnToggleLoadAtStartup();
        return true;
    case ID_PRESET_ABOUT:
        DisplayAboutBox(kApplicationId, 0);
        return true;
    default:
        return false;
    }
}

bool CGeneralPanel::OnNotify(UINT, NMHDR* header, LRESULT& result) {
    if (!IsFrom(header, IDC_LIST_PRESETS))
        return false;
    switch (header->code) {
    case LVN_ITEMCHANGED: {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
        if (!showing_ && (change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED) &&
            !selectionPending_) {
            selectionPending_ = true;
            PostMessage(UM_CHECKSELECTION);
        }
        return false;
    }
    case LVN_KEYDOWN:
        override_ = reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey == kMKey;
        UpdateEditItems();
        return false;
    case NM_RCLICK: {
        POINT point;
        GetCursorPos(&point);
        TrackPopupMenu(GetSubMenu(menu_.GetMenu(), 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, hwnd_,
                       nullptr);
        return true;
    }
    case NM_DBLCLK: {
        const int item = reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem;
        if (item > 0 && item == current_) {
            SetFocus(List().GetSafeHwnd());
            ListView_EditLabel(List().GetSafeHwnd(), item);
        }
        return true;
    }
    case LVN_BEGINLABELEDIT: {
        const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(header);
        HWND edit = ListView_GetEditControl(List().GetSafeHwnd());
        ::SetWindowTextA(edit, EntryName(List().GetItemText(info->item.iItem, 0)).c_str());
        ::SendMessageA(edit, EM_LIMITTEXT, kPresetNameMax, 0);
        result = FALSE;
        return true;
    }
    case LVN_ENDLABELEDIT:
        OnRenameEnded(reinterpret_cast<const NMLVDISPINFOA*>(header));
        result = FALSE;  // the page has set the entry's text itself
        return true;
    default:
        return false;
    }
}

bool CGeneralPanel::WindowProc(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_VSCROLL:
        if (lParam)
            OnSlider(reinterpret_cast<HWND>(lParam));
        result = 0;
        return true;
    case UM_CHECKSELECTION:
        CheckSelection();
        result = 0;
        return true;
    case WM_RBUTTONDOWN:
        override_ = true;
        UpdateEditItems();
        return false;
    case WM_RBUTTONUP:
        override_ = false;
        UpdateEditItems();
        return false;
    default:
        return false;
    }
}

} // namespace ravelo
