// What the console's sheet, pages and dialogs share: the DSP library, the presets file
// with the current preset, the main window, the pitch-shifter state, and the sends and
// switches of the current preset.
#pragma once

#include <windows.h>

#include <vector>

#include "DspLibrary.h"
#include "MixerLink.h"
#include "PresetStore.h"
#include "core/Controls.h"

namespace ravelo {

class CConsole {
public:
    CConsole(CDspLibrary& dsp, CPresetStore& store) : dsp_(dsp), store_(store) {}

    CDspLibrary& Dsp() { return dsp_; }
    CPresetStore& Store() { return store_; }
    // The system mixer link, found by the main sheet (the general and effects pages use it).
    CMixerLink& Mixer() { return mixer_; }
    EffectsPreset& Preset() { return store_.Current(); }

    // The main sheet's window; null while the sheet has no window (the boot-up run).
    void SetMainWindow(HWND window) { mainWindow_ = window; }
    HWND MainWindow() const { return mainWindow_; }
    LRESULT SendToMain(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // A panel changed the current preset: sets its flag and shows the modified mark.
    void MarkModified(EPanel panel);

    // The effects page's pitch shifter, as last switched (not part of a preset).
    bool PitchShifterOn() const { return pitchShifterOn_; }

    void Send(const std::vector<DspControl>& controls) const { dsp_.Send(controls); }
    // The groups of UM_APPLYPRESET: 0 all, 1 surround, 2 equalizer, 3 buses, 4 effects.
    void SendGroup(int group) const;

    // The guarded switches (the port guard, the card's answer, the App Error texts).
    bool SurroundSwitch(bool fourSpeakerMode) const;
    // On success the state is `on` and the whole preset is sent again.
    bool PitchShifterSwitch(bool on);

private:
    SwitchPort Port() const;

    CDspLibrary& dsp_;
    CPresetStore& store_;
    CMixerLink mixer_;
    HWND mainWindow_ = nullptr;
    bool pitchShifterOn_ = false;
};

} // namespace ravelo
