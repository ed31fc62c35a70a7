/*
 * Brings the bank manager up, runs its main panel and undoes the start-up on exit. InitInstance
 * stops before the panel is built when the toolkit cannot be bound, another instance is running,
 * the protection registration is refused or a boot-up start has no bank configured. What it
 * acquired stays in mutex_, dsp_ and registered_, which ExitInstance then releases.
 */
#include "BankManagerApp.h"

#include <fw/Handles.h>
#include <fw/Objects.h>
#include <fw/SystemError.h>

#include "Brisane.h"
#include "HandOff.h"
#include "Lumora.h"
#include "MainPanel.h"
#include "Messages.h"
#include "Texts.h"
#include "tessaly_res.h"

namespace tessaly {

namespace {

// The system's text as it gives it, line break included; the number when it has none.
std::string SystemErrorText(DWORD error) {
    const std::string text = fw::SystemErrorText(error);
    return text.empty() ? std::to_string(error) : text;
}

} // namespace

int CBankManagerApp::DoMessageBox(const char* text, UINT style, UINT helpId) {
    return CustomAfxMessageBox(kApplicationId, fw::CString(text), style, helpId);
}

bool CBankManagerApp::InitInstance() {
    InitAppLanguage();
    SetHInstance(GetInstance());
    SetRegRootLocation(kSettingsRoot);
    const std::string commandLine = GetCommandLine();

    const std::string library = Read(RegistryReader(), setting::kDspDll);
    // A failure here is reported but start-up goes on, unlike the toolkit binding below, which
    // ends it.
    if (!dsp_.Load(library, RegistryReader()))
        ShowMessage(TextWith(IDS_CANT_LOAD_DLL, SystemErrorText(GetLastError())));
    if (!LoadArdelDll(fw::CString(library))) {
        ShowMessage(TextWith(IDS_CANT_LOAD_DLL, SystemErrorText(GetLastError())));
        return true;
    }

    const SStartupRequest request = ParseCommandLine(commandLine);
    const std::string title = Text(IDS_APP_TITLE);
    mutex_.Create(title.c_str());
    if (mutex_.AlreadyExisted()) {
        // A request that cannot be handed over is told, never dropped in silence.
        if (!HandOffRequest(title, request))
            ShowMessage(TextWith(IDS_HANDOFF_FAILED, commandLine));
        return true;
    }
    // Only 0xFFFF lets start-up continue. registered_ is set after this test, so ExitInstance does
    // not unregister what was never registered.
    if (ApplicationProtectionRegister(kApplicationId, 1) != 0xFFFF)
        return true;
    registered_ = true;

    const SStartupBanks startup = ReadStartupBanks(RegistryReader());
    if (request.bootUp && NoStartupBankConfigured(startup))
        return true;

    CMainPanel panel(dsp_, title);
    // The panel takes its request before DoModal, which returns only once the panel has closed.
    if (!request.bankPath.empty())
        panel.SetPendingBank(request.bankPath, request.priority);
    panel.SetEmptyMemory(request.emptyMemory);
    panel.SetBootUp(request.bootUp);
    panel.DoModal();
    SetMainWindow(nullptr);
    return true;
}

int CBankManagerApp::ExitInstance() {
    mutex_.Close();
    dsp_.Unload();
    if (registered_)
        ApplicationProtectionUnregister(kApplicationId, 0);
    return CApplication::ExitInstance();
}

} // namespace tessaly
