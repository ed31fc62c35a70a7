/*
 * Shows a menu as a row of buttons on a page: every top-level item becomes a child window that
 * opens the item's popup. The menu and the button options must be set before CreateButtons, which
 * lays out the labels once and fits the placeholder control around them. Labels read their
 * captions from the menu whenever they paint, so SelectItem changes a selector's caption by
 * renaming its top-level item. The strip remembers the button whose popup is open, which keeps the
 * others from lighting up, and the chosen command is posted to the page as WM_COMMAND.
 */
#include <fw/MenuStrip.h>

#include <fw/Handles.h>

namespace fw {

namespace {

constexpr const char* kLabelClass = "QuadrelMenuStripLabel";

// At most 511 characters are read. The zeroed buffer makes a missing item give an empty text.
std::string MenuText(HMENU menu, int position) {
    char text[512] = {};
    GetMenuStringA(menu, position, text, sizeof(text), MF_BYPOSITION);
    return text;
}

SIZE TextSize(HWND window, const std::string& text) {
    SIZE size = {0, 0};
    const CClientDC dc(window);
    // Declared after the DC, so it is destroyed first, while the DC still exists.
    const CSelectedObject font(dc.Get(), reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
    GetTextExtentPoint32A(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

} // namespace

// With a limit of 10, a text of 9 characters stays whole, and one of 10 becomes its first 9 and
// "...", 12 in all. So the result can be longer than `limit`. Zero or a negative limit means none.
std::string LimitCaption(const std::string& text, int limit) {
    if (limit > 0 && text.size() > static_cast<size_t>(limit - 1))
        return text.substr(0, static_cast<size_t>(limit - 1)) + "...";
    return text;
}

CMenuStripLabel::CMenuStripLabel(CMenuStrip& strip, int position, bool selector, int limit)
    : strip_(strip), position_(position), selector_(selector), limit_(limit) {}

std::string CMenuStripLabel::Caption() const { return LimitCaption(MenuText(strip_.GetMenu(), position_), limit_); }

// Sizes the label from the page's font, with room for the 5 and 2 pixel text offsets Paint uses. A
// selector takes the width of its widest popup item instead of its caption, so that a later choice
// fits without a new layout: items of 40, 65 and 52 pixels give 75.
void CMenuStripLabel::Measure(HWND page) {
    font_ = reinterpret_cast<HFONT>(::SendMessageA(page, WM_GETFONT, 0, 0));
    height_ = TextSize(page, "B").cy + 4;
    int text = TextSize(page, Caption()).cx;
    if (selector_) {
        HMENU popup = GetSubMenu(strip_.GetMenu(), position_);
        text = 0;
        for (int i = 0; popup && i < GetMenuItemCount(popup); ++i) {
            const int w = TextSize(page, LimitCaption(MenuText(popup, i), limit_)).cx;
            text = w > text ? w : text;
        }
    }
    width_ = text + 10;
}

bool CMenuStripLabel::Create(HWND page, int x, int y, UINT id) {
    Measure(page);
    // Registering again for each label works because an existing class counts as success. Without
    // CS_DBLCLKS in the class style, a quick second click arrives as an ordinary WM_LBUTTONDOWN.
    // The window title is not what is shown; Paint draws Caption().
    if (!RegisterClass(kLabelClass, nullptr, 0) ||
        !CCustomWindow::Create(kLabelClass, "Buttons", WS_CHILD | WS_VISIBLE, 0, x, y, width_, height_, page, id))
        return false;
    return true;
}

// State 0 is flat, 1 raised under the mouse, 2 pressed with its popup open. Pressed swaps the
// light and dark edges, uses the highlight colours and moves the text one pixel right and down.
void CMenuStripLabel::Paint(HDC dc) const {
    RECT r;
    GetClientRect(&r);
    const bool pressed = state_ == 2;
    FillRect(dc, &r, GetSysColorBrush(pressed ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    if (state_ != 0) {
        const CPen light(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)));
        const CPen dark(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)));
        {
            const CSelectedObject pen(dc, (pressed ? dark : light).Get());
            MoveToEx(dc, r.left, r.bottom - 1, nullptr);
            LineTo(dc, r.left, r.top);
            LineTo(dc, r.right - 1, r.top);
        }
        // The DC's current position survives the change of pen, so these lines go on from the top
        // right corner where the first two ended.
        const CSelectedObject pen(dc, (pressed ? light : dark).Get());
        LineTo(dc, r.right - 1, r.bottom - 1);
        LineTo(dc, r.left, r.bottom - 1);
    }
    const CSelectedObject font(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(pressed ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
    const std::string caption = Caption();
    RECT text = r;
    text.left += pressed ? 6 : 5;
    text.top += pressed ? 3 : 2;
    DrawTextA(dc, caption.c_str(), -1, &text, DT_SINGLELINE | (selector_ ? DT_CENTER : DT_LEFT));
}

void CMenuStripLabel::SetState(int state) {
    // Mouse moves come in great numbers; repainting only on a change avoids flicker.
    if (state_ != state) {
        state_ = state;
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
}

// The label captures the mouse while it is lit, because without capture it would get no move from
// outside and could not tell that the cursor had left. While a popup is open no label lights up.
void CMenuStripLabel::OnMouseMove(POINT point) {
    RECT r;
    GetClientRect(&r);
    const bool inside = PtInRect(&r, point) != FALSE;
    if (inside && state_ == 0 && !strip_.OpenButton()) {
        SetState(1);
        SetCapture(hwnd_);
    } else if (!inside && state_ == 1) {
        SetState(0);
        ReleaseCapture();
    }
}

// Runs the popup to its end: TrackPopupMenu returns only when the menu has closed, and
// TPM_RETURNCMD makes it return the chosen command, or 0 if none. The capture is given up first
// because the menu needs the mouse for itself.
void CMenuStripLabel::OnPress() {
    ReleaseCapture();
    SetState(2);
    strip_.SetOpenButton(this);
    RECT r;
    GetWindowRect(&r);
    HMENU popup = GetSubMenu(strip_.GetMenu(), position_);
    const UINT command = popup ? TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY,
                                                r.left - 1, r.bottom + 1, 0, strip_.Page(), nullptr)
                               : 0;
    // Messages are handled while the popup is open, and one may have changed the open button; then
    // the choice is dropped. Otherwise the command is posted, not sent, so the page handles it
    // after this method has finished. A popup closed without a choice posts command 0.
    if (strip_.OpenButton() == this) {
        strip_.SetOpenButton(nullptr);
        if (selector_ && command && popup) {
            // The menu returned a command id, but SelectItem wants a position, so the popup is
            // searched for it.
            for (int i = 0; i < GetMenuItemCount(popup); ++i)
                if (GetMenuItemID(popup, i) == command)
                    strip_.SelectItem(position_, i);
        }
        ::PostMessageA(strip_.Page(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
    }
    // The menu had the mouse until now, so the label goes back to flat and takes its state from
    // where the cursor really is.
    SetState(0);
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(hwnd_, &cursor);
    OnMouseMove(cursor);
}

bool CMenuStripLabel::WindowProc(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_PAINT: {
        const CPaintDC dc(hwnd_);
        Paint(dc.Get());
        result = 0;
        return true;
    }
    case WM_MOUSEMOVE:
        // The coordinates are signed: under capture the cursor can be left of or above the label,
        // and 0xFFFF must then read as -1, not 65535.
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

// Builds the menu from the resource of the given language, where LoadMenu would go by the thread's
// own. Null when a step fails. The menu belongs to the caller; the resource memory needs no
// release.
HMENU LoadMenuInLanguage(HINSTANCE module, UINT id, LANGID language) {
    HRSRC found = FindResourceExA(module, reinterpret_cast<LPCSTR>(RT_MENU), MAKEINTRESOURCEA(id), language);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* menuTemplate = loaded ? LockResource(loaded) : nullptr;
    return menuTemplate ? LoadMenuIndirectA(menuTemplate) : nullptr;
}

// Without TPM_RETURNCMD the choice reaches `owner` as WM_COMMAND. The popup is not destroyed here.
void ShowPopupAtCursor(HMENU popup, HWND owner) {
    POINT point;
    if (popup && GetCursorPos(&point))
        TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, owner, nullptr);
}

bool CMenuStrip::LoadMenu(HINSTANCE module, UINT id, LANGID language) {
    HMENU menu = LoadMenuInLanguage(module, id, language);
    menu_.Attach(menu);
    return menu != nullptr;
}

void CMenuStrip::TakeMenu(HMENU menu) { menu_.Attach(menu); }

// Positions may come in any order: setting 2 first makes three entries, with 0 and 1 at their
// defaults. CreateButtons copies the options into the labels, so later changes do not reach
// existing ones.
void CMenuStrip::SetButtonOptions(int position, bool selector, int limit) {
    if (position < 0)
        return;
    if (options_.size() <= static_cast<size_t>(position))
        options_.resize(static_cast<size_t>(position) + 1);
    options_[static_cast<size_t>(position)] = {selector, limit};
}

// The placeholder taken over to draw the raised edge around the labels.
class CMenuStrip::CRaisedFrame : public CCustomWindow {
protected:
    bool WindowProc(UINT message, WPARAM, LPARAM, LRESULT& result) override {
        if (message != WM_PAINT)
            return false;
        const CPaintDC paint(hwnd_);
        const HDC dc = paint.Get();
        RECT r;
        GetClientRect(&r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        // Two angles, white at the left and top, grey at the right and bottom. LineTo leaves out
        // its end point, so the grey one aims at left - 1 to paint the pixel at left.
        const struct {
            COLORREF colour;
            POINT from, corner, to;
        } edges[] = {{RGB(255, 255, 255), {r.left, r.bottom - 1}, {r.left, r.top}, {r.right - 1, r.top}},
                     {RGB(0x7F, 0x7F, 0x7F), {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left - 1, r.bottom - 1}}};
        for (const auto& edge : edges) {
            const CPen pen(CreatePen(PS_SOLID, 1, edge.colour));
            const CSelectedObject selected(dc, pen.Get());
            MoveToEx(dc, edge.from.x, edge.from.y, nullptr);
            LineTo(dc, edge.corner.x, edge.corner.y);
            LineTo(dc, edge.to.x, edge.to.y);
        }
        result = 0;
        return true;
    }
};

// Defined here, where CRaisedFrame is complete, because destroying frame_ needs the whole type.
CMenuStrip::CMenuStrip() = default;
CMenuStrip::~CMenuStrip() = default;

HWND CMenuStrip::Frame() const { return placeholder_; }

// Works once per strip: it refuses when labels exist already, and also without a menu or
// placeholder. Each label's control id is its menu position.
bool CMenuStrip::CreateButtons(HWND page, int placeholderId) {
    HWND placeholder = GetDlgItem(page, placeholderId);
    if (!placeholder || !menu_.GetSafeHmenu() || !labels_.empty())
        return false;
    page_ = page;
    placeholder_ = placeholder;
    RECT r;
    ::GetWindowRect(placeholder, &r);
    // Both corners go from screen to page coordinates, in which the child windows are placed.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    const int margin = raised_ ? kFrameMargin : 0;
    int x = r.left + margin, height = 0;
    const int count = GetMenuItemCount(menu_.GetSafeHmenu());
    for (int i = 0; i < count; ++i) {
        const SOptions options = static_cast<size_t>(i) < options_.size() ? options_[static_cast<size_t>(i)] : SOptions();
        auto label = std::make_unique<CMenuStripLabel>(*this, i, options.selector, options.limit);
        if (!label->Create(page, x, r.top + margin, static_cast<UINT>(i)))
            return false;
        x += label->Width() + kGap;
        height = label->Height();
        labels_.push_back(std::move(label));
    }
    // Takes back the gap after the last label and adds the right margin. With left 10, margin 3,
    // gap 2 and labels of 40 and 50, x ends at 107 and the width is 98, that is 3 + 40 + 2 + 50 +
    // 3.
    const int width = count ? x - kGap - r.left + margin : 0;
    // The placeholder lies under the labels: it must not paint over them.
    SetWindowLongPtrA(placeholder, GWL_STYLE, GetWindowLongPtrA(placeholder, GWL_STYLE) | WS_CLIPSIBLINGS);
    ::SetWindowTextA(placeholder, "");
    ::MoveWindow(placeholder, r.left, r.top, width, height + (raised_ ? 2 * margin : 1), TRUE);
    if (raised_) {
        frame_ = std::make_unique<CRaisedFrame>();
        frame_->SubclassWindow(placeholder);
        InvalidateRect(placeholder, nullptr, TRUE);
    }
    return true;
}

// Null for a position without a label, so SelectItem also works before the buttons exist.
CMenuStripLabel* CMenuStrip::Button(int position) const {
    return position >= 0 && position < ButtonCount() ? labels_[static_cast<size_t>(position)].get() : nullptr;
}

// Copies the popup item's text onto the top-level item above it. Only the string is set, so ids
// and the popup stay as they are, and a repaint is enough for the label to show the new caption.
bool CMenuStrip::SelectItem(int position, int item) {
    HMENU popup = GetSubMenu(menu_.GetSafeHmenu(), position);
    if (!popup || item < 0 || item >= GetMenuItemCount(popup))
        return false;
    const std::string text = MenuText(popup, item);
    MENUITEMINFOA info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<char*>(text.c_str());
    if (!SetMenuItemInfoA(menu_.GetSafeHmenu(), static_cast<UINT>(position), TRUE, &info))
        return false;
    if (CMenuStripLabel* button = Button(position))
        InvalidateRect(button->GetSafeHwnd(), nullptr, TRUE);
    return true;
}

// The position of the first checked item; -1 when none is checked or the button has no popup.
int CMenuStrip::CheckedItem(int position) const {
    HMENU popup = GetSubMenu(menu_.GetSafeHmenu(), position);
    for (int i = 0; popup && i < GetMenuItemCount(popup); ++i)
        if (GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED)
            return i;
    return -1;
}

} // namespace fw
