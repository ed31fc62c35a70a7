// The taskbar manager's start-up: the DSP library check, the boot-up launch, the single
// instance and the exit request to a running instance.
#pragma once

#include <fw/Application.h>
#include <fw/Handles.h>
#include <fw/SingleInstance.h>

#include "Settings.h"

namespace taskbar {

class CManagerApp : public fw::CApplication {
public:
    // Exit codes.
    static constexpr int kEnded = 0;
    static constexpr int kNoDspLibrary = 1;
    static constexpr int kNoButtons = 2;

    int DoMessageBox(const char* text, UINT style, UINT helpId) override;

protected:
    bool InitInstance() override;
    int ExitInstance() override;

private:
    // Loads the library "DSP Dll" names; at boot-up waits a bounded time for the card.
    bool LoadDspLibrary(const CRegistrySettings& settings, bool bootUp);

    fw::CModule dspLibrary_;
    fw::CSingleInstance instance_;
};

} // namespace taskbar
