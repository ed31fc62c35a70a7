/*
 * Sorts window messages into overridable handlers and stops exceptions before they cross back into
 * Win32. Dispatch picks a command, notify, timer, destroy or general handler, and a true return
 * means the message is handled. DialogProcedure adds the dialog side: at WM_INITDIALOG it ties the
 * window to its object through DWLP_USER, sends later messages to that object through
 * DialogMessage, and cuts the tie at WM_NCDESTROY.
 */
#include <fw/MessageWindow.h>

#include "Internal.h"

namespace fw {

bool CMessageWindow::OnCommand(UINT, UINT, HWND) { return false; }
bool CMessageWindow::OnNotify(UINT, NMHDR*, LRESULT&) { return false; }
void CMessageWindow::OnTimer(UINT_PTR) {}
void CMessageWindow::OnDestroy() {}
bool CMessageWindow::WindowProc(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

bool CMessageWindow::IsFrom(const NMHDR* header, int id) const {
    // A control id is unique only within its parent, so the sender's handle is compared too; a
    // control in a nested window may carry the same id.
    return header && header->idFrom == static_cast<UINT_PTR>(id) && header->hwndFrom == ::GetDlgItem(hwnd_, id);
}

bool CMessageWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) noexcept {
    try {
        switch (message) {
        case WM_COMMAND:
            return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            return header && OnNotify(static_cast<UINT>(header->idFrom), header, result);
        }
        case WM_TIMER:
            OnTimer(wParam);
            return true;
        case WM_DESTROY:
            OnDestroy();
            // False lets the default handling of WM_DESTROY run after the handler.
            return false;
        default:
            return WindowProc(message, wParam, lParam, result);
        }
    } catch (...) {
        detail::ReportStoppedException("window procedure");
        result = 0;
        return false;
    }
}

bool CMessageWindow::DialogMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return Dispatch(message, wParam, lParam, result);
}

INT_PTR CMessageWindow::DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        CMessageWindow* created) noexcept {
    if (message == WM_INITDIALOG) {
        if (!created)
            return TRUE;
        // Set before OnInitDialog runs, so that an override can already reach its window and
        // controls.
        created->hwnd_ = window;
        ::SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(created));
        try {
            return created->OnInitDialog();
        } catch (...) {
            detail::ReportStoppedException("dialog initialisation");
            return TRUE;
        }
    }
    // The tags go before the object is looked up, so they are removed even when no object is tied
    // to the window.
    if (message == WM_NCDESTROY)
        detail::UntagTemplate(window);
    // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find a null pointer here and get the
    // default handling.
    auto* self = reinterpret_cast<CMessageWindow*>(::GetWindowLongPtrA(window, DWLP_USER));
    if (!self)
        return FALSE;
    LRESULT result = 0;
    bool handled = false;
    try {
        handled = self->DialogMessage(message, wParam, lParam, result);
    } catch (...) {
        detail::ReportStoppedException("dialog procedure");
        handled = false;
    }
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrA(window, DWLP_USER, 0);
        self->Detach();
        return FALSE;
    }
    return handled ? detail::DialogAnswer(window, message, result) : FALSE;
}

void CMessageWindow::Detach() {
    detail::WindowGone(hwnd_);
    hwnd_ = nullptr;
}

} // namespace fw
