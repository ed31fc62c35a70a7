/*
 * Hosts the downloader, explorer and compiler pages and routes work to them. OnInitDialog marks
 * the window for second starts, then empties the card, loads the command-line file and loads the
 * start-up banks, in that order. UM_LOADBANK and UM_EMPTYMEMORY arriving at the panel are queued
 * by TakeHandOff and carried out by CarryOutHandOffs, at once or from a timer while the panel is
 * busy. The same two messages sent to a page do the actual work, and other messages are forwarded
 * by WindowProc.
 */
#include "MainPanel.h"

#include <commctrl.h>
#include <shellapi.h>

#include <fw/Application.h>

#include "Lumora.h"
#include "Messages.h"
#include "Texts.h"
#include "tessaly_res.h"

namespace tessaly {

namespace {

// How often the panel looks again for requests of other starts that had to wait.
constexpr UINT_PTR kHandOffTimer = 0x4801;
constexpr UINT kHandOffRetryMilliseconds = 200;

HICON LoadIconSized(UINT id, int size) {
    // Shared icons belong to the system and must not be destroyed here.
    return static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, LR_SHARED));
}

} // namespace

CMainPanel::CMainPanel(CDspLibrary& dsp, const std::string& caption)
    : CPropertySheet(caption, nullptr, kDownloaderPage), dsp_(dsp), downloader_(dsp), explorer_(dsp) {
    downloader_.SetTitle(Text(IDS_DOWNLOADER_TITLE));
    explorer_.SetTitle(Text(IDS_EXPLORER_TITLE));
    compiler_.SetTitle(Text(IDS_COMPILER_TITLE));
    // The tab icons and labels set in OnInitDialog follow this same order; change them together.
    AddPage(&downloader_);
    AddPage(&explorer_);
    AddPage(&compiler_);
}

BOOL CMainPanel::OnInitDialog() {
    // Second starts find the panel by this mark from now on; their requests wait until
    // the start-up request is carried out.
    SetPropA(hwnd_, kMainPanelProperty, reinterpret_cast<HANDLE>(1));
    // While this is set, CarryOutHandOffs only sets its timer again, so a request arriving during
    // start-up stays queued.
    startingUp_ = true;
    largeIcon_ = LoadIconSized(IDI_TESSALY_LARGE, 32);
    smallIcon_ = LoadIconSized(IDI_TESSALY_SMALL, 16);
    SetIcon(largeIcon_, true);
    SetIcon(smallIcon_, false);
    ModifyStyle(0, WS_MINIMIZEBOX | WS_SYSMENU);

    tabImages_.Attach(ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 10));
    ImageList_SetBkColor(tabImages_.Get(), CLR_NONE);
    for (UINT icon : {IDI_TAB_DOWNLOADER, IDI_TAB_EXPLORER, IDI_TAB_COMPILER})
        if (HICON loaded = LoadIconSized(icon, 16))
            ImageList_AddIcon(tabImages_.Get(), loaded);
    GetTabControl().SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(tabImages_.Get()));
    LabelTabs({Text(IDS_DOWNLOADER_TITLE), Text(IDS_EXPLORER_TITLE), Text(IDS_COMPILER_TITLE)});

    const CWindow ok = GetDlgItem(IDOK), cancel = GetDlgItem(IDCANCEL);
    ok.SetWindowText("Save");
    ok.ShowWindow(SW_HIDE);
    cancel.SetWindowText(Text(IDS_QUIT).c_str());
    ok.ModifyStyle(0, WS_GROUP);
    cancel.ModifyStyle(0, WS_GROUP);

    // Set before the start-up work below, so that the panel already hears UM_DSPCALL for the card
    // calls it causes.
    dsp_.SetMainWindow(hwnd_);
    if (fw::CApplication::Get())
        fw::CApplication::Get()->SetMainWindow(hwnd_);

    // Emptying first: the other way round would unload the bank of the command line.
    if (emptyMemory_) {
        // Goes straight to the page; sent to the panel, it would be queued behind the start-up
        // work.
        downloader_.SendMessage(UM_EMPTYMEMORY, 0, 0);
        SetActivePage(kDownloaderPage);
    }
    if (!bankFile_.empty())
        RouteBankFile(bankFile_, priority_);
    DragAcceptFiles(downloader_.GetSafeHwnd(), TRUE);
    compiler_.SetDownloader(&downloader_);
    if (bootUp_)
        RunBootUp();
    startingUp_ = false;
    if (bootUp_ && ReadYes(RegistryReader(), setting::kCloseOnceBanksLoaded)) {
        // What other starts handed over meanwhile is carried out before the panel ends.
        CarryOutHandOffs();
        EndDialog(1);
    } else if (!handOffs_.Empty()) {
        // Handled by the message loop once this method has returned, so the waiting requests run
        // with the dialog fully set up.
        SetTimer(kHandOffTimer, 0);
    }
    return TRUE;
}

void CMainPanel::TakeHandOff(SHandOffRequest request) {
    handOffs_.Add(std::move(request));
    // Frees the sending process before the long work starts; it waits 2000 ms at most for an
    // answer. The path was copied out of the shared block before this call.
    if (InSendMessage())
        ReplyMessage(0);
    CarryOutHandOffs();
}

void CMainPanel::OnTimer(UINT_PTR id) {
    if (id == kHandOffTimer)
        CarryOutHandOffs();
}

void CMainPanel::OnDestroy() { RemovePropA(hwnd_, kMainPanelProperty); }

void CMainPanel::CarryOutHandOffs() {
    // A disabled panel usually has a modal dialog open over it. The request stays queued and is
    // tried again after 200 ms.
    if (startingUp_ || !::IsWindowEnabled(hwnd_)) {
        SetTimer(kHandOffTimer, kHandOffRetryMilliseconds);
        return;
    }
    KillTimer(kHandOffTimer);
    // Carrying out a request may run a message loop in which further requests arrive; the inner
    // call returns at once and this one takes them in turn.
    handOffs_.Drain([this](const SHandOffRequest& request) {
        if (request.emptyMemory) {
            downloader_.SendMessage(UM_EMPTYMEMORY, 0, 0);
            SetActivePage(kDownloaderPage);
        } else {
            RouteBankFile(request.path, request.priority);
        }
    });
}

void CMainPanel::RouteBankFile(const std::string& path, int priority) {
    const std::string lower = Lower(path);
    // Qualified because the member of the same name hides the free function. Both flags may be
    // set; the downloader then goes first and the compiler page ends up in front.
    const SRoute route = tessaly::RouteBankFile(lower);
    if (route.downloader) {
        // Sent, not posted: the pointer is into a local string that must live until the page is
        // done.
        downloader_.SendMessage(UM_LOADBANK, reinterpret_cast<WPARAM>(lower.c_str()), priority);
        SetActivePage(kDownloaderPage);
    }
    if (route.compiler) {
        SetActivePage(kCompilerPage);
        compiler_.SendMessage(UM_LOADBANK, reinterpret_cast<WPARAM>(lower.c_str()), priority);
    }
}

void CMainPanel::RunBootUp() {
    const SStartupBanks banks = ReadStartupBanks(RegistryReader());
    // A reserved first slot leaves the card's memory as it is; otherwise it is emptied before the
    // banks are loaded.
    if (banks.name[0] != kStartupReserved)
        downloader_.SendMessage(UM_EMPTYMEMORY, 0, 0);
    SetActivePage(kDownloaderPage);
    // Slots are loaded in ascending order; those marked as none or reserved are skipped.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (banks.name[slot] == kStartupNone || banks.name[slot] == kStartupReserved)
            continue;
        downloader_.SendMessage(UM_LOADBANK, reinterpret_cast<WPARAM>(banks.name[slot].c_str()), banks.priority[slot]);
    }
}

bool CMainPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // Passes the current message to a page. A page without a window is skipped, and the message
    // still counts as handled with result 0.
    const auto forward = [&](fw::CPropertyPage& page, bool post) {
        if (page.IsWindow()) {
            if (post)
                page.PostMessage(message, wParam, lParam);
            else
                page.SendMessage(message, wParam, lParam);
        }
        result = 0;
        return true;
    };
    switch (message) {
    case UM_LOADBANK:  // from another start: the path is in the shared block
        result = 0;
        // Takes the path while the sender still waits for the answer, as it may drop the block
        // afterwards.
        TakeHandOff({false, ReadHandOffBlock(), static_cast<int>(lParam)});
        return true;
    case UM_EMPTYMEMORY:
        result = 0;
        TakeHandOff({true, std::string(), -1});
        return true;
    case UM_HARDRESET:
        return forward(downloader_, false);
    case UM_MEMORYCHANGED:
    case UM_SELECTPATCH:
        // Posted, so the sender does not wait while the explorer page handles it.
        return forward(explorer_, true);
    case UM_DSPCALL:
    case UM_PLAYEVENT:
        // Sent, so the explorer page has finished with it before the panel answers.
        return forward(explorer_, false);
    case WM_HELP:
        DisplayAboutBox(kApplicationId, 0);
        // False leaves the message to its usual handling as well, here and in the cases below.
        return false;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTMINBUTTON)
            SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return false;
    case WM_LBUTTONUP:
        ReleaseCapture();
        return false;
    case WM_NCACTIVATE:
        // Frees the cursor the keyboard holds; another program's clip is not the panel's.
        if (wParam && explorer_.Keyboard().HoldsCursor())
            ClipCursor(nullptr);
        return false;
    case WM_MENUSELECT:
        menuItem_ = LOWORD(wParam);
        return false;
    default:
        return false;
    }
}

} // namespace tessaly
