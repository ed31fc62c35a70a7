/*
 * Describes a dialog template as a page of a property sheet and turns the sheet's notifications
 * into yes-or-no handlers. Describe puts the page object into the description's lParam; Procedure
 * takes it out again at WM_INITDIALOG, tags the window with its template and goes on to
 * DialogProcedure. Messages then reach DialogMessage, which tries the sheet's notifications first
 * and leaves the rest to Dispatch.
 */
#include <fw/PropertyPage.h>

#include <fw/PropertySheet.h>

#include "Internal.h"

namespace fw {

CPropertyPage::CPropertyPage(UINT templateId, HINSTANCE module)
    : templateId_(templateId), module_(module ? module : ::GetModuleHandleA(nullptr)) {}

// A page that dies before its window clears DWLP_USER, so later messages find no object instead of
// a dangling pointer.
CPropertyPage::~CPropertyPage() {
    if (!hwnd_)
        return;
    ::SetWindowLongPtrA(hwnd_, DWLP_USER, 0);
    Detach();
}

PROPSHEETPAGEA CPropertyPage::Describe() {
    PROPSHEETPAGEA page = {};
    page.dwSize = sizeof(page);
    page.dwFlags = PSP_DEFAULT;
    page.hInstance = module_;
    page.pszTemplate = MAKEINTRESOURCEA(templateId_);
    page.pfnDlgProc = Procedure;
    page.lParam = reinterpret_cast<LPARAM>(this);
    if (!title_.empty()) {
        page.dwFlags |= PSP_USETITLE;
        // Points into title_ itself, so the title must not change until the description has been
        // used.
        page.pszTitle = title_.c_str();
    }
    if (icon_) {
        page.dwFlags |= PSP_USEHICON;
        page.hIcon = icon_;
    }
    return page;
}

bool CPropertyPage::HasTemplate() const {
    return ::FindResourceA(module_, MAKEINTRESOURCEA(templateId_), RT_DIALOG) != nullptr;
}

bool CPropertyPage::OnSheetNotify(const NMHDR* header, LRESULT& result) {
    // Sheet notifications come from the sheet itself, which is the page's parent.
    if (!header || header->hwndFrom != ::GetParent(hwnd_))
        return false;
    switch (header->code) {
    case PSN_SETACTIVE:
        // 0 accepts the activation; -1 makes the sheet move on to another page.
        result = OnSetActive() ? 0 : -1;
        return true;
    case PSN_KILLACTIVE:
        result = OnKillActive() ? FALSE : TRUE;
        return true;
    case PSN_APPLY:
        result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        return true;
    case PSN_QUERYCANCEL:
        // An ending sheet does not ask the page: EndDialog closes a modal sheet by pressing
        // Cancel, and a refusal here would keep it open.
        result = (sheet_ && sheet_->Ending()) || OnQueryCancel() ? FALSE : TRUE;
        return true;
    default:
        return false;
    }
}

INT_PTR CALLBACK CPropertyPage::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_INITDIALOG's lParam is the sheet's copy of the page description; its lParam is the page.
    CPropertyPage* created = nullptr;
    if (message == WM_INITDIALOG && lParam)
        created = reinterpret_cast<CPropertyPage*>(reinterpret_cast<PROPSHEETPAGEA*>(lParam)->lParam);
    if (created)
        detail::TagTemplate(window, created->module_, created->templateId_);
    return DialogProcedure(window, message, wParam, lParam, created);
}

bool CPropertyPage::DialogMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_NOTIFY && OnSheetNotify(reinterpret_cast<NMHDR*>(lParam), result))
        return true;
    return Dispatch(message, wParam, lParam, result);
}

} // namespace fw
