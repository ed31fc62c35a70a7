// What the console's pages and the bus dialog share in their windows: the grey
// background of the drawn pages and the cursor held to a rectangle while dragging.
#pragma once

#include <windows.h>

#include <functional>

#include <fw/Handles.h>

namespace ravelo {

constexpr COLORREF kPanelGrey = RGB(192, 192, 192);

class CGreyBackground {
public:
    CGreyBackground() { brush_.Attach(CreateSolidBrush(kPanelGrey)); }
    // The background and colour messages of a window with this background; false for others.
    bool Handle(HWND window, UINT message, WPARAM wParam, LRESULT& result) const;

private:
    fw::CBrush brush_;
};

// Holds the cursor to `rect`, given in the window's client coordinates.
void ClipCursorTo(HWND window, RECT rect);
// Frees the cursor when the console holds it; another program's hold stays.
void FreeCursor();

// A drag with the left button: `drag(point, press)` for the press and for each move with
// the button down (client coordinates), `end()` at the release. True when the message was
// one of them (answered with 0).
bool DispatchDrag(UINT message, WPARAM wParam, LPARAM lParam, const std::function<void(POINT, bool)>& drag,
                  const std::function<void()>& end);

} // namespace ravelo
