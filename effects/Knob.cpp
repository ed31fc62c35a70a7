/*
 * Turns a mouse point or a stored value into one of a knob's positions, then moves the dot and
 * text to match. Attach must run first, as it supplies the control ids and the picture rectangle.
 * Input and Place differ only in how they pick the position; both end in Show. CKnobDrag remembers
 * the pressed knob between messages until Release.
 */
#include "Knob.h"

#include <string>

#include "PanelWindow.h"

namespace ravelo {

void CKnob::Attach(HWND page, int picture, int dot, int text, EKnob kind, int shownFactor) {
    page_ = page;
    pictureId_ = picture;
    dot_ = dot;
    text_ = text;
    kind_ = kind;
    shownFactor_ = shownFactor;
    GetWindowRect(GetDlgItem(page, picture), &picture_);
    // A RECT is mapped as two points, from screen to page coordinates. It is taken once, so moving
    // the picture later needs another Attach.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&picture_), 2);
}

POINT CKnob::Centre() const { return {(picture_.left + picture_.right) / 2, (picture_.top + picture_.bottom) / 2}; }

int CKnob::Input(POINT point) {
    const POINT centre = Centre();
    return Show(NearestToOffset(kind_, point.x - centre.x, point.y - centre.y));
}

int CKnob::Place(int value) { return Show(NearestToValue(kind_, value)); }

int CKnob::Show(const KnobPosition& position) {
    position_ = position.index;
    const HWND dot = GetDlgItem(page_, dot_);
    RECT r;
    GetWindowRect(dot, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    const POINT centre = Centre();
    // The dot is centred on its offset; the picture below it is redrawn where it was.
    RECT old = r;
    MapWindowPoints(nullptr, page_, reinterpret_cast<POINT*>(&old), 2);
    SetWindowPos(dot, HWND_TOP, centre.x + position.dx - width / 2, centre.y + position.dy - height / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE);
    InvalidateRect(page_, &old, TRUE);
    InvalidateRect(GetDlgItem(page_, pictureId_), nullptr, FALSE);
    // The factor affects only the text: value 20 with factor 2 shows 40, yet 20 is returned.
    SetDlgItemTextA(page_, text_, std::to_string(position.value * shownFactor_).c_str());
    return position.value;
}

void CKnob::ShowDot(bool show) const { ShowWindow(GetDlgItem(page_, dot_), show ? SW_SHOWNA : SW_HIDE); }

void CKnob::SetBitmap(HBITMAP bitmap) const {
    SendDlgItemMessageA(page_, pictureId_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
}

int CKnobDrag::Hit(HWND page, const CKnob* knobs, int count, POINT point, bool press,
                   const std::function<bool(int)>& usable) {
    for (int k = 0; k < count; ++k) {
        // Without a press only the knob already dragged can match, so while dragging_ is -1 a
        // plain move yields -1.
        if ((usable && !usable(k)) || !knobs[k].Contains(point) || (!press && dragging_ != k))
            continue;
        if (press) {
            dragging_ = k;
            ClipCursorTo(page, knobs[k].Picture());
        }
        return k;
    }
    return -1;
}

void CKnobDrag::Release() {
    dragging_ = -1;
    FreeCursor();
}

} // namespace ravelo
