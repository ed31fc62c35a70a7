// Test seam: a queue of answers for the library's dialogs and the records of what each
// dialog showed. Programs never set a script, so they always show the real dialogs.
#include "DialogScript.h"

#include <deque>
#include <mutex>
#include <vector>

namespace {

// Guards the three variables below. Each function here holds it for its whole body, and none calls
// another while holding it, since the mutex is not recursive.
std::mutex g_lock;
// Kept apart from the queue because a script stays active after its last answer has been taken.
bool g_active = false;
std::deque<UINT> g_answers;
std::vector<LUMORA_SHOWN_DIALOG> g_shown;

} // namespace

namespace lumora {

bool ScriptActive() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_active;
}

std::optional<UINT> NextScriptedAnswer() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_answers.empty())
        return std::nullopt;
    const UINT answer = g_answers.front();
    g_answers.pop_front();
    return answer;
}

// The index stays good until ScriptDialogAnswers clears the records.
int AddShownDialog(const LUMORA_SHOWN_DIALOG& shown) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_shown.push_back(shown);
    return static_cast<int>(g_shown.size() - 1);
}

void UpdateShownDialogResult(int index, INT_PTR result) {
    std::lock_guard<std::mutex> hold(g_lock);
    // The -1 of a dialog that ran without a script is ignored, as is an index beyond the stored
    // records.
    if (index >= 0 && static_cast<size_t>(index) < g_shown.size())
        g_shown[index].result = static_cast<int>(result);
}

void MarkShownDialogAnswer(int index, bool refused) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (index >= 0 && static_cast<size_t>(index) < g_shown.size()) {
        ++g_shown[index].answersUsed;
        if (refused)
            g_shown[index].refused = TRUE;
    }
}

} // namespace lumora

LUMORA_API void ScriptDialogAnswers(const UINT* answers, UINT count) {
    std::lock_guard<std::mutex> hold(g_lock);
    // Null ends the script. A non-null pointer with count 0 starts an empty one, under which a
    // dialog is told to close on its first visible tick.
    g_active = answers != nullptr;
    g_answers.assign(answers, answers ? answers + count : answers);
    g_shown.clear();
}

LUMORA_API UINT GetShownDialogCount(void) {
    std::lock_guard<std::mutex> hold(g_lock);
    return static_cast<UINT>(g_shown.size());
}

LUMORA_API BOOL GetShownDialog(UINT index, LUMORA_SHOWN_DIALOG* shown) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!shown || index >= g_shown.size())
        return FALSE;
    *shown = g_shown[index];
    return TRUE;
}
