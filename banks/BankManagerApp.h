// The bank manager's application object: settings root and language, the DSP library,
// the toolkit's own binding, the command line, the single instance and its hand-off,
// the exclusion service, then the main panel run modally.
#pragma once

#include <windows.h>

#include <fw/Application.h>
#include <fw/Handles.h>
#include <fw/SingleInstance.h>

#include "DspLibrary.h"
#include "HandOff.h"
#include "core/CommandLine.h"

namespace tessaly {

class CBankManagerApp : public fw::CApplication {
public:
    int DoMessageBox(const char* text, UINT style, UINT helpId) override;
    CDspLibrary& Dsp() { return dsp_; }

protected:
    bool InitInstance() override;
    int ExitInstance() override;

private:
    fw::CSingleInstance mutex_;
    CDspLibrary dsp_;
    bool registered_ = false;
};

} // namespace tessaly
