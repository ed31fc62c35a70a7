// A property page from a dialog template, with its tab text and tab icon.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include <fw/MessageWindow.h>

namespace fw {

class CPropertySheet;

class CPropertyPage : public CMessageWindow {
public:
    // module null: the program's own executable.
    explicit CPropertyPage(UINT templateId, HINSTANCE module = nullptr);
    // A page window still there (its sheet destroys it) gets no more handler calls.
    ~CPropertyPage() override;

    // Tab text and tab icon; both are read when the sheet is created. Empty text: the
    // template's caption. The icon is not owned by the page.
    void SetTitle(std::string title) { title_ = std::move(title); }
    void SetIcon(HICON icon) { icon_ = icon; }

    // The sheet this page was added to (null before AddPage).
    CPropertySheet* GetSheet() const { return sheet_; }

protected:
    // The page becomes active; false refuses (the sheet then moves on, as for -1).
    virtual bool OnSetActive() { return true; }
    // The page is about to be left; false keeps it active.
    virtual bool OnKillActive() { return true; }
    // OK was pressed; false keeps the sheet open on this page.
    virtual bool OnApply() { return true; }
    // Cancel (or closing the sheet) was asked for; false keeps the sheet open.
    virtual bool OnQueryCancel() { return true; }

private:
    friend class CPropertySheet;
    PROPSHEETPAGEA Describe();
    bool HasTemplate() const;
    // Answers a property sheet notification; false when it is none.
    bool OnSheetNotify(const NMHDR* header, LRESULT& result);
    bool DialogMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    UINT templateId_;
    HINSTANCE module_;
    std::string title_;
    HICON icon_ = nullptr;
    CPropertySheet* sheet_ = nullptr;
};

} // namespace fw
