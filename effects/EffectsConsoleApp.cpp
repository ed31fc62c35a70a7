/*
 * Starts the console and picks the boot-up or the interactive run by the command line. Language,
 * instance and settings root are set before the first setting is read; the DSP library is loaded
 * next, and either run builds its store, console and panel around it.
 */
#include "EffectsConsoleApp.h"

#include <fw/SystemError.h>

#include "Console.h"
#include "Lumora.h"
#include "MainPanel.h"
#include "PresetStore.h"
#include "Texts.h"
#include "ravelo_res.h"

namespace ravelo {

int CEffectsConsoleApp::DoMessageBox(const char* text, UINT style, UINT helpId) {
    return CustomAfxMessageBox(kApplicationId, fw::CString(text), style, helpId);
}

bool CEffectsConsoleApp::InitInstance() {
    InitAppLanguage();
    SetHInstance(GetInstance());
    SetRegRootLocation(kSettingsRoot);
    // A failed load is reported but does not stop the start; the library's wrappers then answer
    // kDspFailed.
    if (!dsp_.Load(ReadSetting(setting::kDspDll)))
        ShowMessage(TextFormat(IDS_CANT_LOAD_DLL, fw::SystemErrorLine(GetLastError(), true).c_str()));
    if (IsBootUp(GetCommandLine()))
        RunBootUp();
    else
        RunInteractive();
    return true;
}

void CEffectsConsoleApp::RunInteractive() {
    // The caption names the mutex, titles the sheet and is the text searched for, so a second
    // start finds the first only while all three agree.
    const std::string caption = Text(IDS_APP_TITLE);
    mutex_.Create(caption.c_str());
    if (mutex_.AlreadyExisted()) {
        if (HWND running = FindWindowA(nullptr, caption.c_str())) {
            ShowWindow(running, SW_RESTORE);
            SetForegroundWindow(running);
        }
        return;
    }
    windowRan_ = true;
    CPresetStore store([] { return PresetsFilePath(RegistryReader()); });
    CConsole console(dsp_, store);
    CMainPanel panel(console, caption);
    panel.DoModal();
    SetMainWindow(nullptr);
}

void CEffectsConsoleApp::RunBootUp() {
    const SettingReader reader = RegistryReader();
    if (!ReadYes(reader, setting::kLoadBootPreset))
        return;
    const int number = ReadNumber(reader, setting::kBootPreset);
    if (number == -1)
        return;
    CPresetStore store([] { return PresetsFilePath(RegistryReader()); });
    CConsole console(dsp_, store);
    CMainPanel panel(console, Text(IDS_APP_TITLE));
    panel.RunBootUp(number);
}

int CEffectsConsoleApp::ExitInstance() {
    mutex_.Close();
    dsp_.Unload();
    // A boot-up run and a second start leave windowRan_ false and skip this call.
    if (windowRan_)
        ApplicationProtectionUnregister(kApplicationId, 0);
    return CApplication::ExitInstance();
}

} // namespace ravelo
