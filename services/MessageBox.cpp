/*
 * Shows a message box with the calling program's caption and icon and a set of buttons picked by
 * style. CustomAfxMessageBox builds the box and runs it; the base class calls OnInitBox once the
 * controls exist, which fills them in and then has FitText size the window. A click on a button
 * reaches OnCommand, which ends the box with the result stored for that button. The button set
 * chosen in the constructor drives all of these steps, and a button without a text counts as
 * absent.
 */
#include "MessageBox.h"

#include <algorithm>

#include <fw/Handles.h>

#include "Resources.h"
#include "core/Applications.h"
#include "lumora_res.h"

namespace lumora {

namespace {

// Same order as buttons_.buttons: one index picks both the control and its text and result.
constexpr int kButtonIds[3] = {IDC_MESSAGE_BUTTON1, IDC_MESSAGE_BUTTON2, IDC_MESSAGE_BUTTON3};

RECT ChildRect(HWND dialog, HWND child) {
    RECT r;
    ::GetWindowRect(child, &r);
    // A RECT is two points, so one call turns both corners from screen into dialog coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

} // namespace

CMessageBox::CMessageBox(UINT application, std::string text, UINT style)
    : CLibraryDialog(IDD_MESSAGE_BOX), style_(style), text_(std::move(text)), buttons_(ButtonSetForStyle(style)) {
    // An unknown application leaves the caption empty and the icon 0, and the box is still shown.
    if (const Application* app = FindApplication(application)) {
        caption_ = LoadText(LibraryModule(), app->nameText);
        icon_ = app->icon;
    }
}

BOOL CMessageBox::OnInitBox() {
    ::SetWindowTextA(Handle(), caption_.c_str());
    ::SetDlgItemTextA(Handle(), IDC_MESSAGE_TEXT, text_.c_str());
    if (icon_) {
        // LR_SHARED leaves the icon to the system, so nothing here may destroy it.
        auto icon = static_cast<HICON>(LoadImageA(LibraryModule(), MAKEINTRESOURCEA(icon_), IMAGE_ICON, 32, 32, LR_SHARED));
        ::SendDlgItemMessageA(Handle(), IDC_MESSAGE_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
    for (int i = 0; i < 3; ++i) {
        HWND button = Item(kButtonIds[i]);
        ::ShowWindow(button, SW_SHOW);
        const unsigned text = buttons_.buttons[i].text;
        if (text)
            ::SetWindowTextA(button, LoadText(LibraryModule(), text).c_str());
        else
            ::ShowWindow(button, SW_HIDE);
    }
    FitText();
    ::SendMessageA(Handle(), DM_SETDEFID, IDC_MESSAGE_BUTTON1, 0);
    SetForegroundWindow(Handle());
    SetFocus(Item(IDC_MESSAGE_BUTTON1));
    // FALSE keeps the focus just set; TRUE would let the system move it.
    return FALSE;
}

// Grows the box to the text's height and centres the buttons that are shown.
void CMessageBox::FitText() {
    HWND field = Item(IDC_MESSAGE_TEXT);
    RECT area = ChildRect(Handle(), field);
    RECT needed = {0, 0, area.right - area.left, 0};
    {
        const fw::CClientDC dc(field);
        // A fresh DC holds the system font, so the field's own font is selected to measure the
        // lines as they will be drawn.
        const fw::CSelectedObject font(dc.Get(), reinterpret_cast<HGDIOBJ>(::SendMessageA(field, WM_GETFONT, 0, 0)));
        DrawTextA(dc.Get(), text_.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    }
    // The box never shrinks: a text 90 high in a field of 60 grows it by 30, a shorter text by 0.
    const int grow = std::max<int>(0, needed.bottom - (area.bottom - area.top));
    SetWindowPos(field, nullptr, 0, 0, area.right - area.left, area.bottom - area.top + grow,
                 SWP_NOMOVE | SWP_NOZORDER);

    RECT client;
    ::GetClientRect(Handle(), &client);
    const RECT first = ChildRect(Handle(), Item(kButtonIds[0]));
    const RECT second = ChildRect(Handle(), Item(kButtonIds[1]));
    const int width = first.right - first.left;
    const int gap = second.left - first.right;
    int shown = 0;
    for (const BoxButton& b : buttons_.buttons)
        shown += b.text ? 1 : 0;
    // With a client width of 300 and two buttons 75 wide with a gap of 6, the row takes 156 and
    // starts at 72; the second button follows at 153.
    int x = (client.right - (shown * width + (shown - 1) * gap)) / 2;
    for (int i = 0; i < 3; ++i) {
        if (!buttons_.buttons[i].text)
            continue;
        SetWindowPos(Item(kButtonIds[i]), nullptr, x, first.top + grow, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        x += width + gap;
    }
    RECT frame;
    ::GetWindowRect(Handle(), &frame);
    // Moving up by half the growth keeps the box centred where it was.
    SetWindowPos(Handle(), nullptr, frame.left, frame.top - grow / 2, frame.right - frame.left,
                 frame.bottom - frame.top + grow, SWP_NOZORDER);
}

// The close command (IDCANCEL) is left to the base: it ends the box with 2.
bool CMessageBox::OnCommand(UINT id, UINT, HWND) {
    for (int i = 0; i < 3; ++i) {
        if (kButtonIds[i] == static_cast<int>(id) && buttons_.buttons[i].text) {
            EndDialog(buttons_.buttons[i].result);
            return true;
        }
    }
    return false;
}

void CMessageBox::Describe(LUMORA_SHOWN_DIALOG& shown) const {
    shown.style = style_;
    shown.icon = icon_;
}

} // namespace lumora

// Returns the chosen button's result, 2 for the close command, or -1 when the box could not be
// made or an exception was caught.
LUMORA_API int CustomAfxMessageBox(UINT id, fw::CString text, UINT style, UINT) {
    try {
        lumora::CMessageBox box(id, text.str(), style);
        return static_cast<int>(box.DoModal());
    } catch (...) {
        return -1;
    }
}
