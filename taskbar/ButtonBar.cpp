/*
 * Runs a popup dialog that turns the configured entries into a column of buttons and opens it from
 * an icon in the notification area. Initialisation adds the icon, builds the buttons and parks the
 * window off screen; a right click on the icon then places and shows it, and losing activation
 * parks it again. Layout and placement arithmetic come from core/BarGeometry, the rules for
 * entries from core/MenuEntries. The size found while building stays in width_ and height_,
 * because hiding shrinks the window to nothing and showing has to restore it.
 */
#include "ButtonBar.h"

#include <algorithm>

#include "Launch.h"
#include "Lumora.h"
#include "manager_res.h"

namespace taskbar {

namespace {

HINSTANCE ProgramModule() { return GetModuleHandleA(nullptr); }

fw::CIcon LoadOwnIcon(unsigned resource) {
    return fw::CIcon(static_cast<HICON>(LoadImageA(ProgramModule(), MAKEINTRESOURCEA(resource), IMAGE_ICON, kIconSize,
                                               kIconSize, 0)));
}

// The entry's small icon, else the program's fallback icon.
fw::CIcon LoadButtonIcon(const MenuEntry& entry) {
    const IconChoice choice = ChooseIcon(entry);
    fw::CIcon icon;
    if (choice.ownResource) {
        icon = LoadOwnIcon(choice.resource);
    } else if (!choice.file.empty()) {
        // A bare file name is looked up as the system looks up the program it starts.
        char found[MAX_PATH];
        // When the buffer is too small, SearchPathA returns the size it needs, so a length of
        // sizeof(found) or more counts as not found and the name is used as configured.
        const DWORD length = SearchPathA(nullptr, choice.file.c_str(), nullptr, sizeof(found), found, nullptr);
        const std::string path = length > 0 && length < sizeof(found) ? std::string(found) : choice.file;
        HICON small = nullptr;
        // ExtractIconExA reports an error as UINT_MAX, which also passes the > 0 test, so the
        // handle itself has to be checked too.
        if (ExtractIconExA(path.c_str(), choice.index, nullptr, &small, 1) > 0 && small)
            icon.Attach(small);
    }
    if (!icon)
        icon = LoadOwnIcon(IDI_PROGRAM);
    return icon;
}

TaskbarEdge FindTaskbarEdge() {
    APPBARDATA bar = {};
    bar.cbSize = sizeof(bar);
    // With no taskbar to ask, the bar opens as for one at the bottom: up and to the left of the
    // cursor.
    if (!SHAppBarMessage(ABM_GETTASKBARPOS, &bar))
        return TaskbarEdge::Bottom;
    switch (bar.uEdge) {
    case ABE_LEFT:
        return TaskbarEdge::Left;
    case ABE_TOP:
        return TaskbarEdge::Top;
    case ABE_RIGHT:
        return TaskbarEdge::Right;
    default:
        return TaskbarEdge::Bottom;
    }
}

} // namespace

CButtonBar::CButtonBar(const CRegistrySettings& settings) : fw::CDialog(IDD_BUTTON_BAR), settings_(settings) {}

// Ending the window in this body, before member destruction, keeps the buttons, the strip and this
// class's overrides in place while its last messages arrive.
CButtonBar::~CButtonBar() {
    RemoveNotifyIcon();
    if (IsWindow())
        ::DestroyWindow(hwnd_);
}

// Creates the owner on the first call and reuses it afterwards. Without WS_VISIBLE it stays
// unseen.
bool CButtonBar::MakeOwner() {
    if (!owner_)
        owner_.Attach(CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, ProgramModule(), nullptr));
    return owner_.IsValid();
}

bool CButtonBar::Create() { return MakeOwner() && fw::CDialog::Create(owner_.Get()); }

// The -1 for a missing owner differs from both kClosed and kEmptyList.
INT_PTR CButtonBar::DoModal() { return MakeOwner() ? fw::CDialog::DoModal(owner_.Get()) : -1; }

BOOL CButtonBar::OnInitDialog() {
    // A second instance started to end this one finds the window by this title, so both must take
    // it from the same string.
    SetWindowText(LoadText(IDS_APP_TITLE).c_str());
    AddNotifyIcon();
    if (!BuildButtons()) {
        ManagerMessageBox(LoadText(IDS_EMPTY_BUTTON_LIST), MB_OK);
        Close(kEmptyList);
        return FALSE;
    }
    Hide();
    // FALSE tells the dialog manager not to set the focus itself, as the bar is now parked off
    // screen.
    return FALSE;
}

// Returns false only when no entry makes a button, and does so before any child window exists.
// Later failures are logged or leave a part out, and the bar still opens.
bool CButtonBar::BuildButtons() {
    const std::vector<MenuEntry> entries = ReadMenuEntries(settings_);
    if (CountButtons(entries) == 0)
        return false;
    if (!CBarButton::Register(ProgramModule()))
        OutputDebugStringA("QuadrelManager: the bar button class could not be registered\n");

    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    // One width serves all buttons, so the widest label is measured first, in the font the buttons
    // are given.
    int widest = 0;
    {
        const fw::CClientDC dc(hwnd_);
        const fw::CSelectedObject selected(dc.Get(), font ? font : GetStockObject(DEFAULT_GUI_FONT));
        for (const MenuEntry& entry : entries)
            if (entry.Kind() != EntryKind::Separator)
                widest = std::max(widest, TextWidth(dc.Get(), entry.label));
    }

    strip_.Attach(LoadBitmapA(ProgramModule(), MAKEINTRESOURCEA(IDB_STRIP)));
    BITMAP stripSize = {};
    if (strip_)
        GetObjectA(strip_.Get(), sizeof(stripSize), &stripSize);

    // Without the strip bitmap bmWidth is still 0, and the buttons simply start further left.
    const BarLayout layout = LayOutBar(entries, widest, stripSize.bmWidth);
    for (const BarItem& item : layout.items) {
        // The layout runs from the last entry to the first, so buttons_ is in top-to-bottom order,
        // not in entry order; item.entry leads back to the entry.
        const MenuEntry& entry = entries[item.entry];
        if (item.separator) {
            HWND line = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, item.rect.left,
                                        item.rect.top, item.rect.Width(), item.rect.Height(), hwnd_, nullptr,
                                        ProgramModule(), nullptr);
            separators_.emplace_back(line);
            continue;
        }
        CBarButton::Content content;
        content.label = entry.label;
        content.command = entry.command;
        content.arguments = entry.arguments;
        content.launches = LaunchesProgram(entry);
        content.icon = LoadButtonIcon(entry);
        // The probe runs once, while the bar is built, and ShowAt does not repeat it. An entry
        // without an application ID is enabled unasked.
        content.enabled = !(entry.applicationId && IsConfigurationRefusal(ProbeApplication(*entry.applicationId)));
        auto button = std::make_unique<CBarButton>();
        // A button that fails is dropped but keeps its place in the layout. The message reads
        // entry.label because content has been moved from by then.
        if (button->Create(hwnd_, CommandId(entry), item.rect, std::move(content), font))
            buttons_.push_back(std::move(button));
        else
            OutputDebugStringA(("QuadrelManager: no button for " + entry.label + "\n").c_str());
    }
    width_ = layout.windowWidth;
    height_ = layout.windowHeight;
    GetDlgItem(IDC_STATIC_STRIP).MoveWindow(layout.strip.left, layout.strip.top, layout.strip.Width(),
                                            layout.strip.Height());
    return true;
}

void CButtonBar::ShowAtCursor() {
    POINT cursor = {};
    GetCursorPos(&cursor);
    ShowAt(cursor);
}

// Example for a taskbar at the bottom, a 150 x 100 bar and the point (1000, 760): PlaceBar gives
// (855, 665). If the work area ends at y = 740, the bar's bottom at 765 is too low and KeepInside
// moves the corner to (855, 640).
void CButtonBar::ShowAt(POINT point) {
    Point corner = PlaceBar({point.x, point.y}, FindTaskbarEdge(), width_, height_);
    RECT work = {};
    if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
        corner = KeepInside(corner, width_, height_, {work.left, work.top, work.right, work.bottom});
    SetWindowPos(hwnd_, HWND_TOPMOST, corner.x, corner.y, width_, height_, SWP_SHOWWINDOW);
    // The bar must become active here, since it hides on WM_ACTIVATE with WA_INACTIVE; a bar that
    // was never active would stay open when the user clicks elsewhere.
    SetForegroundWindow(hwnd_);
}

void CButtonBar::Hide() {
    SetWindowPos(hwnd_, nullptr, kHiddenPosition, kHiddenPosition, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CButtonBar::OnCommand(UINT id, UINT, HWND control) {
    switch (id) {
    case kCommandExit:
        // For a real button this parameter is its window handle. A second instance puts
        // kExitRequestParam in its place, which closes the bar without asking.
        if (reinterpret_cast<LPARAM>(control) == static_cast<LPARAM>(kExitRequestParam)) {
            Close(kClosed);
            return true;
        }
        // The bar is topmost and could cover the question, so it goes first.
        Hide();
        if (ManagerMessageBox(LoadText(IDS_EXIT_WARNING) + LoadText(IDS_EXIT_TIP), MB_YESNO) == IDYES)
            Close(kClosed);
        return true;
    case kCommandAbout:
        Hide();
        DisplayAboutBox(kApplicationId, 0);
        return true;
    default:
        // The sub menu, every entry, and the dialog's own OK and Cancel (Escape and the
        // system's close command): only "Exit" ends the program.
        Hide();
        return true;
    }
}

bool CButtonBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case UM_NOTIFYICON:  // shares its value with DM_SETDEFID, which the bar has no use for
        OnNotifyIcon(static_cast<UINT>(lParam));
        result = 0;
        return true;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            Hide();
        return false;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (wParam != IDC_STATIC_STRIP || !item || item->hwndItem != GetDlgItem(IDC_STATIC_STRIP).GetSafeHwnd())
            return false;
        DrawStrip(item->hDC, item->rcItem);
        result = TRUE;
        return true;
    }
    }
    return false;
}

void CButtonBar::OnDestroy() {
    RemoveNotifyIcon();
}

void CButtonBar::OnNotifyIcon(UINT mouseMessage) {
    if (mouseMessage == WM_LBUTTONDBLCLK) {
        // The default text doubles as the mark for an absent value, so one comparison decides
        // whether there is a group to open.
        const std::string group = settings_.General("Program Group", kNoProgramGroup);
        if (group != kNoProgramGroup)
            ShellExecuteA(hwnd_, "open", group.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    } else if (mouseMessage == WM_RBUTTONUP) {
        ShowAtCursor();
    }
}

void CButtonBar::AddNotifyIcon() {
    notifyIcon_ = LoadOwnIcon(IDI_MANAGER);
    NOTIFYICONDATAA data = {};
    data.cbSize = sizeof(data);
    data.hWnd = hwnd_;
    data.uID = kNotifyIconId;
    data.uFlags = NIF_ICON | NIF_MESSAGE;
    data.uCallbackMessage = UM_NOTIFYICON;
    data.hIcon = notifyIcon_.Get();
    // Without a notification area (a headless desktop) the bar still runs.
    iconAdded_ = Shell_NotifyIconA(NIM_ADD, &data) != FALSE;
    if (!iconAdded_) {
        OutputDebugStringA("QuadrelManager: the notification icon could not be added\n");
        return;
    }
    // The tip follows in a second call; with NIF_TIP alone the icon and callback set above stay as
    // they are. A title too long for szTip is cut.
    data.uFlags = NIF_TIP;
    lstrcpynA(data.szTip, LoadText(IDS_APP_TITLE).c_str(), sizeof(data.szTip));
    Shell_NotifyIconA(NIM_MODIFY, &data);
}

// Reached from Close, OnDestroy and the destructor; iconAdded_ turns the repeats into no-ops. The
// shell finds the icon by window and ID, so both must match AddNotifyIcon.
void CButtonBar::RemoveNotifyIcon() {
    if (!iconAdded_)
        return;
    NOTIFYICONDATAA data = {};
    data.cbSize = sizeof(data);
    data.hWnd = hwnd_;
    data.uID = kNotifyIconId;
    Shell_NotifyIconA(NIM_DELETE, &data);
    iconAdded_ = false;
}

void CButtonBar::Close(INT_PTR result) {
    RemoveNotifyIcon();
    EndDialog(result);
}

void CButtonBar::DrawStrip(HDC dc, const RECT& area) const {
    BITMAP size = {};
    if (!strip_ || !GetObjectA(strip_.Get(), sizeof(size), &size))
        return;
    const fw::CMemoryDC source(CreateCompatibleDC(dc));
    // Declared after source, so it is destroyed first, while the memory DC still exists.
    const fw::CSelectedObject selected(source.Get(), strip_.Get());
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, source.Get(), 0, 0,
               size.bmWidth, size.bmHeight, SRCCOPY);
}

} // namespace taskbar
