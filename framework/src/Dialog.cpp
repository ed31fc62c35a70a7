/*
 * Shows a dialog template as a modal or modeless window with one object behind it. Either way the
 * object travels as the creation parameter, and Procedure picks it up at WM_INITDIALOG to record
 * the template and hand it to DialogProcedure. A modeless dialog is also put on the message loop's
 * list for its keyboard handling. OK and Cancel reach OnOK and OnCancel only when Dispatch did not
 * take the command.
 */
#include <fw/Dialog.h>

#include "Internal.h"

namespace fw {

CDialog::CDialog(UINT templateId, HINSTANCE module)
    : templateId_(templateId), module_(module ? module : ::GetModuleHandleA(nullptr)) {}

CDialog::~CDialog() {
    if (!hwnd_)
        return;
    // The pointer in DWLP_USER is cleared before DestroyWindow, whose messages would otherwise
    // arrive when the derived part of the object is already gone.
    HWND window = hwnd_;
    ::SetWindowLongPtrA(window, DWLP_USER, 0);
    Detach();
    ::DestroyWindow(window);
}

INT_PTR CDialog::DoModal(HWND parent) {
    if (hwnd_)
        return -1;
    // Set before the window exists, since a handler may call EndDialog as early as WM_INITDIALOG.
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
    // ::EndDialog would only hide a modeless dialog, not destroy it.
    if (modal_)
        ::EndDialog(hwnd_, result);
    else
        ::DestroyWindow(hwnd_);
}

INT_PTR CALLBACK CDialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* created = message == WM_INITDIALOG ? reinterpret_cast<CDialog*>(lParam) : nullptr;
    if (created)
        detail::TagTemplate(window, created->module_, created->templateId_);
    return DialogProcedure(window, message, wParam, lParam, created);
}

bool CDialog::DialogMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (Dispatch(message, wParam, lParam, result))
        return true;
    if (message != WM_COMMAND || (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL))
        return false;
    if (LOWORD(wParam) == IDOK)
        OnOK();
    else
        OnCancel();
    result = 0;
    return true;
}

} // namespace fw
