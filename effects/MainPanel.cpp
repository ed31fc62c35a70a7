/*
 * Builds the sheet around its four pages and acts as the hub between them, the mixer and the
 * console. Window messages arrive in WindowProc, which stores the title, modified and save states
 * in members and lets ShowStatus copy them to the controls. initialised_ holds back preset sending
 * and most status updates until OnInitDialog has started every page. RunBootUp is a separate path
 * that needs no window and uses only the console's store, mixer and sending.
 */
#include "MainPanel.h"

#include <commctrl.h>
#include <mmsystem.h>

#include <algorithm>

#include <fw/Application.h>

#include "Lumora.h"
#include "Messages.h"
#include "PanelWindow.h"
#include "Texts.h"
#include "core/Volumes.h"
#include "ravelo_res.h"

namespace ravelo {

namespace {

HICON LoadIconSized(UINT id, int size) {
    // LR_SHARED leaves the icon owned by the system, so callers must not destroy the handle.
    return static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, LR_SHARED));
}

// Both tables are indexed by page number, so their order must match the page enum and the pages
// array in the constructor.
const UINT kTabTexts[4] = {IDS_PANEL_PRESETS, IDS_PANEL_EFFECTS, IDS_PANEL_EQUALISER, IDS_PANEL_SURROUND};
const UINT kTabIcons[4] = {IDI_RAVELO, IDI_TAB_EFFECTS, IDI_TAB_EQUALISER, IDI_TAB_SURROUND};
// The docked bus dialog: its gap to the sheet's buttons and its top in the client area.
constexpr int kBusGap = 13;
constexpr int kBusTop = 3;

} // namespace

CMainPanel::CMainPanel(CConsole& console, const std::string& caption)
    : CPropertySheet(caption, nullptr, kGeneralPage),
      console_(console),
      general_(console),
      effects_(console),
      equalizer_(console),
      surround_(console) {
    fw::CPropertyPage* pages[4] = {&general_, &effects_, &equalizer_, &surround_};
    for (int i = 0; i < 4; ++i) {
        pages[i]->SetTitle(Text(kTabTexts[i]));
        pages[i]->SetIcon(LoadIconSized(kTabIcons[i], 16));
        AddPage(pages[i]);
    }
}

void CMainPanel::RunBootUp(int number) {
    console_.Store().Read(number);
    CMixerLink& mixer = console_.Mixer();
    // The volumes come from the preset just read, so Read must come first. A mixer that does not
    // open skips only these writes; the preset is still sent below.
    if (mixer.Open(nullptr)) {
        mixer.Write(EMixerControl::Line, LevelFromVolume(console_.Preset().Value(field::Volume(0))));
        mixer.Write(EMixerControl::Midi, LevelFromVolume(console_.Preset().Value(field::Volume(1))));
    }
    console_.Send(WholePresetControls(console_.Preset(), false));
}

void CMainPanel::DiscoverMixer() {
    if (!console_.Mixer().Open(hwnd_)) {
        ShowMessage(Text(IDS_NO_MIXER));
        return;
    }
    // The sliders take the mixer's levels before WriteVolumes writes the master slider's level
    // back. In the reverse order the master would be set from a slider not yet matched to it.
    general_.SetSlidersFromMixer();
    general_.WriteVolumes();
}

BOOL CMainPanel::OnInitDialog() {
    console_.SetMainWindow(hwnd_);
    if (fw::CApplication::Get())
        fw::CApplication::Get()->SetMainWindow(hwnd_);
    SetIcon(LoadIconSized(IDI_SMALL, 16), false);
    SetIcon(LoadIconSized(IDI_LARGE, 32), true);
    SetWindowText(Text(IDS_APP_TITLE).c_str());
    DiscoverMixer();
    ModifyStyle(0, WS_MINIMIZEBOX | WS_SYSMENU);
    CreateStatusFields();

    tabImages_.Attach(ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 0));
    std::vector<std::string> tabTexts;
    for (int i = 0; i < 4; ++i) {
        if (HICON icon = LoadIconSized(kTabIcons[i], 16))
            ImageList_AddIcon(tabImages_.Get(), icon);
        tabTexts.push_back(Text(kTabTexts[i]));
    }
    GetTabControl().SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(tabImages_.Get()));
    LabelTabs(tabTexts);

    // Each page initialises and sends its part of the preset; the first one stays active.
    for (int page = GetPageCount() - 1; page >= 0; --page)
        SetActivePage(page);
    // Set only after the page loop: until then UM_APPLYPRESET is dropped, and title or modified
    // changes are stored without being shown. The ShowStatus call below catches up on them.
    initialised_ = true;
    GetDlgItem(IDOK).SetWindowText(Text(IDS_SAVE).c_str());
    GetDlgItem(IDCANCEL).SetWindowText(Text(IDS_QUIT).c_str());
    ShowStatus();
    return TRUE;
}

namespace {

// The text's width in the sheet's font.
int TextWidth(HWND window, HFONT font, const std::string& text) {
    SIZE size = {0, 0};
    const fw::CClientDC dc(window);
    const fw::CSelectedObject selected(dc.Get(), font);
    GetTextExtentPoint32A(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

} // namespace

void CMainPanel::CreateStatusFields() {
    RECT window;
    GetWindowRect(&window);
    // The window's outer bottom edge in client coordinates; the fields are placed upwards from it,
    // so the frame's height counts in their offsets.
    POINT bottom = {window.left, window.bottom};
    ScreenToClient(hwnd_, &bottom);
    const HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    const std::string label = Text(IDS_CURRENT_PRESET);
    // The fields' places and sizes, each widened for its text in this font and language.
    const int labelWidth = std::max(76, TextWidth(hwnd_, font, label) + 4);
    // With the minimum widths the fields just follow each other: 5 + 76 + 1 = 82 and 82 + 25 + 3 =
    // 110. A label 100 wide moves the number to 106 and the name to 134.
    const int numberX = std::max(82, 5 + labelWidth + 1);
    const int numberWidth = std::max(25, TextWidth(hwnd_, font, "000 :") + 6);
    const int nameX = std::max(110, numberX + numberWidth + 3);
    const struct {
        int x, y, width;
        DWORD exStyle;
    } fields[3] = {{5, bottom.y - 29, labelWidth, 0},
                   {numberX, bottom.y - 30, numberWidth, WS_EX_STATICEDGE},
                   {nameX, bottom.y - 30, 120, WS_EX_STATICEDGE}};
    for (int i = 0; i < 3; ++i) {
        // Only field 0 gets its text here; the other two stay empty until ShowStatus fills them.
        status_[i] = CreateWindowExA(fields[i].exStyle, "STATIC", i ? "" : label.c_str(),
                                     WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | (i ? SS_CENTERIMAGE : 0),
                                     fields[i].x, fields[i].y, fields[i].width, 18, hwnd_, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
        ::SendMessageA(status_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
}

std::string CMainPanel::StatusText(int field) const {
    // Reads the control itself, whereas NumberField and NameField build from the stored strings. A
    // wrong index or a field not yet created gives an empty string.
    return field >= 0 && field < 3 && status_[field] ? CWindow(status_[field]).GetWindowText() : std::string();
}

std::string CMainPanel::NumberField() const { return numberText_; }

std::string CMainPanel::NameField() const { return nameText_ + (modifiedMark_ ? " (*)" : ""); }

void CMainPanel::ShowStatus() {
    // UM_ENABLESAVE calls this without testing initialised_, so it can run before the fields
    // exist. The state stays in the members for a later call.
    if (!status_[1])
        return;
    ::SetWindowTextA(status_[1], NumberField().c_str());
    ::SetWindowTextA(status_[2], NameField().c_str());
    for (HWND field : status_)
        ::EnableWindow(field, saveEnabled_);
    GetDlgItem(IDOK).EnableWindow(saveEnabled_);
}

void CMainPanel::ShowBusDialog(bool show) {
    // The dialog is created on the first request, even one to hide it, and kept afterwards. A
    // failed creation clears bus_, so the next request tries again.
    if (!bus_) {
        bus_ = std::make_unique<CBusDialog>(console_);
        if (!bus_->Create(hwnd_)) {
            bus_.reset();
            return;
        }
        RECT client, quit;
        GetClientRect(&client);
        GetDlgItem(IDCANCEL).GetWindowRect(&quit);
        MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&quit), 2);
        // Measured while the sheet is still narrow, which puts the dialog just beyond the client
        // area until the sheet widens. With right edges at 400 and 390 it starts at 413.
        const int left = std::max<int>(client.right, quit.right) + kBusGap;
        SetWindowPos(bus_->GetSafeHwnd(), nullptr, left, kBusTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        bus_->ShowWindow(SW_SHOWNA);
        busDocked_ = false;
        bus_->EnableWindow(false);
    }
    // A repeated request must stop here, or the sheet would grow or shrink a second time.
    if (show == busDocked_)
        return;
    RECT bus, window;
    bus_->GetWindowRect(&bus);
    GetWindowRect(&window);
    // Room for the dialog and the same gap on both of its sides.
    const int width = bus.right - bus.left + 2 * kBusGap;
    // A dialog 200 wide adds 200 + 2 * 13 = 226 on showing and takes the same 226 off on hiding,
    // so its width must not change in between.
    SetWindowPos(hwnd_, nullptr, 0, 0, window.right - window.left + (show ? width : -width), window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    busDocked_ = show;
    // Undocked, the dialog stays visible but out of view, so it is disabled to keep it from taking
    // input.
    bus_->EnableWindow(show);
    if (show)
        bus_->Refresh();
}

void CMainPanel::ApplyPreset(int which) {
    // Groups 0 and 5 also set the page's hidden check boxes, before the group is sent.
    if (which == 0 || which == 5)
        general_.RefreshCheckBoxes();
    console_.SendGroup(which);
}

bool CMainPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
    case WM_CREATE:
        // The start page is built before OnInitDialog and already talks to the sheet.
        console_.SetMainWindow(hwnd_);
        return false;
    case UM_APPLYPRESET:
        if (initialised_)
            ApplyPreset(static_cast<int>(wParam));
        return true;
    case UM_SETPRESETTITLE:
        // Both parameters carry text pointers, copied here so that the sender's buffers need not
        // outlive the message. Null clears the text.
        numberText_ = wParam ? reinterpret_cast<const char*>(wParam) : "";
        nameText_ = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (initialised_)
            ShowStatus();
        return true;
    case UM_PRESETMODIFIED:
        // Preset number 0 means there is no current preset, so it never gets the mark.
        modifiedMark_ = wParam == 1 && general_.CurrentNumber() != 0;
        if (initialised_)
            ShowStatus();
        return true;
    case UM_ENABLESAVE:
        saveEnabled_ = wParam == 1;
        ShowStatus();
        return true;
    case UM_ASKSAVEMODIFIED:
        result = general_.AskSaveModified() ? 1 : 0;
        return true;
    case UM_SAVEPRESET:
        general_.Save();
        return true;
    case UM_SETACTIVEPAGE:
        SetActivePage(static_cast<int>(wParam));
        return true;
    case UM_SHOWBUSDIALOG:
        ShowBusDialog(wParam == 1);
        return true;
    case MM_MIXM_CONTROL_CHANGE:
        // Only the active page can follow a mixer change, and each has its own guard: the Preset
        // Manager waits while the mixer link is busy, the Effects page while it is refreshing.
        // Otherwise the notification is dropped.
        if (GetActiveIndex() == kGeneralPage && !console_.Mixer().Busy())
            general_.OnMixerChange(static_cast<uintptr_t>(wParam), static_cast<uint32_t>(lParam));
        else if (GetActiveIndex() == kEffectsPage && !effects_.Refreshing())
            effects_.OnMixerChange(static_cast<uintptr_t>(wParam), static_cast<uint32_t>(lParam));
        return true;
    case WM_HELP:
        DisplayAboutBox(kApplicationId, 0);
        return true;
    case WM_NCLBUTTONDOWN:
        // Minimises on the press itself and returns true; presses on other parts of the frame
        // return false.
        if (wParam == HTMINBUTTON) {
            SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
            return true;
        }
        return false;
    case WM_NCACTIVATE:
        if (wParam)
            FreeCursor();  // a drag the sheet lost the button's release of
        return false;
    default:
        return false;
    }
}

} // namespace ravelo
