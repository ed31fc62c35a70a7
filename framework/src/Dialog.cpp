#include <fw/Dialog.h>

#include "Internal.h"

namespace fw {

CDialog::CDialog(UINT templateId, HINSTANCE module)
    : templateId_(templateId), module_(module ? module : ::GetModuleHandleA(nullptr)) {}

INT_PTR CDialog::DoModal(HWND parent) {
    if (hwnd_)
        return -1;
    modal_ = true;
    return ::DialogBoxParamA(module_, MAKEINTRESOURCEA(templateId_), parent, Procedure,
                             reinterpret_cast<LPARAM>(this));
}

bool CDialog::Create(HWND parent) {
    if (hwnd_)
        return false;
    modal_ = false;
    HWND window = ::CreateDialogParamA(module_, MAKEINTRESOURCEA(templateId_), parent, Procedure,
                                       reinterpret_cast<LPARAM>(this));
    if (!window)
        return false;
    detail::AddModeless(window, detail::ModelessKind::Dialog);
    return true;
}

void CDialog::EndDialog(INT_PTR result) {
    if (!hwnd_)
        return;
    if (modal_)
        ::EndDialog(hwnd_, result);
    else
        ::DestroyWindow(hwnd_);
}

INT_PTR CALLBACK CDialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* self = nullptr;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lParam);
        self->hwnd_ = window;
        ::SetWindowLongPtrA(window, DWLP_USER, lParam);
        BOOL focus = TRUE;
        try {
            focus = self->OnInitDialog();
        } catch (...) {
            detail::ReportStoppedException("dialog initialisation");
        }
        return focus;
    }
    self = reinterpret_cast<CDialog*>(::GetWindowLongPtrA(window, DWLP_USER));
    if (!self)
        return FALSE;
    LRESULT result = 0;
    bool handled = self->Dispatch(message, wParam, lParam, result);
    if (!handled && message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        try {
            if (LOWORD(wParam) == IDOK)
                self->OnOK();
            else
                self->OnCancel();
        } catch (...) {
            detail::ReportStoppedException("dialog command");
        }
        handled = true;
        result = 0;
    }
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrA(window, DWLP_USER, 0);
        self->Detach();
        return FALSE;
    }
    return handled ? detail::DialogAnswer(window, message, result) : FALSE;
}

} // namespace fw
