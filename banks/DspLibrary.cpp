/*
 * Loads the DSP library, binds its entry points and puts a port test in front of the calls whose
 * protection is switched on. Bank calls go through Guarded, which also tells the main window when
 * a call begins and ends; memory calls use the port test alone. Calls return kDspFailed or
 * kDspNoAddress when their entry point is not bound or the ports are taken.
 */
#include "DspLibrary.h"

#include <vector>

#include "Lumora.h"
#include "Messages.h"

namespace tessaly {

bool CDspLibrary::Load(const std::string& fileName, const SettingReader& settings) {
    // The old module and its pointers go first, so a failed load leaves nothing bound to a
    // previous library.
    Unload();
    module_.Attach(LoadLibraryA(fileName.c_str()));
    if (!module_.IsValid())
        return false;
    const HMODULE m = module_.Get();
    fw::BindProc(m, bankLoad_, "bankLoad");
    fw::BindProc(m, bankUnload_, "bankUnload");
    fw::BindProc(m, bankSetPriority_, "bankSetPriority");
    fw::BindProc(m, bankGetCaps_, "bankGetCaps");
    fw::BindProc(m, memRead_, "memRead");
    fw::BindProc(m, memGetMapAddress_, "memGetMapAddress");
    fw::BindProc(m, hwResetArdel_, "HwResetArdel");
    fw::BindProc(m, mpuMessage_, "mpuMessage");
    fw::BindProc(m, mpuMessageAc_, "mpuMessageAc");
    fw::BindProc(m, memLoadFirmware_, "memLoadFirmware");
    fw::BindProc(m, memWrite_, "memWrite");
    fw::BindProc(m, memSetMapAddress_, "memSetMapAddress");
    fw::BindProc(m, upLoad_, "UpLoad");
    fw::BindProc(m, waveSetPitch_, "waveSetPitch");
    fw::BindProc(m, waveSetAuxVolume_, "waveSetAuxVolume");
    fw::BindProc(m, waveSetMainVolume_, "waveSetMainVolume");
    fw::BindProc(m, waveSetBufferSize_, "waveSetBufferSize");
    protection_.Read(settings);
    subNames_[0] = Read(settings, setting::kWaveOutSubName);
    subNames_[1] = Read(settings, setting::kWaveInSubName);
    subNames_[2] = Read(settings, setting::kMidiOutSubName);
    subNames_[3] = Read(settings, setting::kMidiInSubName);
    return true;
}

// The object is replaced as a whole, so the entry points go together with the module they came
// from.
void CDspLibrary::Unload() {
    *this = CDspLibrary();
}

bool CDspLibrary::PortsFree() const {
    DWORD outputs = 0, reserved = 0;
    // The names go in the order Load stored them: wave out, wave in, MIDI out, MIDI in. The two
    // output values are not used.
    return TestDSPPorts(fw::CString(subNames_[0]), fw::CString(subNames_[1]), fw::CString(subNames_[2]),
                        fw::CString(subNames_[3]), TRUE, &outputs, &reserved, 1) != FALSE;
}

template <typename Call>
WORD CDspLibrary::Guarded(EApi api, Call call) {
    // An unprotected call runs directly, with no messages. Otherwise the window gets 1 before and
    // 2 after, and the 2 is sent even when the ports are taken and the call is skipped, so the
    // pair stays matched.
    if (!protection_.IsOn(api))
        return call();
    if (mainWindow_)
        SendMessageA(mainWindow_, UM_DSPCALL, 1, 0);
    const WORD result = PortsFree() ? call() : kDspFailed;
    if (mainWindow_)
        SendMessageA(mainWindow_, UM_DSPCALL, 2, 0);
    return result;
}

WORD CDspLibrary::BankLoad(const char* shortPath) {
    if (!bankLoad_)
        return kDspFailed;
    return Guarded(EApi::BankLoad, [&] { return bankLoad_(shortPath); });
}

WORD CDspLibrary::BankUnload(WORD slot) {
    if (!bankUnload_)
        return kDspFailed;
    return Guarded(EApi::BankUnload, [&] { return bankUnload_(slot); });
}

WORD CDspLibrary::BankSetPriority(WORD slot, WORD priority) {
    if (!bankSetPriority_)
        return kDspFailed;
    return Guarded(EApi::BankPriority, [&] { return bankSetPriority_(slot, priority); });
}

WORD CDspLibrary::BankGetCaps(SCardCaps* caps) {
    *caps = SCardCaps();
    if (!bankGetCaps_)
        return kDspFailed;
    // The library fills a raw record that is parsed afterwards. A nonzero status is passed on
    // unchanged, and a record that does not parse becomes kDspFailed.
    std::vector<uint8_t> record(cardmodel::kBankCapsBytes);
    const WORD status = Guarded(EApi::BankGetCaps, [&] { return bankGetCaps_(record.data()); });
    if (status != 0)
        return status;
    return cardmodel::ParseBankCaps(record.data(), record.size(), caps) ? 0 : kDspFailed;
}

WORD CDspLibrary::MemRead(WORD* destination, DWORD address, WORD count) {
    if (!memRead_)
        return kDspFailed;
    // Memory reads are not bracketed: the port test alone decides.
    if (protection_.IsOn(EApi::MemRead) && !PortsFree())
        return kDspFailed;
    return memRead_(destination, address, count);
}

DWORD CDspLibrary::MemGetMapAddress() {
    if (!memGetMapAddress_)
        return kDspNoAddress;
    if (protection_.IsOn(EApi::MemGetMapAddress) && !PortsFree())
        return kDspNoAddress;
    return memGetMapAddress_();
}

// The reset has neither port test nor window messages; it needs only a bound entry point.
WORD CDspLibrary::HwResetArdel(WORD mode) {
    return hwResetArdel_ ? hwResetArdel_(mode) : kDspFailed;
}

} // namespace tessaly
