// The DSP access library bound at run time by the name in "General"/"DSP Dll". Fourteen
// entry points are looked up; a name the library does not export stays null (this
// system's library has no waveSetBufferSize). The console calls four of them, each
// through a wrapper that answers 0xFFFF when the entry point is missing; the other ten
// are bound and never called.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <fw/Handles.h>

#include "Pendrel.h"
#include "core/Controls.h"

namespace ravelo {

constexpr WORD kDspFailed = 0xFFFF;

class CDspLibrary {
public:
    // Loads the library and binds its entry points. False (with GetLastError) when the
    // library could not be loaded.
    bool Load(const std::string& fileName);
    void Unload();
    // Whether the named entry point (one of the fourteen) was found.
    bool IsBound(const char* name) const;

    WORD MpuMessage(WORD control, const BYTE* data, WORD length) const;
    WORD MpuMessageAc(WORD control, BYTE value) const;
    WORD WaveSetMainVolume(WORD index, WORD left, WORD right) const;
    WORD WaveSetAuxVolume(WORD index, WORD left, WORD right) const;

    // Fire and forget: results are not looked at.
    void Send(const std::vector<DspControl>& controls) const;

private:
    fw::CModule module_;
    PFN_mpuMessage mpuMessage_ = nullptr;
    PFN_mpuMessageAc mpuMessageAc_ = nullptr;
    PFN_waveSetMainVolume waveSetMainVolume_ = nullptr;
    PFN_waveSetAuxVolume waveSetAuxVolume_ = nullptr;
    FARPROC unused_[10] = {};  // bound, never called
};

// The DSP port guard of the surround and pitch-shifter switches: the shared port test
// with the "Devices" sub-names (read anew), asking the exclusion service. True when the
// card's ports are free.
bool DspPortsFree();

} // namespace ravelo
