/*
 * Reads a window's text, changes its style bits and reads numbers from dialog controls, all
 * through the wrapped handle.
 */
#include <fw/Window.h>

#include <vector>

namespace fw {

std::string CWindow::GetWindowText() const {
    int length = ::GetWindowTextLengthA(hwnd_);
    if (length <= 0)
        return std::string();
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    int copied = ::GetWindowTextA(hwnd_, buffer.data(), static_cast<int>(buffer.size()));
    return std::string(buffer.data(), copied > 0 ? static_cast<size_t>(copied) : 0);
}

// Returns the style from before the change. Bits are removed first and added second, so a bit in
// both masks ends up set.
DWORD CWindow::ModifyStyle(DWORD remove, DWORD add) const {
    DWORD style = static_cast<DWORD>(::GetWindowLongA(hwnd_, GWL_STYLE));
    ::SetWindowLongA(hwnd_, GWL_STYLE, static_cast<LONG>((style & ~remove) | add));
    // Frame changes take effect only after SWP_FRAMECHANGED.
    ::SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return style;
}

// Text that is not a number gives 0, just like a real 0; only ok tells the two apart.
UINT CWindow::GetDlgItemInt(int id, bool* ok, bool isSigned) const {
    BOOL translated = FALSE;
    UINT value = ::GetDlgItemInt(hwnd_, id, &translated, isSigned);
    if (ok)
        *ok = translated != FALSE;
    return value;
}

} // namespace fw
