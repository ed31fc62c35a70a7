/*
 * Paints the grey background, confines the cursor and turns left-button messages into drag calls.
 * One flag is shared by the two cursor functions: it is set when a clip succeeded, and freeing
 * acts only when it is set. Drag handlers therefore clip at the press and free at the release.
 */
#include "PanelWindow.h"

namespace ravelo {

bool CGreyBackground::Handle(HWND window, UINT message, WPARAM wParam, LRESULT& result) const {
    switch (message) {
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush_.Get());
        result = 1;
        return true;
    }
    case WM_CTLCOLORDLG:
        result = reinterpret_cast<LRESULT>(brush_.Get());
        return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // The text background matches the brush, or labels would show a box of another colour.
        SetBkColor(reinterpret_cast<HDC>(wParam), kPanelGrey);
        result = reinterpret_cast<LRESULT>(brush_.Get());
        return true;
    default:
        return false;
    }
}

namespace {

bool g_holding = false;  // the console's windows all run on one thread

} // namespace

void ClipCursorTo(HWND window, RECT rect) {
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    g_holding = ClipCursor(&rect) != FALSE;
}

void FreeCursor() {
    if (g_holding)
        ClipCursor(nullptr);
    g_holding = false;
}

bool DispatchDrag(UINT message, WPARAM wParam, LPARAM lParam, const std::function<void(POINT, bool)>& drag,
                  const std::function<void()>& end) {
    // The casts keep the sign: left of the client area LOWORD may be 65535, which must become -1.
    const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
    case WM_LBUTTONDOWN:
        drag(point, true);
        return true;
    case WM_MOUSEMOVE:
        if (!(wParam & MK_LBUTTON))
            return false;
        drag(point, false);
        return true;
    case WM_LBUTTONUP:
        end();
        return true;
    default:
        return false;
    }
}

} // namespace ravelo
