// The file dialogs' test seam. While a script object exists, CFileDialog::DoModal opens
// no dialog: it records what it was asked and takes the next scripted answer ("choose
// this path" or "cancel"); with no answer left it cancels. Portable: no Win32.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace fw {

// What a file dialog was asked to show.
struct FileDialogRequest {
    bool open = true;  // false: a save dialog
    std::string title;
    std::string filter;  // as given, "Text|pattern||"
    std::string defaultExt;
    std::string initialFolder;
    std::string fileName;  // the proposed name
    unsigned long flags = 0;
    unsigned templateId = 0;  // the child template added below the standard controls, 0 for none
};

class CFileDialogScript {
public:
    CFileDialogScript();  // becomes the active script
    ~CFileDialogScript();
    CFileDialogScript(const CFileDialogScript&) = delete;
    CFileDialogScript& operator=(const CFileDialogScript&) = delete;

    void Choose(std::string path) { answers_.push_back({true, std::move(path)}); }
    void Cancel() { answers_.push_back({false, std::string()}); }

    const std::vector<FileDialogRequest>& Requests() const { return requests_; }
    size_t PendingAnswers() const { return answers_.size(); }

    // The script that answers, null outside tests.
    static CFileDialogScript* Active();
    // Records the request and pops the next answer: true with *path for "choose".
    bool Answer(const FileDialogRequest& request, std::string* path);

private:
    struct Scripted {
        bool choose;
        std::string path;
    };
    std::deque<Scripted> answers_;
    std::vector<FileDialogRequest> requests_;
    CFileDialogScript* previous_;
};

} // namespace fw
