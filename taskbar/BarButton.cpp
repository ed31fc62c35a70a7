/*
 * Runs one button of the bar as a small state machine. WindowProc turns mouse, enable and capture
 * messages into states, SetState asks for a repaint when the state changes, and Draw paints from
 * state_, content_ and font_. pressed_ is kept apart from state_ because a held button looks
 * normal while the pointer is outside it. A click is decided on release; it starts the command, if
 * there is one, and then notifies the parent.
 */
#include "BarButton.h"

#include <cstdio>

#include "Launch.h"
#include "Lumora.h"
#include "manager_res.h"

namespace taskbar {

int TextWidth(HDC dc, const std::string& text) {
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
}

bool CBarButton::Register(HINSTANCE module) {
    // No CS_DBLCLKS: a quick second click is a second click, not a double click.
    return RegisterClass(kClassName, module, 0);
}

bool CBarButton::Create(HWND bar, UINT id, const Rect& rect, Content content, HFONT font) {
    content_ = std::move(content);
    font_ = font;
    const bool enabled = content_.enabled && content_.icon.IsValid();
    state_ = enabled ? kNormal : kDisabled;
    // The style must agree with state_ from the start, since Windows sends no WM_ENABLE for a
    // window created disabled.
    const DWORD style = WS_CHILD | WS_VISIBLE | (enabled ? 0 : WS_DISABLED);
    return CCustomWindow::Create(kClassName, content_.label.c_str(), style, 0, rect.left, rect.top, rect.Width(),
                                 rect.Height(), bar, id);
}

void CBarButton::Draw(HDC dc, const RECT& area) const {
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    const int shift = state_ == kPressed ? 1 : 0;
    if (state_ == kHot) {
        RECT edge = area;
        DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
    } else if (state_ == kPressed) {
        RECT edge = area;
        DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    }
    if (content_.icon)
        DrawIconEx(dc, area.left + kIconMarginLeft + shift, area.top + (area.bottom - area.top - kIconSize) / 2 + shift,
                   content_.icon.Get(), kIconSize, kIconSize, 0, nullptr, DI_NORMAL);

    // The font must be selected before FitLabel runs, because TextWidth measures with whatever
    // font dc holds.
    const fw::CSelectedObject font(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    // Both edges move by shift, so the width stays the same and a shortened label doesn't change
    // while pressed.
    RECT text = {area.left + kIconArea + kLabelPadding / 2 + shift, area.top + shift,
                 area.right - kLabelPadding / 2 + shift, area.bottom + shift};
    const std::string label =
        FitLabel(content_.label, text.right - text.left, [dc](const std::string& s) { return TextWidth(dc, s); });
    // DT_NOPREFIX draws "&" as a character, which matches how TextWidth measured it.
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX;
    SetBkMode(dc, TRANSPARENT);
    if (state_ == kDisabled) {
        // Greyed with a light shadow below and to the right.
        RECT shadow = text;
        OffsetRect(&shadow, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        DrawTextA(dc, label.c_str(), -1, &shadow, format);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    } else {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    }
    DrawTextA(dc, label.c_str(), -1, &text, format);
}

void CBarButton::SetState(State state) {
    // Mouse moves ask for the same state again and again; returning here avoids a repaint for
    // each.
    if (state == state_)
        return;
    state_ = state;
    InvalidateRect(hwnd_, nullptr, TRUE);
}

bool CBarButton::PointerInside(LPARAM lParam) const {
    RECT client;
    GetClientRect(&client);
    // The coordinates are signed. With the mouse captured, a pointer 5 pixels left of the button
    // arrives as 0xFFFB, which must become -5 and not 65531.
    const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    return PtInRect(&client, point) != FALSE;
}

void CBarButton::Click() {
    if (content_.launches) {
        const DWORD error = StartCommand(content_.command, content_.arguments);
        if (error != 0) {
            fw::CString text;
            ManagerMessageBox(LoadStringTableMFC(text, IDS_LAUNCH_FAILED, static_cast<int>(error)).str(), MB_OK);
        }
    }
    const UINT id = static_cast<UINT>(GetDlgCtrlID(hwnd_));
    // The bar is told even when the start failed, after the user has closed the error box.
    GetParent().SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd_));
}

bool CBarButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
    case WM_PAINT: {
        const fw::CPaintDC dc(hwnd_);
        RECT client;
        GetClientRect(&client);
        Draw(dc.Get(), client);
        return true;
    }
    case WM_ERASEBKGND:
        result = 1;  // Draw fills the whole button
        return true;
    // Handled before the check for kDisabled below, or a disabled button could never be enabled
    // again. Clearing pressed_ keeps a press begun earlier from ending in a click.
    case WM_ENABLE:
        pressed_ = false;
        SetState(wParam ? kNormal : kDisabled);
        return true;
    }
    // A disabled button takes no mouse input, even posted to it directly.
    if (state_ == kDisabled)
        return false;
    switch (message) {
    case WM_MOUSEMOVE: {
        const bool inside = PointerInside(lParam);
        if (pressed_) {
            // Leaving while held only changes the look; moving back in sinks the button again.
            SetState(inside ? kPressed : kNormal);
        } else if (state_ == kNormal) {
            // A leave request is used up by one WM_MOUSELEAVE, so each change to kHot makes a new
            // one.
            TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, hwnd_, 0};
            TrackMouseEvent(&track);
            SetState(kHot);
        }
        return true;
    }
    case WM_MOUSELEAVE:
        if (!pressed_)
            SetState(kNormal);
        return true;
    case WM_LBUTTONDOWN:
        pressed_ = true;
        // With the capture, the release arrives here even if it happens outside the button.
        SetCapture(hwnd_);
        SetState(kPressed);
        return true;
    case WM_LBUTTONUP: {
        if (!pressed_)
            return true;
        const bool click = state_ == kPressed && PointerInside(lParam);
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler then
        // finds no press to cancel. Click comes last because it can open a message box, and by
        // then the button is released.
        pressed_ = false;
        ReleaseCapture();
        SetState(kNormal);
        if (click)
            Click();
        return true;
    }
    case WM_CAPTURECHANGED:
        // Another window took the capture, so the press ends without a click.
        if (pressed_) {
            pressed_ = false;
            SetState(kNormal);
        }
        return true;
    }
    return false;
}

} // namespace taskbar
