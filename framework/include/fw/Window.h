// A non-owning window wrapper: the Win32 window verbs on one HWND, nothing more.
#pragma once

#include <windows.h>

#include <string>

namespace fw {

class CWindow {
public:
    explicit CWindow(HWND window = nullptr) : hwnd_(window) {}

    HWND GetSafeHwnd() const { return hwnd_; }
    bool IsWindow() const { return hwnd_ && ::IsWindow(hwnd_) != FALSE; }
    CWindow GetParent() const { return CWindow(::GetParent(hwnd_)); }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageA(hwnd_, message, wParam, lParam);
    }
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::PostMessageA(hwnd_, message, wParam, lParam) != FALSE;
    }

    std::string GetWindowText() const;
    bool SetWindowText(const char* text) const { return ::SetWindowTextA(hwnd_, text) != FALSE; }
    bool ShowWindow(int showCommand) const { return ::ShowWindow(hwnd_, showCommand) != FALSE; }
    bool EnableWindow(bool enable) const { return ::EnableWindow(hwnd_, enable) != FALSE; }
    bool IsWindowEnabled() const { return ::IsWindowEnabled(hwnd_) != FALSE; }
    bool IsWindowVisible() const { return ::IsWindowVisible(hwnd_) != FALSE; }
    bool DestroyWindow() const { return ::DestroyWindow(hwnd_) != FALSE; }
    bool GetClientRect(RECT* rect) const { return ::GetClientRect(hwnd_, rect) != FALSE; }
    bool GetWindowRect(RECT* rect) const { return ::GetWindowRect(hwnd_, rect) != FALSE; }
    bool MoveWindow(int x, int y, int width, int height, bool repaint = true) const {
        return ::MoveWindow(hwnd_, x, y, width, height, repaint) != FALSE;
    }
    // Removes, then adds window style bits (GWL_STYLE); returns the style before.
    DWORD ModifyStyle(DWORD remove, DWORD add) const;
    // Sets the large (big) or small caption icon; returns the icon it replaces.
    HICON SetIcon(HICON icon, bool big) const {
        return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL,
                                                   reinterpret_cast<LPARAM>(icon)));
    }

    // Timers arrive as OnTimer(id) in the framework's window classes.
    bool SetTimer(UINT_PTR id, UINT milliseconds) const { return ::SetTimer(hwnd_, id, milliseconds, nullptr) != 0; }
    bool KillTimer(UINT_PTR id) const { return ::KillTimer(hwnd_, id) != FALSE; }

    // Child controls by identifier.
    CWindow GetDlgItem(int id) const { return CWindow(::GetDlgItem(hwnd_, id)); }
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendDlgItemMessageA(hwnd_, id, message, wParam, lParam);
    }
    std::string GetDlgItemText(int id) const { return GetDlgItem(id).GetWindowText(); }
    bool SetDlgItemText(int id, const char* text) const { return ::SetDlgItemTextA(hwnd_, id, text) != FALSE; }
    // The control's text as a number; *ok (optional) tells whether it was one.
    UINT GetDlgItemInt(int id, bool* ok = nullptr, bool isSigned = true) const;
    bool SetDlgItemInt(int id, UINT value, bool isSigned = true) const {
        return ::SetDlgItemInt(hwnd_, id, value, isSigned) != FALSE;
    }
    bool CheckDlgButton(int id, UINT state) const { return ::CheckDlgButton(hwnd_, id, state) != FALSE; }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(hwnd_, id); }

protected:
    HWND hwnd_;
};

} // namespace fw
