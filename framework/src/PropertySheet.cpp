/*
 * Runs a list of pages as a modal or modeless comctl32 property sheet and subclasses the sheet's
 * window. Open describes the pages and installs a hook; the hook catches the new window, removes
 * itself and calls Attach, which puts Procedure in front of the window's own procedure. Procedure
 * offers messages to Dispatch until WM_NCDESTROY, when Release undoes the subclassing. All sheets
 * share g_creating and g_hook, so only one can be waiting for its window.
 */
#include <fw/PropertySheet.h>

#include "Internal.h"

namespace fw {

namespace {

const char kSheetProperty[] = "fw.CPropertySheet";

// The sheet being created on this (user-interface) thread, and the hook that waits
// for its window: comctl32 creates the window inside PropertySheet, and the framework
// must see the window's WM_INITDIALOG to run OnInitDialog after the default one.
CPropertySheet* g_creating = nullptr;
HHOOK g_hook = nullptr;

// A normal opening runs this twice, from the hook and from Open. Clearing g_hook makes the second
// call harmless, and that call is the one that cleans up when no window was created.
void Unhook() {
    if (g_hook)
        ::UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
    g_creating = nullptr;
}

} // namespace

CPropertySheet::CPropertySheet(std::string caption, HWND parent, int startPage)
    : caption_(std::move(caption)), parent_(parent), startPage_(startPage) {}

CPropertySheet::~CPropertySheet() {
    if (!hwnd_)
        return;
    // Release sets hwnd_ to null, so the handle is copied first. Releasing before DestroyWindow
    // keeps the messages of the destruction from reaching an object that is already being
    // destroyed.
    HWND window = hwnd_;
    Release(window);
    ::DestroyWindow(window);
}

// The sheet stores the bare pointer and does not delete the page, so the page must stay alive
// while the sheet uses it. A null page, or one added while the window exists, is ignored.
void CPropertySheet::AddPage(CPropertyPage* page) {
    if (!page || hwnd_)
        return;
    page->sheet_ = this;
    pages_.push_back(page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i] == page)
            return static_cast<int>(i);
    return -1;
}

INT_PTR CPropertySheet::DoModal() { return Open(false); }

bool CPropertySheet::Create() { return Open(true) > 0 && hwnd_; }

// Returns -1 when the sheet cannot be opened and 1 for an open modeless sheet. A modal sheet
// returns the value given to EndDialog, or else the result of PropertySheetA.
INT_PTR CPropertySheet::Open(bool modeless) {
    if (hwnd_ || pages_.empty() || g_creating)
        return -1;
    std::vector<PROPSHEETPAGEA> descriptions;
    for (CPropertyPage* page : pages_) {
        // comctl32 does not fail on a page without template: it shows a sheet that
        // never ends. Refuse it here.
        if (!page->HasTemplate())
            return -1;
        descriptions.push_back(page->Describe());
    }
    PROPSHEETHEADERA header = {};
    header.dwSize = sizeof(header);
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | (modeless ? PSH_MODELESS : 0);
    header.hwndParent = parent_;
    header.hInstance = ::GetModuleHandleA(nullptr);
    header.pszCaption = caption_.c_str();
    header.nPages = static_cast<UINT>(descriptions.size());
    // An index out of range falls back to the first page: with three pages, 2 opens the third and
    // 3 opens the first.
    header.nStartPage = startPage_ >= 0 && startPage_ < GetPageCount() ? static_cast<UINT>(startPage_) : 0;
    header.ppsp = descriptions.data();

    modeless_ = modeless;
    // Reset for each run; otherwise a sheet opened again would return the value of an earlier
    // EndDialog.
    ending_ = false;
    g_creating = this;
    g_hook = ::SetWindowsHookExA(WH_CBT, CreationHook, nullptr, ::GetCurrentThreadId());
    if (!g_hook) {
        g_creating = nullptr;
        return -1;
    }
    INT_PTR result = ::PropertySheetA(&header);
    Unhook();
    if (modeless) {
        // The hook sets hwnd_ through Attach, so a null handle here means that no sheet window was
        // caught or that it is already gone.
        if (!hwnd_)
            return -1;
        detail::AddModeless(hwnd_, detail::ModelessKind::Sheet);
        return 1;
    }
    return ending_ ? endResult_ : result;
}

void CPropertySheet::EndDialog(INT_PTR result) {
    if (!hwnd_)
        return;
    // Set before the button press below, because the press makes the sheet ask its page whether it
    // may cancel, and the page checks for an ending sheet.
    ending_ = true;
    endResult_ = result;
    // A modal sheet is still inside PropertySheetA, and pressing Cancel lets that call end its own
    // loop. A modeless sheet has no such loop and is destroyed directly.
    if (modeless_)
        ::DestroyWindow(hwnd_);
    else
        ::SendMessageA(hwnd_, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
}

// Without a window this is the requested start page, not checked against the page count. With one,
// -1 means that the current page matches none in the list.
int CPropertySheet::GetActiveIndex() const {
    if (!hwnd_)
        return startPage_;
    HWND current = reinterpret_cast<HWND>(::SendMessageA(hwnd_, PSM_GETCURRENTPAGEHWND, 0, 0));
    for (size_t i = 0; i < pages_.size(); ++i)
        if (current && pages_[i]->GetSafeHwnd() == current)
            return static_cast<int>(i);
    return -1;
}

bool CPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= GetPageCount())
        return false;
    if (!hwnd_) {
        startPage_ = index;
        return true;
    }
    // The index is read back because a page may refuse activation and send the sheet on to a
    // different one.
    return ::SendMessageA(hwnd_, PSM_SETCURSEL, static_cast<WPARAM>(index), 0) != FALSE &&
           GetActiveIndex() == index;
}

CWindow CPropertySheet::GetTabControl() const {
    return CWindow(hwnd_ ? reinterpret_cast<HWND>(::SendMessageA(hwnd_, PSM_GETTABCONTROL, 0, 0)) : nullptr);
}

void CPropertySheet::LabelTabs(const std::vector<std::string>& texts) const {
    const CWindow tabs = GetTabControl();
    for (size_t i = 0; i < texts.size(); ++i) {
        TCITEMA item = {};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.pszText = const_cast<char*>(texts[i].c_str());
        // Tab i shows image i, so the tab control's image list has to follow the order of the
        // texts.
        item.iImage = static_cast<int>(i);
        tabs.SendMessage(TCM_SETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    tabs.ModifyStyle(TCS_MULTILINE, 0);
}

void CPropertySheet::Attach(HWND window) {
    // The property is set before the procedure is swapped, since Procedure finds its object
    // through it and would otherwise fall back to DefWindowProcA.
    hwnd_ = window;
    ::SetPropA(window, kSheetProperty, this);
    original_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Procedure)));
}

// Called by the destructor or at WM_NCDESTROY, whichever comes first; Detach then clears hwnd_, so
// the destructor does not release a second time.
void CPropertySheet::Release(HWND window) {
    ::RemovePropA(window, kSheetProperty);
    ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    original_ = nullptr;
    Detach();
}

LRESULT CALLBACK CPropertySheet::CreationHook(int code, WPARAM wParam, LPARAM lParam) {
    // Unhook clears g_hook, so the handle is kept for the CallNextHookEx call at the end.
    HHOOK hook = g_hook;
    if (code == HCBT_CREATEWND && g_creating) {
        const CREATESTRUCTA* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
        // The sheet is the first window that is not a child; pages and tabs are children.
        if (!(create->style & WS_CHILD)) {
            CPropertySheet* sheet = g_creating;
            Unhook();
            sheet->Attach(reinterpret_cast<HWND>(wParam));
        }
    }
    return ::CallNextHookEx(hook, code, wParam, lParam);
}

LRESULT CALLBACK CPropertySheet::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<CPropertySheet*>(::GetPropA(window, kSheetProperty));
    if (!self)
        return ::DefWindowProcA(window, message, wParam, lParam);
    // Copied before dispatching: a handler may destroy the window, and Release then sets original_
    // to null.
    WNDPROC original = self->original_;
    LRESULT result = 0;
    if (message == WM_INITDIALOG) {
        result = ::CallWindowProcA(original, window, message, wParam, lParam);
        try {
            self->OnInitDialog();
        } catch (...) {
            detail::ReportStoppedException("sheet initialisation");
        }
        return result;
    }
    if (!self->Dispatch(message, wParam, lParam, result))
        result = ::CallWindowProcA(original, window, message, wParam, lParam);
    // Release waits until the original procedure has seen this last message.
    if (message == WM_NCDESTROY)
        self->Release(window);
    return result;
}

} // namespace fw
