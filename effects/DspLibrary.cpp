/*
 * Binds a DSP library at run time and forwards calls through pointers that may be null. Load fills
 * the module and its pointers, Unload resets them together, and the wrappers answer kDspFailed for
 * a missing one, so callers can run without a library. DspPortsFree stands apart: it works from
 * the settings and uses no loaded library.
 */
#include "DspLibrary.h"

#include <cstring>

#include "Texts.h"

namespace ravelo {

namespace {

const char* const kUnusedNames[10] = {"bankLoad",         "memRead",      "memGetMapAddress", "UpLoad",
                                      "waveSetBufferSize", "waveSetPitch", "bankSetPriority",  "bankUnload",
                                      "memLoadFirmware",   "bankGetCaps"};

} // namespace

bool CDspLibrary::Load(const std::string& fileName) {
    // Clears the earlier binding first, so a failed load leaves null pointers and none from the
    // previous library.
    Unload();
    module_.Attach(LoadLibraryA(fileName.c_str()));
    // The caller reports GetLastError, so no call that could change it belongs between the failed
    // load and this return.
    if (!module_.IsValid())
        return false;
    const HMODULE m = module_.Get();
    fw::BindProc(m, mpuMessage_, "mpuMessage");
    fw::BindProc(m, mpuMessageAc_, "mpuMessageAc");
    fw::BindProc(m, waveSetMainVolume_, "waveSetMainVolume");
    fw::BindProc(m, waveSetAuxVolume_, "waveSetAuxVolume");
    for (int i = 0; i < 10; ++i)
        unused_[i] = GetProcAddress(m, kUnusedNames[i]);
    return true;
}

// Assigning a fresh object resets the module and all pointers in one step, so no pointer is kept
// past its library.
void CDspLibrary::Unload() { *this = CDspLibrary(); }

bool CDspLibrary::IsBound(const char* name) const {
    const struct {
        const char* name;
        const void* entry;
    } used[] = {{"mpuMessage", reinterpret_cast<const void*>(mpuMessage_)},
                {"mpuMessageAc", reinterpret_cast<const void*>(mpuMessageAc_)},
                {"waveSetMainVolume", reinterpret_cast<const void*>(waveSetMainVolume_)},
                {"waveSetAuxVolume", reinterpret_cast<const void*>(waveSetAuxVolume_)}};
    for (const auto& u : used)
        if (std::strcmp(u.name, name) == 0)
            return u.entry != nullptr;
    for (int i = 0; i < 10; ++i)
        if (std::strcmp(kUnusedNames[i], name) == 0)
            return unused_[i] != nullptr;
    // An unknown name gets the same answer as a known one that was not found.
    return false;
}

WORD CDspLibrary::MpuMessage(WORD control, const BYTE* data, WORD length) const {
    return mpuMessage_ ? mpuMessage_(control, data, length) : kDspFailed;
}

// Passes the address of its own by-value parameter as a one-byte buffer, which is valid only
// during the call.
WORD CDspLibrary::MpuMessageAc(WORD control, BYTE value) const {
    return mpuMessageAc_ ? mpuMessageAc_(control, &value, 1, 0) : kDspFailed;
}

WORD CDspLibrary::WaveSetMainVolume(WORD index, WORD left, WORD right) const {
    return waveSetMainVolume_ ? waveSetMainVolume_(index, left, right) : kDspFailed;
}

WORD CDspLibrary::WaveSetAuxVolume(WORD index, WORD left, WORD right) const {
    return waveSetAuxVolume_ ? waveSetAuxVolume_(index, left, right) : kDspFailed;
}

void CDspLibrary::Send(const std::vector<DspControl>& controls) const {
    for (const DspControl& control : controls)
        MpuMessage(control.number, control.bytes, control.length);
}

bool DspPortsFree() {
    DWORD outputs = 0, reserved = 0;
    return TestDSPPorts(fw::CString(ReadSetting(setting::kWaveOutSubName)),
                        fw::CString(ReadSetting(setting::kWaveInSubName)),
                        fw::CString(ReadSetting(setting::kMidiOutSubName)),
                        fw::CString(ReadSetting(setting::kMidiInSubName)), TRUE, &outputs, &reserved, 1) != FALSE;
}

} // namespace ravelo
