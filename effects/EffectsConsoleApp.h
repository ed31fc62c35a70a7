// The effects console's application object. A start ends in one of three ways: the
// interactive main sheet until the user quits; the boot-up run ("/BOOTUP" anywhere in
// the command line) that sends the start-up preset and exits without a window; or, when
// an instance already runs, that instance's window restored and this one ended.
#pragma once

#include <windows.h>

#include <fw/Application.h>
#include <fw/SingleInstance.h>

#include "DspLibrary.h"

namespace ravelo {

class CEffectsConsoleApp : public fw::CApplication {
public:
    // Every framework message box goes to the shared box as application 8.
    int DoMessageBox(const char* text, UINT style, UINT helpId) override;

protected:
    bool InitInstance() override;
    int ExitInstance() override;

private:
    void RunInteractive();
    void RunBootUp();

    fw::CSingleInstance mutex_;
    CDspLibrary dsp_;
    bool windowRan_ = false;
};

} // namespace ravelo
