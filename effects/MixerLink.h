// The link to the system mixer: the card's mixer found by "DSP Mixer Device Sub Name",
// its master, line-in and MIDI volume controls by their "Control Ids" and mono flags,
// and the busy flag set while the console itself writes a control.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "DeviceView.h"

namespace ravelo {

struct SMixerControl {
    int32_t id = -1;  // -1: not configured
    bool mono = false;
};

enum class EMixerControl { Master, Line, Midi };

class CMixerLink {
public:
    // Discovery: the first mixer (of the device view's list) whose name contains the sub
    // name, opened with change notifications to `notify` (null for none), and the three
    // controls' settings. True when a mixer is open and all three controls are there.
    bool Open(HWND notify);
    bool IsLinked() const { return linked_; }
    // What the mixer's change notifications carry in wParam; 0 without a mixer.
    uintptr_t Handle() const { return mixer_ ? mixer_->Handle() : 0; }
    const SMixerControl& Control(EMixerControl which) const { return controls_[static_cast<int>(which)]; }
    // Which control an identifier from a notification is; false for none of the three.
    bool Which(uint32_t id, EMixerControl& which) const;

    // Writes one level to both channels (one channel for a mono control), busy meanwhile.
    void Write(EMixerControl which, uint32_t level);
    // Writes both channels (always two).
    void WriteStereo(EMixerControl which, uint32_t left, uint32_t right);
    // The control's level as the sliders take it (left alone for mono, else the mean).
    bool Read(EMixerControl which, uint32_t& level) const;
    bool ReadStereo(EMixerControl which, uint32_t& left, uint32_t& right) const;
    bool Busy() const { return busy_; }

private:
    std::unique_ptr<devices::CMixer> mixer_;
    SMixerControl controls_[3];
    bool linked_ = false;
    bool busy_ = false;
};

} // namespace ravelo
