#include "MainPanel.h"

#include <fw/Application.h>

#include "Messages.h"
#include "Texts.h"
#include "ravelo_res.h"

namespace ravelo {

CMainPanel::CMainPanel(CConsole& console, const std::string& caption)
    : CPropertySheet(caption, nullptr, kGeneralPage),
      console_(console),
      general_(console),
      effects_(IDD_EFFECTS),
      equalizer_(IDD_EQUALISER),
      surround_(IDD_SURROUND) {
    general_.SetTitle(Text(IDS_PANEL_PRESETS));
    effects_.SetTitle(Text(IDS_PANEL_EFFECTS));
    equalizer_.SetTitle(Text(IDS_PANEL_EQUALISER));
    surround_.SetTitle(Text(IDS_PANEL_SURROUND));
    AddPage(&general_);
    AddPage(&effects_);
    AddPage(&equalizer_);
    AddPage(&surround_);
}

void CMainPanel::RunBootUp(int number) {
    console_.Store().Read(number);
    console_.Send(WholePresetControls(console_.Preset(), false));
}

BOOL CMainPanel::OnInitDialog() {
    console_.SetMainWindow(hwnd_);
    if (fw::CApplication::Get())
        fw::CApplication::Get()->SetMainWindow(hwnd_);
    const HINSTANCE module = GetModuleHandleA(nullptr);
    SetIcon(static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(IDI_SMALL), IMAGE_ICON, 16, 16, LR_SHARED)), false);
    SetIcon(static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(IDI_LARGE), IMAGE_ICON, 32, 32, LR_SHARED)), true);
    ModifyStyle(0, WS_MINIMIZEBOX | WS_SYSMENU);
    // Each page initialises and sends its part of the preset; the first one stays active.
    for (int page = GetPageCount() - 1; page >= 0; --page)
        SetActivePage(page);
    initialised_ = true;
    GetDlgItem(IDOK).SetWindowText(Text(IDS_SAVE).c_str());
    GetDlgItem(IDCANCEL).SetWindowText(Text(IDS_QUIT).c_str());
    return TRUE;
}

void CMainPanel::ApplyPreset(int which) {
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
        numberText_ = wParam ? reinterpret_cast<const char*>(wParam) : "";
        nameText_ = lParam ? reinterpret_cast<const char*>(lParam) : "";
        return true;
    case UM_PRESETMODIFIED:
        modifiedMark_ = wParam == 1 && general_.CurrentNumber() != 0;
        return true;
    case UM_ENABLESAVE:
        GetDlgItem(IDOK).EnableWindow(wParam == 1);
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
    default:
        return false;
    }
}

} // namespace ravelo
