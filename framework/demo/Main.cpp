// FrameworkDemo: a property sheet main window with two pages, built with the framework.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>

#include <fw/Application.h>
#include <fw/Handles.h>
#include <fw/ListView.h>
#include <fw/PropertyPage.h>
#include <fw/PropertySheet.h>

#include "demo_res.h"

namespace {

// Loaded without LR_SHARED, so the icon belongs to the caller; each call here hands it to an
// fw::CIcon member.
HICON LoadSmallIcon(int id) {
    return static_cast<HICON>(::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, 16, 16, 0));
}

// A list of bank slots, as the bank manager shows them.
class CListPage : public fw::CPropertyPage {
public:
    CListPage() : CPropertyPage(IDD_DEMO_LIST_PAGE) {}

protected:
    BOOL OnInitDialog() override {
        // The order of the two adds fixes the image indexes used below: 0 for a filled slot, 1 for
        // a free one.
        images_.Attach(::ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2));
        ::ImageList_AddIcon(images_.Get(), listIcon_.Get());
        ::ImageList_AddIcon(images_.Get(), controlsIcon_.Get());
        fw::CListView list(GetDlgItem(IDC_DEMO_LIST));
        list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
        list.SetImageList(images_.Get());
        RECT area = {};
        list.GetClientRect(&area);
        int width = area.right - area.left;
        // The three widths add up to about 10 pixels less than the client area: at 400 they are
        // 190, 95 and 105, or 390.
        list.InsertColumn(0, "Name", width / 2 - 10);
        list.InsertColumn(1, "Priority", width / 4 - 5);
        list.InsertColumn(2, "Size", width / 4 + 5);
        static const struct {
            const char* name;
            int priority;
            double kilobytes;
        } banks[] = {{"gm-default.94b", 0, 4194.3}, {"strings.94b", 10, 812.5}, {"drums.94b", 20, 1024.0}};
        for (int slot = 0; slot < 8; ++slot) {
            char text[64];
            // Only the first three slots have an entry in banks, so the index is valid in this
            // branch alone. InsertItem has to come first, as it creates the row whose other
            // columns are then filled.
            if (slot < 3) {
                std::snprintf(text, sizeof(text), "%s (%d)", banks[slot].name, slot);
                list.InsertItem(slot, text, 0);
                std::snprintf(text, sizeof(text), "%d", banks[slot].priority);
                list.SetItemText(slot, 1, text);
                std::snprintf(text, sizeof(text), "%6.1f Kb", banks[slot].kilobytes);
                list.SetItemText(slot, 2, text);
            } else {
                std::snprintf(text, sizeof(text), "- Free Slot (%d) -", slot);
                list.InsertItem(slot, text, 1);
                list.SetItemText(slot, 1, "--");
                list.SetItemText(slot, 2, "--- ---");
            }
            // The slot number travels with the row, so OnNotify can name the slot without relying
            // on the row's position.
            list.SetItemData(slot, slot);
        }
        list.SelectItem(0);
        return TRUE;
    }

    bool OnNotify(UINT, NMHDR* header, LRESULT& result) override {
        if (!IsFrom(header, IDC_DEMO_LIST) || header->code != NM_DBLCLK)
            return false;
        fw::CListView list(GetDlgItem(IDC_DEMO_LIST));
        // iItem is -1 when the double-click lands outside the items; the notification still counts
        // as handled, but no message is shown.
        int row = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
        if (row >= 0) {
            std::string text = "Slot " + std::to_string(list.GetItemData(row)) + ": " + list.GetItemText(row, 0);
            fw::AppMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
        }
        result = 0;
        return true;
    }

private:
    fw::CIcon listIcon_{LoadSmallIcon(IDI_DEMO_LIST)};
    fw::CIcon controlsIcon_{LoadSmallIcon(IDI_DEMO_CONTROLS)};
    fw::CImageList images_;
};

// A few controls, and a timer that fills a progress bar while the page is shown.
class CControlsPage : public fw::CPropertyPage {
public:
    CControlsPage() : CPropertyPage(IDD_DEMO_CONTROLS_PAGE) {}

protected:
    BOOL OnInitDialog() override {
        SetDlgItemText(IDC_DEMO_NAME, "Concert Hall");
        for (const char* level : {"Off", "Low", "Medium", "High"})
            SendDlgItemMessage(IDC_DEMO_LEVEL, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(level));
        // Index 2 is the third entry, "Medium" as long as the box keeps the order of insertion.
        SendDlgItemMessage(IDC_DEMO_LEVEL, CB_SETCURSEL, 2);
        CheckDlgButton(IDC_DEMO_LOUD, BST_CHECKED);
        SendDlgItemMessage(IDC_DEMO_PROGRESS, PBM_SETRANGE32, 0, 100);
        // This must come last, because the status line is read back from the controls set above.
        ShowSettings();
        return TRUE;
    }
    bool OnSetActive() override {
        // The timer runs only while the page is active. progress_ is not reset, so the bar goes on
        // from where it stopped.
        SetTimer(kProgressTimer, 50);
        return true;
    }
    bool OnKillActive() override {
        KillTimer(kProgressTimer);
        return true;
    }
    void OnTimer(UINT_PTR id) override {
        if (id != kProgressTimer)
            return;
        // Steps through the even values 0 to 100: 98 gives 100, then 102 % 102 wraps to 0. At 50
        // ms a tick, a full round of 51 steps takes roughly 2.5 seconds.
        progress_ = (progress_ + 2) % 102;
        SendDlgItemMessage(IDC_DEMO_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(progress_));
    }
    bool OnCommand(UINT id, UINT code, HWND) override {
        if (id != IDC_DEMO_APPLY || code != BN_CLICKED)
            return false;
        ShowSettings();
        return true;
    }

private:
    static constexpr UINT_PTR kProgressTimer = 1;

    // Builds the status line from the current state of the controls, for instance: Preset "Concert
    // Hall", reverb Medium, loud start-up. Both the first display and the Apply button go through
    // here.
    void ShowSettings() {
        int level = static_cast<int>(SendDlgItemMessage(IDC_DEMO_LEVEL, CB_GETCURSEL));
        // CB_GETLBTEXT takes no buffer size, so this array must hold the longest level plus its
        // null. It starts zeroed so that the level reads as empty when nothing is selected and
        // CB_GETCURSEL gives CB_ERR.
        char levelText[32] = {};
        SendDlgItemMessage(IDC_DEMO_LEVEL, CB_GETLBTEXT, static_cast<WPARAM>(level), reinterpret_cast<LPARAM>(levelText));
        std::string status = "Preset \"" + GetDlgItemText(IDC_DEMO_NAME) + "\", reverb " + levelText +
                             (IsDlgButtonChecked(IDC_DEMO_LOUD) == BST_CHECKED ? ", loud start-up" : ", quiet start-up");
        SetDlgItemText(IDC_DEMO_STATUS, status.c_str());
    }

    int progress_ = 0;
};

// The main window, holding its pages and icons as members. The icons are declared before the
// pages, so they are built first and destroyed after them.
class CDemoSheet : public fw::CPropertySheet {
public:
    CDemoSheet() : CPropertySheet("Framework Demo") {
        banks_.SetTitle("Banks");
        banks_.SetIcon(bankIcon_.Get());
        settings_.SetTitle("Settings");
        settings_.SetIcon(settingsIcon_.Get());
        // The order of adding gives the page numbers: InitInstance relies on Settings being page
        // 1.
        AddPage(&banks_);
        AddPage(&settings_);
    }

protected:
    BOOL OnInitDialog() override {
        // LoadIconA returns a shared icon that needs no release. The small one is the program's
        // own, so appIcon_ keeps it for as long as the sheet object exists.
        SetIcon(::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_DEMO_APP)), true);
        SetIcon(appIcon_.Get(), false);
        ModifyStyle(0, WS_MINIMIZEBOX | WS_SYSMENU);
        // Like the suite's main windows: no Save button, Cancel quits.
        GetDlgItem(IDOK).ShowWindow(SW_HIDE);
        GetDlgItem(IDCANCEL).SetWindowText("&Quit");
        return TRUE;
    }

private:
    fw::CIcon bankIcon_{LoadSmallIcon(IDI_DEMO_LIST)};
    fw::CIcon settingsIcon_{LoadSmallIcon(IDI_DEMO_CONTROLS)};
    fw::CIcon appIcon_{LoadSmallIcon(IDI_DEMO_APP)};
    CListPage banks_;
    CControlsPage settings_;
};

class CDemoApp : public fw::CApplication {
protected:
    // The whole program runs inside DoModal: the sheet is a local, gone when this returns. A
    // negative result reports failure and ends the program.
    bool InitInstance() override {
        CDemoSheet sheet;
        // "/SETTINGS" opens the second page first.
        if (GetCommandLine().find("/SETTINGS") != std::string::npos)
            sheet.SetActivePage(1);
        return sheet.DoModal() >= 0;
    }
};

// Being static, it is constructed before WinMain runs, and so is already the program's application
// object when Run is called.
CDemoApp theApp;

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    return theApp.Run(instance, commandLine, showCommand);
}
