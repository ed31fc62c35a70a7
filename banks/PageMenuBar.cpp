/*
 * Turns the top-level entries of a menu into a row of child windows and carries a press from the
 * popup to a posted command. The menu itself holds the captions: a button reads its text again at
 * each paint, so SelectItem changes a caption by rewriting the menu text and invalidating the
 * button. The buttons share the bar's open-button pointer, which holds back hover effects while a
 * popup is down and decides whether the chosen command is still wanted. The menu and the button
 * options must be set before CreateButtons, which measures each button once.
 */
#include "PageMenuBar.h"

namespace tessaly {

namespace {

constexpr const char* kButtonClass = "QuadrelPageMenuButton";

std::string MenuText(HMENU menu, int position) {
    // Zeroed first, so a failed read gives an empty string; longer texts are cut to 511
    // characters.
    char text[512] = {};
    GetMenuStringA(menu, position, text, sizeof(text), MF_BYPOSITION);
    return text;
}

SIZE TextSize(HWND window, const std::string& text) {
    SIZE size = {0, 0};
    HDC dc = GetDC(window);
    // A window without a font of its own answers null; the DC then keeps its default system font
    // and the measurement still works.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size;
}

} // namespace

std::string LimitCaption(const std::string& text, int limit) {
    // With limit 8, "Instrument" (10 characters, more than 7) becomes "Instrum...", so a cut
    // caption can be two characters longer than the limit.
    if (limit > 0 && text.size() > static_cast<size_t>(limit - 1))
        return text.substr(0, static_cast<size_t>(limit - 1)) + "...";
    return text;
}

CMenuButton::CMenuButton(CPageMenuBar& bar, int position, bool selector, int limit)
    : bar_(bar), position_(position), selector_(selector), limit_(limit) {}

std::string CMenuButton::Caption() const { return LimitCaption(MenuText(bar_.GetMenu(), position_), limit_); }

void CMenuButton::Measure(HWND page) {
    font_ = reinterpret_cast<HFONT>(::SendMessageA(page, WM_GETFONT, 0, 0));
    // Measured from a fixed letter, not the caption, so buttons on one page come out equally high.
    height_ = TextSize(page, "B").cy + 4;
    int text = TextSize(page, Caption()).cx;
    // A selector is as wide as its widest popup item after cutting, because SelectItem can later
    // show another item without resizing the button.
    if (selector_) {
        HMENU popup = GetSubMenu(bar_.GetMenu(), position_);
        text = 0;
        for (int i = 0; popup && i < GetMenuItemCount(popup); ++i) {
            const int w = TextSize(page, LimitCaption(MenuText(popup, i), limit_)).cx;
            text = w > text ? w : text;
        }
    }
    // Twice the 5 pixel left inset that Paint uses: a 40 pixel text gives a 50 pixel button.
    width_ = text + 10;
}

bool CMenuButton::Create(HWND page, int x, int y, UINT id) {
    // Sets width_ and height_, which the window creation below uses.
    Measure(page);
    if (!RegisterClass(kButtonClass, nullptr, 0) ||
        !CCustomWindow::Create(kButtonClass, "Buttons", WS_CHILD | WS_VISIBLE, 0, x, y, width_, height_, page, id))
        return false;
    return true;
}

void CMenuButton::Paint(HDC dc) const {
    RECT r;
    GetClientRect(&r);
    const bool pressed = state_ == 2;
    FillRect(dc, &r, GetSysColorBrush(pressed ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    if (state_ != 0) {
        HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        // The first pen draws the left and top edges, the second the right and bottom ones;
        // swapping them makes the button look sunk instead of raised.
        HGDIOBJ old = SelectObject(dc, pressed ? dark : light);
        MoveToEx(dc, r.left, r.bottom - 1, nullptr);
        LineTo(dc, r.left, r.top);
        LineTo(dc, r.right - 1, r.top);
        SelectObject(dc, pressed ? light : dark);
        LineTo(dc, r.right - 1, r.bottom - 1);
        LineTo(dc, r.left, r.bottom - 1);
        // The pens must be out of the DC before they are deleted.
        SelectObject(dc, old);
        DeleteObject(light);
        DeleteObject(dark);
    }
    HGDIOBJ oldFont = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(pressed ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
    const std::string caption = Caption();
    RECT text = r;
    // The pressed caption moves one pixel right and down.
    text.left += pressed ? 6 : 5;
    text.top += pressed ? 3 : 2;
    DrawTextA(dc, caption.c_str(), -1, &text, DT_SINGLELINE | (selector_ ? DT_CENTER : DT_LEFT));
    SelectObject(dc, oldFont);
}

void CMenuButton::SetState(int state) {
    if (state_ != state) {
        state_ = state;
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
}

// Hover switches between states 0 and 1 only; a pressed button (2) matches neither branch, so
// mouse movement leaves it alone.
void CMenuButton::OnMouseMove(POINT point) {
    RECT r;
    GetClientRect(&r);
    const bool inside = PtInRect(&r, point) != FALSE;
    if (inside && state_ == 0 && !bar_.OpenButton()) {
        SetState(1);
        // Without the capture no move message would arrive once the cursor has left the window,
        // and the button would stay raised.
        SetCapture(hwnd_);
    } else if (!inside && state_ == 1) {
        SetState(0);
        ReleaseCapture();
    }
}

// Runs the popup from start to end: TrackPopupMenu returns only when the menu has closed, with the
// chosen command or 0.
void CMenuButton::OnPress() {
    ReleaseCapture();
    SetState(2);
    bar_.SetOpenButton(this);
    RECT r;
    GetWindowRect(&r);
    HMENU popup = GetSubMenu(bar_.GetMenu(), position_);
    const UINT command = popup ? TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY,
                                                r.left - 1, r.bottom + 1, 0, bar_.Page(), nullptr)
                               : 0;
    // Messages are dispatched while the popup is down, so the pointer may have been changed
    // meanwhile; in that case the choice is dropped and nothing is posted.
    if (bar_.OpenButton() == this) {
        bar_.SetOpenButton(nullptr);
        // The popup returns a command id but SelectItem needs a position, so the items are
        // searched for it.
        if (selector_ && command && popup) {
            for (int i = 0; i < GetMenuItemCount(popup); ++i)
                if (GetMenuItemID(popup, i) == command)
                    bar_.SelectItem(position_, i);
        }
        ::PostMessageA(bar_.Page(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
    }
    // Back to flat first, as OnMouseMove raises a button only from state 0. The cursor may have
    // moved during the popup, so its present position decides whether the button is raised again.
    SetState(0);
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(hwnd_, &cursor);
    OnMouseMove(cursor);
}

bool CMenuButton::WindowProc(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        Paint(dc);
        EndPaint(hwnd_, &ps);
        result = 0;
        return true;
    }
    case WM_MOUSEMOVE:
        // Under capture the coordinates can be negative, so the words are read as signed: 0xFFFE
        // is -2, not 65534.
        OnMouseMove(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        result = 0;
        return true;
    case WM_LBUTTONDOWN:
        OnPress();
        result = 0;
        return true;
    default:
        return false;
    }
}

// LoadMenuIndirectA builds a separate menu from the resource template, and the caller has to own
// and destroy it.
HMENU LoadMenuInLanguage(HINSTANCE module, UINT id, LANGID language) {
    HRSRC found = FindResourceExA(module, reinterpret_cast<LPCSTR>(RT_MENU), MAKEINTRESOURCEA(id), language);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* menuTemplate = loaded ? LockResource(loaded) : nullptr;
    return menuTemplate ? LoadMenuIndirectA(menuTemplate) : nullptr;
}

void ShowPopupAtCursor(HMENU popup, HWND owner) {
    POINT point;
    if (popup && GetCursorPos(&point))
        TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, owner, nullptr);
}

bool CPageMenuBar::LoadMenu(HINSTANCE module, UINT id, LANGID language) {
    HMENU menu = LoadMenuInLanguage(module, id, language);
    menu_.Attach(menu);
    return menu != nullptr;
}

void CPageMenuBar::TakeMenu(HMENU menu) { menu_.Attach(menu); }

void CPageMenuBar::SetButtonOptions(int position, bool selector, int limit) {
    if (position < 0)
        return;
    // Skipped positions get the defaults: setting position 3 first makes four entries, of which 0
    // to 2 are plain buttons without a limit.
    if (options_.size() <= static_cast<size_t>(position))
        options_.resize(static_cast<size_t>(position) + 1);
    options_[static_cast<size_t>(position)] = {selector, limit};
}

bool CPageMenuBar::CreateButtons(HWND page, int placeholderId) {
    HWND placeholder = GetDlgItem(page, placeholderId);
    // Buttons that already exist refuse a second call, so a page can't get two rows.
    if (!placeholder || !menu_.GetSafeHmenu() || !buttons_.empty())
        return false;
    page_ = page;
    RECT r;
    ::GetWindowRect(placeholder, &r);
    // Child windows are placed in the page's client coordinates, while GetWindowRect gives screen
    // coordinates.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    int x = r.left, height = 0;
    const int count = GetMenuItemCount(menu_.GetSafeHmenu());
    for (int i = 0; i < count; ++i) {
        const SOptions options = static_cast<size_t>(i) < options_.size() ? options_[static_cast<size_t>(i)] : SOptions();
        auto button = std::make_unique<CMenuButton>(*this, i, options.selector, options.limit);
        if (!button->Create(page, x, r.top, static_cast<UINT>(i)))
            return false;
        x += button->Width() + kGap;
        height = button->Height();
        buttons_.push_back(std::move(button));
    }
    // x has run one gap past the last button. Widths 50 and 40 from left edge 10 leave x at 104,
    // and 104 - 2 - 10 = 92 = 50 + 2 + 40.
    const int width = count ? x - kGap - r.left : 0;
    ::MoveWindow(placeholder, r.left, r.top, width, height + 1, TRUE);
    ::SetWindowTextA(placeholder, "");
    return true;
}

CMenuButton* CPageMenuBar::Button(int position) const {
    return position >= 0 && position < ButtonCount() ? buttons_[static_cast<size_t>(position)].get() : nullptr;
}

bool CPageMenuBar::SelectItem(int position, int item) {
    HMENU popup = GetSubMenu(menu_.GetSafeHmenu(), position);
    if (!popup || item < 0 || item >= GetMenuItemCount(popup))
        return false;
    const std::string text = MenuText(popup, item);
    MENUITEMINFOA info = {};
    info.cbSize = sizeof(info);
    // Only the text is replaced; the popup stays attached, and check marks are left to the caller.
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<char*>(text.c_str());
    if (!SetMenuItemInfoA(menu_.GetSafeHmenu(), static_cast<UINT>(position), TRUE, &info))
        return false;
    // Before CreateButtons there is no button to repaint, yet the new text is kept in the menu.
    if (CMenuButton* button = Button(position))
        InvalidateRect(button->GetSafeHwnd(), nullptr, TRUE);
    return true;
}

int CPageMenuBar::CheckedItem(int position) const {
    HMENU popup = GetSubMenu(menu_.GetSafeHmenu(), position);
    for (int i = 0; popup && i < GetMenuItemCount(popup); ++i)
        if (GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED)
            return i;
    return -1;
}

} // namespace tessaly
