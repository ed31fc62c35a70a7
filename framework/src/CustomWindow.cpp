/*
 * Ties a C++ object to a window, either one it creates or an existing one it subclasses. In both
 * cases GWLP_USERDATA holds the object's pointer, and Procedure uses it to pass messages to
 * Dispatch. What Dispatch leaves goes to the subclassed window's former procedure, or else to
 * DefWindowProc. WM_NCDESTROY or the destructor, whichever comes first, undoes the link.
 */
#include <fw/CustomWindow.h>

#include "Internal.h"

namespace fw {

namespace {

HINSTANCE ModuleOrExe(HINSTANCE module) { return module ? module : ::GetModuleHandleA(nullptr); }

} // namespace

// The window is not destroyed here. A subclassed one gets its former procedure back; one of a
// class registered here finds no object any more and falls back to DefWindowProc.
CCustomWindow::~CCustomWindow() {
    if (!hwnd_)
        return;
    ::SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    if (original_)
        ::SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    Detach();
}

bool CCustomWindow::RegisterClass(const char* className, HINSTANCE module, UINT classStyle, HBRUSH background,
                                  HCURSOR cursor) {
    WNDCLASSA windowClass = {};
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = ModuleOrExe(module);
    windowClass.hCursor = cursor;
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = className;
    // An existing class counts as success, so callers may register before each window. The first
    // registration's style, cursor and background stay in force.
    return ::RegisterClassA(&windowClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool CCustomWindow::Create(const char* className, const char* title, DWORD style, DWORD exStyle, int x, int y,
                           int width, int height, HWND parent, UINT id, HINSTANCE module) {
    if (hwnd_)
        return false;
    // A child's menu argument is its control id.
    HMENU menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
    HWND window = ::CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu,
                                    ModuleOrExe(module), this);
    return window != nullptr;
}

bool CCustomWindow::SubclassWindow(HWND window) {
    // A window whose user data is already in use is refused, because the object's pointer needs
    // that slot.
    if (hwnd_ || !window || ::GetWindowLongPtrA(window, GWLP_USERDATA))
        return false;
    hwnd_ = window;
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    original_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Procedure)));
    return true;
}

LRESULT CALLBACK CCustomWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CCustomWindow* self = nullptr;
    // `this` arrives as the creation parameter, so hwnd_ is set before WM_CREATE. Messages that
    // come even earlier find no object and get default handling.
    if (message == WM_NCCREATE) {
        self = static_cast<CCustomWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        if (self) {
            self->hwnd_ = window;
            ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
    } else {
        self = reinterpret_cast<CCustomWindow*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    }
    if (!self)
        return ::DefWindowProcA(window, message, wParam, lParam);
    // Read before Dispatch: a handler that destroys the window runs a nested WM_NCDESTROY, which
    // clears original_ while this message still needs it.
    WNDPROC original = self->original_;
    LRESULT result = 0;
    if (!self->Dispatch(message, wParam, lParam, result))
        result = original ? ::CallWindowProcA(original, window, message, wParam, lParam)
                          : ::DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        if (original)
            ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        self->original_ = nullptr;
        self->Detach();
    }
    return result;
}

} // namespace fw
