/*
 * Asks for one file to open or save, and answers IDOK with the path kept in path_, or IDCANCEL. An
 * active CFileDialogScript answers in place of the system's dialog, from the same settings.
 * Otherwise the settings are copied into an OPENFILENAME, with a custom template and hook when
 * both are given.
 */
#include <fw/FileDialog.h>

#include <fw/FileDialogScript.h>
#include <fw/FileFilter.h>

#include <vector>

namespace fw {

namespace {
constexpr size_t kPathBuffer = 4096;
} // namespace

// Multiple selection is masked out because DoModal reads the buffer as a single path; with several
// files an Explorer-style dialog puts the folder first, and only that would be read.
CFileDialog::CFileDialog(bool open, const char* defaultExt, const char* fileName, DWORD flags, const char* filter,
                         HWND owner)
    : open_(open),
      defaultExt_(defaultExt ? defaultExt : ""),
      fileName_(fileName ? fileName : ""),
      flags_((flags & ~static_cast<DWORD>(OFN_ALLOWMULTISELECT)) | OFN_EXPLORER),
      filter_(filter ? filter : ""),
      owner_(owner) {}

INT_PTR CFileDialog::DoModal() {
    path_.clear();
    error_ = 0;
    if (CFileDialogScript* script = CFileDialogScript::Active()) {
        FileDialogRequest request;
        request.open = open_;
        request.title = title_;
        request.filter = filter_;
        request.defaultExt = defaultExt_;
        request.initialFolder = initialFolder_;
        request.fileName = fileName_;
        request.flags = flags_;
        request.templateId = templateId_;
        return script->Answer(request, &path_) ? IDOK : IDCANCEL;
    }

    // The dialog structure only points at this string and the buffer, so both must live until the
    // call returns.
    std::string filters = MakeFilterList(filter_);
    std::vector<char> buffer(kPathBuffer, '\0');
    // copy() writes no terminating null; the zeroed buffer and the spared last byte supply it. A
    // name over 4095 characters is cut.
    fileName_.copy(buffer.data(), buffer.size() - 1);
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner_;
    dialog.lpstrFilter = filters.empty() ? nullptr : filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrInitialDir = initialFolder_.empty() ? nullptr : initialFolder_.c_str();
    dialog.lpstrTitle = title_.empty() ? nullptr : title_.c_str();
    dialog.Flags = flags_;
    dialog.lpstrDefExt = defaultExt_.empty() ? nullptr : defaultExt_.c_str();
    if (templateId_ && hook_) {
        // With a hook or template the dialog is resizable only if OFN_ENABLESIZING asks for it.
        dialog.Flags |= OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLESIZING;
        dialog.hInstance = templateModule_;
        dialog.lpTemplateName = MAKEINTRESOURCEA(templateId_);
        dialog.lpfnHook = hook_;
        dialog.lCustData = hookData_;
    }
    BOOL chosen = open_ ? ::GetOpenFileNameA(&dialog) : ::GetSaveFileNameA(&dialog);
    if (!chosen) {
        // 0 means the user cancelled; any other value means the dialog failed.
        error_ = ::CommDlgExtendedError();
        return IDCANCEL;
    }
    path_ = buffer.data();
    return IDOK;
}

std::string CFileDialog::GetFileName() const {
    size_t slash = path_.find_last_of("\\/");
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

} // namespace fw
