// The worker that turns a bank list (".94l") into a bank description (".94k") for the
// Bank Compiler page: the progress goes to the page's status line, failures to the
// shared message box, and UM_CONVERTDONE (wParam 1 done, 0 failed) to the page at the
// end whatever the result. Owned by the page, which stops it before it goes.
#pragma once

#include <windows.h>

#include <string>

#include <fw/WorkerThread.h>

namespace tessaly {

class CWinThreadConvert94LTo94K : public fw::CWorkerThread {
public:
    CWinThreadConvert94LTo94K(std::string listPath, std::string descriptionPath, HWND window, UINT message,
                              HWND statusLabel);
    ~CWinThreadConvert94LTo94K() override { Stop(); }
    const std::string& DescriptionPath() const { return descriptionPath_; }

protected:
    DWORD Run() override;

private:
    std::string listPath_;
    std::string descriptionPath_;
    HWND window_;
    UINT message_;
    HWND statusLabel_;
};

} // namespace tessaly
