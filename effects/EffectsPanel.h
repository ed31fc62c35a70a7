// The "Effects" page (dialog 107): for one sound source at a time, its chorus and reverb
// sends, its volume and pan (which also drive the system mixer's line and MIDI controls)
// and, for the line input, the echo and the real-time pitch shifter. The source is chosen
// on the page's menu strip (menu 203); the bus dialog docked beside the sheet is wanted
// or not by the page's bus toggle.
#pragma once

#include <windows.h>

#include <cstdint>

#include <fw/Handles.h>
#include <fw/MenuStrip.h>

#include "Knob.h"
#include "PresetPage.h"

namespace ravelo {

class CMidiINWaveEffectsPanel : public CPresetPage {
public:
    enum EKnobIndex { kEchoFeedback, kEchoTime, kVolume, kPan, kKnobs };
    static constexpr int kCountdownIdle = 1000;

    explicit CMidiINWaveEffectsPanel(CConsole& console);

    int Source() const { return source_; }
    // Set while the page itself moves a knob or writes the mixer: the sheet drops the
    // mixer's change notifications meanwhile.
    bool Refreshing() const { return refreshing_; }
    int Countdown() const { return countdown_; }
    const CKnob& Knob(int knob) const { return knobs_[knob]; }
    fw::CMenuStrip& MenuStrip() { return menu_; }

    // A change notification of the linked mixer: the line control stands for source 0,
    // the MIDI control for source 1.
    void OnMixerChange(uintptr_t mixer, uint32_t control);

protected:
    BOOL OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnQueryCancel() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    // Whether knob `knob` takes the mouse for the current source.
    bool KnobActive(int knob) const;
    PresetField KnobField(int knob) const;
    void OnKnobMouse(POINT point, bool press);
    // Stores a knob's value, writes the mixer for volume and pan when asked, sends.
    void StoreKnob(int knob, int value, bool writeMixer);
    void PlaceKnob(int knob);
    void WriteMixer();
    void Refresh();
    void SetSliders();
    void ShowSliderTexts();
    void SetEnabledState();
    void OnSlider(HWND slider);
    void SelectSource(int source);
    void OnPitchButton();
    bool PitchApplies() const;
    void SendSource() const;

    fw::CMenuStrip menu_;
    CKnob knobs_[kKnobs];
    fw::CBitmap knobOn_, knobOff_;
    int source_ = 0;
    bool busWanted_ = false;
    bool refreshing_ = false;
    int countdown_ = kCountdownIdle;
    CKnobDrag drag_;
};

} // namespace ravelo
