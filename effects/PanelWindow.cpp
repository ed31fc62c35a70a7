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
        SetBkColor(reinterpret_cast<HDC>(wParam), kPanelGrey);
        result = reinterpret_cast<LRESULT>(brush_.Get());
        return true;
    default:
        return false;
    }
}

void ClipCursorTo(HWND window, RECT rect) {
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    ClipCursor(&rect);
}

} // namespace ravelo
