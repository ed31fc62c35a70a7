// Modal and modeless dialogs from dialog templates, by template id from a given module
// (a library passes its own instance to use its own templates).
#pragma once

#include <windows.h>

#include <fw/MessageWindow.h>

namespace fw {

class CDialog : public CMessageWindow {
public:
    // module null: the program's own executable.
    explicit CDialog(UINT templateId, HINSTANCE module = nullptr);
    // Destroys a modeless window still open, without running handlers.
    ~CDialog() override;

    // Runs the dialog modally. Returns the value given to EndDialog, or -1 when the
    // dialog could not be created (missing template, failed creation).
    INT_PTR DoModal(HWND parent = nullptr);
    // Creates the dialog modeless (its keyboard handling runs in RunMessageLoop).
    // False when it could not be created or the object already has a window.
    bool Create(HWND parent = nullptr);
    // Ends a modal dialog with `result`; destroys a modeless one.
    void EndDialog(INT_PTR result);

    UINT GetTemplateId() const { return templateId_; }

protected:
    // IDOK and IDCANCEL commands that OnCommand left alone end up here.
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

private:
    bool DialogMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    UINT templateId_;
    HINSTANCE module_;
    bool modal_ = false;
};

} // namespace fw
