/*
 * Draws a piano keyboard and turns mouse presses into note events sent to the owner window. Press,
 * Drag and Release share held_, pressed_ and clipped_: a press captures the mouse and sounds a
 * note, a drag swaps notes and may scroll, and a release undoes it all. The owner's answer to a
 * note can end the press early. Painting reads only the view and held_, so changes to either are
 * followed by an invalidation. Create must succeed before the other methods have a window to work
 * on.
 */
#include "VirtualPiano.h"

#include <windowsx.h>

#include <algorithm>

#include <fw/Handles.h>

#include "Messages.h"

namespace tessaly {

namespace {

constexpr const char* kPianoClass = "QuadrelVirtualPiano";
constexpr int kPianoId = 1094;
// Must stay above kConfine, or a confined cursor could never reach the scrolling zone. With keys
// 390 pixels wide the cursor ranges from 3 to 386; 3 and 4 scroll left, 386 scrolls right.
constexpr int kEdge = 5;       // pixels from an edge where a drag scrolls
constexpr int kConfine = 3;    // the cursor stays this far inside the keys
constexpr LRESULT kEndsPress = 0x43 | 0x30;

} // namespace

bool CVirtualPiano::Create(HWND owner, int frameId, int scrollId) {
    owner_ = owner;
    scrollBar_ = ::GetDlgItem(owner, scrollId);
    RECT frame;
    const HWND placeholder = ::GetDlgItem(owner, frameId);
    if (!placeholder || !RegisterClass(kPianoClass, nullptr, 0, nullptr))
        return false;
    ::GetWindowRect(placeholder, &frame);
    // The placeholder's rectangle is in screen coordinates, while a child window is placed in its
    // owner's client coordinates.
    MapWindowPoints(nullptr, owner, reinterpret_cast<POINT*>(&frame), 2);
    ::ShowWindow(placeholder, SW_HIDE);
    // The division drops the remainder: a frame 400 wide gives keys of 30 and a window 390 wide,
    // so whole keys fill it.
    view_.keyWidth = (frame.right - frame.left) / kVisibleWhiteKeys;
    view_.height = frame.bottom - frame.top;
    view_.firstWhite = 25;
    if (!CCustomWindow::Create(kPianoClass, "VitualPiano", WS_CHILD | WS_VISIBLE, 0, frame.left, frame.top,
                               view_.keyWidth * kVisibleWhiteKeys, view_.height, owner, kPianoId))
        return false;
    if (scrollBar_) {
        // Bar positions are the first white key plus 4: the starting position 29 stands for white
        // key 25, and the minimum 8 for white key 4. Scroll and OnScroll convert with the same
        // offset.
        SCROLLINFO info = {sizeof(info), SIF_RANGE | SIF_POS, 8, ScrollMaximum(view_.keyWidth), 0, 29, 0};
        SetScrollInfo(scrollBar_, SB_CTL, &info, TRUE);
    }
    return true;
}

void CVirtualPiano::Paint(HDC dc) const {
    RECT client;
    GetClientRect(&client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
    fw::CBrush white(CreateSolidBrush(RGB(250, 250, 250))), black(CreateSolidBrush(RGB(30, 30, 36))),
        held(CreateSolidBrush(RGB(60, 120, 220)));
    // White keys go first, because the shorter black keys overlap them and must be painted on top.
    for (int pass = 0; pass < 2; ++pass) {
        for (int note = 0; note < kKeyboardNotes; ++note) {
            if (IsWhiteNote(note) != (pass == 0))
                continue;
            int left = 0, right = 0;
            view_.KeyEdges(note, left, right);
            if (right < 0 || left > client.right)
                continue;
            // The extra pixel on the left of a white key lets the background show as a dividing
            // line. Black keys take three fifths of the height, 60 of 100 pixels.
            RECT key = {left + (pass == 0 ? 1 : 0), 0, right, pass == 0 ? client.bottom : client.bottom * 3 / 5};
            FillRect(dc, &key, note == held_ ? held.Get() : (pass == 0 ? white : black).Get());
        }
    }
}

bool CVirtualPiano::Play(int note, bool on) {
    MidiEvent event = {MXMIDI_AT_ONCE, static_cast<BYTE>(on ? 0x90 : 0x80), static_cast<BYTE>(note), 127, 0};
    // SendMessage returns only after the owner has handled the event, so passing the address of a
    // local is enough.
    const LRESULT answer = ::SendMessageA(owner_, UM_PLAYEVENT, reinterpret_cast<WPARAM>(&event), on ? 1 : 0);
    return (answer & kEndsPress) == 0;
}

void CVirtualPiano::Press(POINT point) {
    const int note = view_.NoteAt(point.x, point.y);
    if (note < 0)
        return;
    // The state is set before the note is sent, so that Release can undo the whole press if the
    // owner ends it.
    pressed_ = true;
    held_ = note;
    SetCapture(hwnd_);
    RECT keys;
    GetClientRect(&keys);
    keys.left += kConfine;
    keys.right = view_.keyWidth * kVisibleWhiteKeys - kConfine;
    // ClipCursor expects screen coordinates.
    MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&keys), 2);
    // The cursor is the whole desktop's: it is held only while the button really is down.
    clipped_ = GetKeyState(VK_LBUTTON) < 0 && ClipCursor(&keys);
    InvalidateRect(hwnd_, nullptr, FALSE);
    if (!Play(note, true))
        Release();
}

void CVirtualPiano::Drag(POINT point) {
    if (!pressed_)
        return;
    // Scrolling comes before the hit test, so the note is looked up in the view as it now stands.
    const int lastWhole = view_.keyWidth * kVisibleWhiteKeys;
    if (point.x < kEdge && CanScrollLeft(view_.firstWhite))
        Scroll(view_.firstWhite - 1);
    else if (point.x > lastWhole - kEdge && CanScrollRight(view_.firstWhite, view_.keyWidth))
        Scroll(view_.firstWhite + 1);
    // A pointer below the keys is treated as on their bottom row, which keeps the note going.
    const int note = view_.NoteAt(point.x, std::min<int>(point.y, view_.height - 1));
    if (note < 0 || note == held_)
        return;
    const int old = held_;
    held_ = note;
    InvalidateRect(hwnd_, nullptr, FALSE);
    // If the note off ends the press, the new note on is not sent. Release then sends a note off
    // for the new note, as held_ has already moved on.
    if (!Play(old, false) || !Play(note, true))
        Release();
}

void CVirtualPiano::Release() {
    if (!pressed_)
        return;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED and so enters Release again;
    // the nested call finds no press and returns. Otherwise the note off would be sent twice.
    pressed_ = false;
    const int note = held_;
    held_ = -1;
    if (clipped_)
        ClipCursor(nullptr);
    clipped_ = false;
    ReleaseCapture();
    InvalidateRect(hwnd_, nullptr, FALSE);
    // The answer is ignored because the press is already over.
    Play(note, false);
}

void CVirtualPiano::Scroll(int firstWhite) {
    // The value is not checked here: Drag tests the limits beforehand, and OnScroll relies on the
    // position it is given.
    view_.firstWhite = firstWhite;
    if (scrollBar_)
        SetScrollPos(scrollBar_, SB_CTL, firstWhite + 4, TRUE);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void CVirtualPiano::OnScroll(int position) { Scroll(position - 4); }

void CVirtualPiano::MarkNote(int note) {
    // During a press held_ names the note that Release must switch off, so an incoming note may
    // not replace it.
    if (pressed_)
        return;
    held_ = note;
    InvalidateRect(hwnd_, nullptr, FALSE);
}

bool CVirtualPiano::WindowProc(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    // These macros keep the sign, so a captured drag left of or above the window gives negative
    // coordinates.
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        Paint(dc);
        EndPaint(hwnd_, &ps);
        result = 0;
        return true;
    }
    case WM_LBUTTONDOWN:
        Press(point);
        result = 0;
        return true;
    case WM_MOUSEMOVE:
        Drag(point);
        result = 0;
        return true;
    case WM_LBUTTONUP:
    // Also arrives when another window takes the capture, which must end the press just as a
    // button release does.
    case WM_CAPTURECHANGED:
        Release();
        result = 0;
        return true;
    default:
        return false;
    }
}

} // namespace tessaly
