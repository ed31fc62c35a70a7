/*
 * Answers file dialog requests from a queue of scripted replies and records each request. Live
 * scripts form a stack through previous_, the newest being active, so destroy them in reverse
 * order.
 */
#include <fw/FileDialogScript.h>

namespace fw {

namespace {
CFileDialogScript* g_active = nullptr;
} // namespace

CFileDialogScript::CFileDialogScript() : previous_(g_active) { g_active = this; }

CFileDialogScript::~CFileDialogScript() {
    if (g_active == this)
        g_active = previous_;
}

CFileDialogScript* CFileDialogScript::Active() { return g_active; }

bool CFileDialogScript::Answer(const FileDialogRequest& request, std::string* path) {
    requests_.push_back(request);
    // With no reply left the answer is false and path stays untouched.
    if (answers_.empty())
        return false;
    Scripted next = std::move(answers_.front());
    answers_.pop_front();
    if (next.choose && path)
        *path = next.path;
    return next.choose;
}

} // namespace fw
