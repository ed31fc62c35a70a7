#include "BankManagerApp.h"

#include <fw/Handles.h>
#include <fw/Objects.h>

#include "Brisane.h"
#include "Lumora.h"
#include "MainPanel.h"
#include "Messages.h"
#include "Texts.h"
#include "tessaly_res.h"

namespace tessaly {

namespace {

std::string SystemErrorText(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = length && text ? std::string(text, length) : std::to_string(error);
    LocalFree(text);
    return result;
}

} // namespace

bool SendPathThroughBlock(HWND window, const std::string& path, int priority) {
    fw::CHandle mapping(
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kHandOffBlockSize, kHandOffBlockName));
    if (!mapping.IsValid())
        return false;
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    fw::CMappedView view(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, kHandOffBlockSize));
    if (!view.IsValid())
        return false;
    char* block = static_cast<char*>(view.Get());
    if (!existed)
        ZeroMemory(block, kHandOffBlockSize);
    const size_t length = path.size() < kHandOffBlockSize - 1 ? path.size() : kHandOffBlockSize - 1;
    CopyMemory(block, path.data(), length);
    block[length] = 0;
    SendMessageA(window, UM_LOADBANK, 0, priority);
    return true;
}

int CBankManagerApp::DoMessageBox(const char* text, UINT style, UINT helpId) {
    return CustomAfxMessageBox(kApplicationId, fw::CString(text), style, helpId);
}

bool CBankManagerApp::HandOff(const SStartupRequest& request) const {
    HWND window = FindWindowA(nullptr, Text(IDS_APP_TITLE).c_str());
    if (!window)
        return false;
    ShowWindow(window, SW_RESTORE);
    // Emptying first: the other way round would unload the bank just handed over.
    if (request.emptyMemory)
        SendMessageA(window, UM_EMPTYMEMORY, 0, 0);
    if (!request.bankPath.empty())
        SendPathThroughBlock(window, request.bankPath, request.priority);
    return true;
}

bool CBankManagerApp::InitInstance() {
    InitAppLanguage();
    SetHInstance(GetInstance());
    SetRegRootLocation(kSettingsRoot);
    const std::string commandLine = GetCommandLine();

    const std::string library = Read(RegistryReader(), setting::kDspDll);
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
        HandOff(request);
        return true;
    }
    if (ApplicationProtectionRegister(kApplicationId, 1) != 0xFFFF)
        return true;
    registered_ = true;

    const SStartupBanks startup = ReadStartupBanks(RegistryReader());
    if (request.bootUp && NoStartupBankConfigured(startup))
        return true;

    CMainPanel panel(dsp_, title);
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
