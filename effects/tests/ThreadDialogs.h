// Answers the dialogs this thread opens that the shared message box's script does not
// (the console's own dialogs and plain system boxes), in turn: a timer that runs inside
// their modal loops clicks one button per dialog and records what the dialog showed.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ravelo_test {

struct ShownDialog {
    std::string caption;
    std::string text;  // the dialog's static texts, one per line
    std::vector<int> disabledButtons;
};

class CThreadDialogs {
public:
    explicit CThreadDialogs(std::vector<int> buttons);
    ~CThreadDialogs();
    CThreadDialogs(const CThreadDialogs&) = delete;
    CThreadDialogs& operator=(const CThreadDialogs&) = delete;

    const std::vector<ShownDialog>& Shown() const { return shown_; }
    size_t Unused() const { return buttons_.size() - next_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    void Answer(HWND dialog);

    std::vector<int> buttons_;
    size_t next_ = 0;
    std::vector<ShownDialog> shown_;
    UINT_PTR timer_ = 0;
    HWND answering_ = nullptr;
};

} // namespace ravelo_test
