// One knob of the Effects page or the bus dialog on screen: its picture control, the dot
// control that marks the chosen position and the text that shows the value. Input by
// mouse takes the usable position nearest to the mouse; placing from a stored value
// snaps the value to the knob's steps.
#pragma once

#include <windows.h>

#include <functional>

#include "core/Knobs.h"

namespace ravelo {

class CKnob {
public:
    // `shownFactor` multiplies the value in the text (the bus levels are shown doubled).
    void Attach(HWND page, int picture, int dot, int text, EKnob kind, int shownFactor = 1);

    // The picture's rectangle in the page's client coordinates.
    RECT Picture() const { return picture_; }
    bool Contains(POINT point) const { return PtInRect(&picture_, point) != FALSE; }
    POINT Centre() const;
    // Moves the dot to the usable position nearest to `point` (page coordinates) and
    // shows its value; returns the value.
    int Input(POINT point);
    // Moves the dot to the usable position whose value is nearest to `value` and shows it;
    // returns that position's value.
    int Place(int value);
    // The position the dot stands at.
    int Position() const { return position_; }
    void ShowDot(bool show) const;
    // The picture's bitmap (not owned).
    void SetBitmap(HBITMAP bitmap) const;

private:
    int Show(const KnobPosition& position);

    HWND page_ = nullptr;
    int pictureId_ = 0, dot_ = 0, text_ = 0;
    EKnob kind_ = EKnob::Forty;
    int shownFactor_ = 1;
    RECT picture_ = {};
    int position_ = 0;
};

// A knob dragged with the left button: a press on a knob's picture takes that knob and
// holds the cursor to the picture; moves then go to it alone until the button is released.
class CKnobDrag {
public:
    // The knob the press or move at `point` (page coordinates) moves, -1 for none;
    // `usable` leaves out knobs that do not take the mouse now.
    int Hit(HWND page, const CKnob* knobs, int count, POINT point, bool press,
            const std::function<bool(int)>& usable = nullptr);
    void Release();

private:
    int dragging_ = -1;
};

} // namespace ravelo
