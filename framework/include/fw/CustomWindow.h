// A plain window of one of the program's own window classes (controls drawn by the
// program, message-only windows, tool windows), or an existing window taken over by
// subclassing (a placeholder control of a dialog template).
#pragma once

#include <windows.h>

#include <fw/MessageWindow.h>

namespace fw {

class CCustomWindow : public CMessageWindow {
public:
    CCustomWindow() = default;
    // A window still there gets its default processing from then on.
    ~CCustomWindow() override;

    // Registers a window class whose procedure is the framework's; a class that is
    // already registered counts as success.
    static bool RegisterClass(const char* className, HINSTANCE module = nullptr, UINT classStyle = CS_DBLCLKS,
                              HBRUSH background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                              HCURSOR cursor = ::LoadCursor(nullptr, IDC_ARROW));

    // Creates the window of a class registered with RegisterClass; false when it was
    // not created (or this object already has a window). parent may be HWND_MESSAGE.
    bool Create(const char* className, const char* title, DWORD style, DWORD exStyle, int x, int y, int width,
                int height, HWND parent = nullptr, UINT id = 0, HINSTANCE module = nullptr);

    // Takes over an existing window: its messages reach the handlers, and its own
    // procedure is the default processing. False when the window is null, this object
    // already has one, or the window is already taken over. Ends at WM_NCDESTROY.
    bool SubclassWindow(HWND window);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    WNDPROC original_ = nullptr;  // the subclassed window's own procedure
};

} // namespace fw
