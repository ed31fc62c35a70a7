// A property sheet of CPropertyPage objects, modal or modeless, usable as a program's
// main window. There is never an Apply button. The sheet window's messages reach the
// usual handlers: OnInitDialog runs once the sheet's own initialisation (tab control,
// start page) is done; WM_USER-based messages arrive in WindowProc.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include <fw/MessageWindow.h>
#include <fw/PropertyPage.h>

namespace fw {

class CPropertySheet : public CMessageWindow {
public:
    explicit CPropertySheet(std::string caption, HWND parent = nullptr, int startPage = 0);
    // Destroys a modeless window still open, without running handlers.
    ~CPropertySheet() override;

    // Adds a page after the others (tab order); ignored once the sheet window exists.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;  // -1 when not a page of this sheet
    void SetCaption(std::string caption) { caption_ = std::move(caption); }

    // Runs the sheet modally. Returns the value given to EndDialog; else a positive value
    // after OK, 0 after Cancel, -1 when it could not be created.
    INT_PTR DoModal();
    // Creates the sheet modeless; RunMessageLoop destroys it once OK or Cancel closed it.
    bool Create();
    // Closes the sheet without asking the pages; DoModal returns `result`.
    void EndDialog(INT_PTR result);

    // The active page; before the window exists, the page it will start on.
    int GetActiveIndex() const;
    CPropertyPage* GetActivePage() const { return GetPage(GetActiveIndex()); }
    // Makes a page active; false when the current page kept the focus (OnKillActive)
    // or the index is not a page.
    bool SetActivePage(int index);
    bool SetActivePage(const CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

    // The sheet's tab control; its OK and Cancel buttons are GetDlgItem(IDOK / IDCANCEL).
    CWindow GetTabControl() const;
    // Gives tab i the text `texts[i]` and image i of the tab control's image list, and
    // keeps the tabs on one row.
    void LabelTabs(const std::vector<std::string>& texts) const;

private:
    friend class CPropertyPage;
    INT_PTR Open(bool modeless);
    bool Ending() const { return ending_; }
    void Attach(HWND window);
    void Release(HWND window);  // undoes Attach
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam);

    std::string caption_;
    HWND parent_;
    int startPage_;
    std::vector<CPropertyPage*> pages_;
    WNDPROC original_ = nullptr;
    bool modeless_ = false;
    bool ending_ = false;
    INT_PTR endResult_ = 0;
};

} // namespace fw
