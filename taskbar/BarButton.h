// One button of the bar: an icon and a label, drawn flat, raised under the pointer and
// sunken while pressed; a click starts its program and tells the bar.
#pragma once

#include <windows.h>

#include <fw/CustomWindow.h>
#include <fw/Handles.h>

#include <string>

#include "core/BarGeometry.h"

namespace taskbar {

// The width of a text in the font selected into dc.
int TextWidth(HDC dc, const std::string& text);

class CBarButton : public fw::CCustomWindow {
public:
    enum State { kNormal = 1, kHot = 2, kPressed = 3, kDisabled = 4 };

    static constexpr char kClassName[] = "Buttons";

    struct Content {
        std::string label;
        std::string command;    // started on a click when `launches`
        std::string arguments;
        bool launches = false;
        fw::CIcon icon;         // small icon; none disables the button
        bool enabled = true;
    };

    // Registers the window class once per process; true when it is available.
    static bool Register(HINSTANCE module);

    // Creates the button as a child of the bar with the bar's font.
    bool Create(HWND bar, UINT id, const Rect& rect, Content content, HFONT font);

    State GetState() const { return state_; }
    const std::string& GetLabel() const { return content_.label; }

    // Draws the button in its current state; used by WM_PAINT.
    void Draw(HDC dc, const RECT& area) const;

protected:
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void SetState(State state);
    bool PointerInside(LPARAM lParam) const;
    void Click();

    Content content_;
    HFONT font_ = nullptr;  // the bar's, not owned
    State state_ = kNormal;
    bool pressed_ = false;  // the mouse button went down on this button and is still held
};

} // namespace taskbar
