// The DSP access library bound at run time by name, and the bank manager's guarded
// calls: before a sensitive call the main window hears UM_DSPCALL 1, the DSP port test
// decides whether the call runs, and UM_DSPCALL 2 follows. Entry points the library
// does not export stay null and fail with 0xFFFF (the map address with 0xFFFFFFFF).
#pragma once

#include <windows.h>

#include <string>

#include <fw/Handles.h>

#include "Pendrel.h"
#include "core/BankSlots.h"
#include "core/Settings.h"

namespace tessaly {

constexpr WORD kDspFailed = 0xFFFF;
constexpr DWORD kDspNoAddress = 0xFFFFFFFF;

class CDspLibrary {
public:
    // Loads the library and binds its 17 entry points, then reads the guard flags.
    // False (with GetLastError) when the library could not be loaded.
    bool Load(const std::string& fileName, const SettingReader& settings);
    void Unload();

    // The window that hears UM_DSPCALL (the main panel); none: nothing is sent.
    void SetMainWindow(HWND window) { mainWindow_ = window; }

    // Runs the DSP port test with the device sub-names; true when the ports are free.
    bool PortsFree() const;

    WORD BankLoad(const char* shortPath);
    WORD BankUnload(WORD slot);
    WORD BankSetPriority(WORD slot, WORD priority);
    // Reads the card's banks; 0 done, the library's status or 0xFFFF on failure (also
    // when its record cannot be read).
    WORD BankGetCaps(SCardCaps* caps);
    WORD MemRead(WORD* destination, DWORD address, WORD count);
    DWORD MemGetMapAddress();
    // Not guarded; the library of this system exports no hardware reset.
    WORD HwResetArdel(WORD mode);

private:
    // The bracket around one guarded call that may notify the main window.
    template <typename Call>
    WORD Guarded(EApi api, Call call);

    using PFN_bankGetCapsRecord = WORD (*)(void*);
    using PFN_bankUnload = WORD (*)(WORD);
    using PFN_bankSetPriority = WORD (*)(WORD, WORD);
    using PFN_HwResetArdel = WORD (*)(WORD);
    using PFN_waveSetBufferSize = WORD (*)(WORD, DWORD);

    fw::CModule module_;
    HWND mainWindow_ = nullptr;
    CApiProtection protection_;
    std::string subNames_[4];  // wave out, wave in, MIDI out, MIDI in

    PFN_bankLoad bankLoad_ = nullptr;
    PFN_bankUnload bankUnload_ = nullptr;
    PFN_bankSetPriority bankSetPriority_ = nullptr;
    PFN_bankGetCapsRecord bankGetCaps_ = nullptr;
    PFN_memRead memRead_ = nullptr;
    PFN_memGetMapAddress memGetMapAddress_ = nullptr;
    PFN_HwResetArdel hwResetArdel_ = nullptr;
    PFN_mpuMessage mpuMessage_ = nullptr;
    PFN_mpuMessageAc mpuMessageAc_ = nullptr;
    PFN_memLoadFirmware memLoadFirmware_ = nullptr;
    PFN_memWrite memWrite_ = nullptr;
    PFN_memSetMapAddress memSetMapAddress_ = nullptr;
    PFN_UpLoad upLoad_ = nullptr;
    PFN_waveSetPitch waveSetPitch_ = nullptr;
    PFN_waveSetAuxVolume waveSetAuxVolume_ = nullptr;
    PFN_waveSetMainVolume waveSetMainVolume_ = nullptr;
    PFN_waveSetBufferSize waveSetBufferSize_ = nullptr;
};

} // namespace tessaly
