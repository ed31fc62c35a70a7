// The common Open and Save As dialogs (ANSI), one file at a time. Tests answer them by
// script (fw/FileDialogScript.h) so no real dialog opens.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

namespace fw {

class CFileDialog {
public:
    // open: an Open dialog, else Save As. filter: "Text|pattern|...||" pairs. fileName:
    // the proposed name (may be a full path). flags: OFN_ flags; multi-select is never on.
    CFileDialog(bool open, const char* defaultExt = nullptr, const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                HWND owner = nullptr);

    void SetTitle(const char* title) { title_ = title ? title : ""; }
    void SetInitialFolder(const char* folder) { initialFolder_ = folder ? folder : ""; }
    // Adds the child template `templateId` of `module` below the standard controls, run
    // by the explorer-style `hook`, which gets `data` in the OPENFILENAME's lCustData.
    void SetTemplate(HINSTANCE module, UINT templateId, LPOFNHOOKPROC hook, LPARAM data) {
        templateModule_ = module;
        templateId_ = templateId;
        hook_ = hook;
        hookData_ = data;
    }

    // IDOK when a file was chosen, IDCANCEL when cancelled or the dialog failed
    // (GetError tells which).
    INT_PTR DoModal();

    const std::string& GetPathName() const { return path_; }
    std::string GetFileName() const;  // the chosen path's last part
    DWORD GetError() const { return error_; }  // CommDlgExtendedError; 0 after a plain cancel

private:
    bool open_;
    std::string defaultExt_;
    std::string fileName_;
    DWORD flags_;
    std::string filter_;
    HWND owner_;
    std::string title_;
    std::string initialFolder_;
    HINSTANCE templateModule_ = nullptr;
    UINT templateId_ = 0;
    LPOFNHOOKPROC hook_ = nullptr;
    LPARAM hookData_ = 0;
    std::string path_;
    DWORD error_ = 0;
};

} // namespace fw
