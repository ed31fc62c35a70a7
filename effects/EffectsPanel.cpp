/*
 * Edits one source of the preset at a time through knobs, sliders and a source menu. source_
 * decides which fields the controls show and which are enabled: echo belongs to source 0, pitch to
 * source 0 while the shifter is on and to sources above 1. A change is stored in the preset first
 * and then sent to the card. Volume and pan of sources 0 and 1 are also tied to the system mixer,
 * whose notifications return through OnMixerChange; refreshing_ and countdown_ hold back the
 * modified mark for those that follow the page's own work.
 */
#include "EffectsPanel.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>

#include "Lumora.h"
#include "Messages.h"
#include "PanelWindow.h"
#include "Texts.h"
#include "core/Controls.h"
#include "core/Volumes.h"
#include "ravelo_res.h"

namespace ravelo {

namespace {

constexpr int kSliderTop = 127;  // the sliders' top means 127: value = 127 - position
const int kSliders[] = {IDC_SLIDER_PITCH, IDC_SLIDER_ECHO_LEVEL, IDC_SLIDER_CHORUS, IDC_SLIDER_REVERB};
// The source commands the page takes: one per source of a preset.
constexpr UINT kLastSourceCommand = ID_SOURCE_FIRST + kSources - 1;

HBITMAP LoadBitmapResource(UINT id) {
    return static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0));
}

} // namespace

CMidiINWaveEffectsPanel::CMidiINWaveEffectsPanel(CConsole& console) : CPresetPage(IDD_EFFECTS, console) {}

BOOL CMidiINWaveEffectsPanel::OnInitDialog() {
    const struct {
        int control;
        UINT text;
    } labels[] = {{IDC_LABEL_PITCH, IDS_PITCH},
                  {IDC_LABEL_ECHO_LEVEL, IDS_ECHO_LEVEL},
                  {IDC_LABEL_ECHO_FEEDBACK, IDS_ECHO_FEEDBACK},
                  {IDC_LABEL_ECHO_TIME, IDS_ECHO_TIME},
                  {IDC_LABEL_VOLUME, IDS_VOLUME},
                  {IDC_LABEL_PAN, IDS_PAN},
                  {IDC_LABEL_CHORUS, IDS_CHORUS_LEVEL},
                  {IDC_LABEL_REVERB, IDS_REVERB_LEVEL},
                  {IDC_GROUP_EFFECTS_ON, IDS_EFFECTS_ON},
                  {IDC_GROUP_ADVANCED, IDS_ADVANCED_EFFECTS},
                  {IDC_GROUP_MAIN, IDS_MAIN_EFFECTS},
                  {IDC_BUTTON_PITCH_INIT, IDS_PITCH_INIT},
                  {IDC_BUTTON_BUS, IDS_BUS_BUTTON}};
    for (const auto& label : labels)
        SetDlgItemText(label.control, Text(label.text).c_str());
    for (int slider : kSliders) {
        // The redraw flag is FALSE here and TRUE for the maximum, so the slider repaints once,
        // with both ends set.
        SendDlgItemMessage(slider, TBM_SETRANGEMIN, FALSE, 0);
        SendDlgItemMessage(slider, TBM_SETRANGEMAX, TRUE, kSliderTop);
        SendDlgItemMessage(slider, TBM_SETPAGESIZE, 0, 8);
    }

    fw::CMenu menu;
    if (LoadpMenu(&menu, IDR_SOURCE_MENU))
        menu_.TakeMenu(menu.Detach());
    menu_.SetButtonOptions(0, true, 0);
    menu_.SetRaisedFrame(true);
    menu_.CreateButtons(hwnd_, IDC_STATIC_SOURCE_MENU);
    menu_.SelectItem(0, source_);

    // Both pictures stay loaded, because SetEnabledState swaps them when the echo knobs are
    // switched on or off.
    knobOn_.Attach(LoadBitmapResource(IDB_KNOB));
    knobOff_.Attach(LoadBitmapResource(IDB_KNOB_OFF));
    knobs_[kEchoFeedback].Attach(hwnd_, IDC_KNOB_ECHO_FEEDBACK, IDC_DOT_ECHO_FEEDBACK, IDC_STATIC_ECHO_FEEDBACK,
                                 EKnob::Forty);
    knobs_[kEchoTime].Attach(hwnd_, IDC_KNOB_ECHO_TIME, IDC_DOT_ECHO_TIME, IDC_STATIC_ECHO_TIME, EKnob::Forty);
    knobs_[kVolume].Attach(hwnd_, IDC_KNOB_VOLUME, IDC_DOT_VOLUME, IDC_STATIC_VOLUME, EKnob::TwentyEight);
    knobs_[kPan].Attach(hwnd_, IDC_KNOB_PAN, IDC_DOT_PAN, IDC_STATIC_PAN, EKnob::TwentyEight);
    return TRUE;
}

bool CMidiINWaveEffectsPanel::OnSetActive() {
    Refresh();
    // Refresh has sent only the selected source; this sends all of them.
    console_.SendGroup(4);
    CPresetPage::OnSetActive();
    console_.SendToMain(UM_SHOWBUSDIALOG, busWanted_ ? 1 : 2);
    return true;
}

bool CMidiINWaveEffectsPanel::OnKillActive() {
    // Hides the bus dialog but leaves busWanted_ alone, so OnSetActive can show it again on
    // return.
    console_.SendToMain(UM_SHOWBUSDIALOG, 2);
    return true;
}

bool CMidiINWaveEffectsPanel::OnQueryCancel() {
    if (console_.PitchShifterOn()) {
        // If the shifter cannot be switched off, the cancel is refused and the shifter stays on.
        if (!console_.PitchShifterSwitch(false))
            return false;
        // Should the base class still refuse the cancel, the page already shows the shifter as
        // off.
        SetSliders();
        SetEnabledState();
    }
    return CPresetPage::OnQueryCancel();
}

bool CMidiINWaveEffectsPanel::KnobActive(int knob) const { return source_ == 0 || knob == kVolume || knob == kPan; }

PresetField CMidiINWaveEffectsPanel::KnobField(int knob) const {
    switch (knob) {
    case kEchoFeedback:
        return field::kEchoFeedback;
    case kEchoTime:
        return field::kEchoTime;
    case kVolume:
        return field::Volume(source_);
    default:
        return field::Pan(source_);
    }
}

void CMidiINWaveEffectsPanel::SendSource() const {
    console_.Send(SourceControls(console_.Preset(), source_, console_.PitchShifterOn()));
}

// The preset is written first because WriteMixer and SendSource take their values from it.
// writeMixer is false when a knob is placed from the preset; without that, a level reported by the
// mixer would be written straight back to it.
void CMidiINWaveEffectsPanel::StoreKnob(int knob, int value, bool writeMixer) {
    console_.Preset().Set(KnobField(knob), value);
    if (writeMixer && (knob == kVolume || knob == kPan))
        WriteMixer();
    SendSource();
}

// Placing a knob does more than draw it: the value Place returns is stored in the preset, and the
// source's controls are sent each time.
void CMidiINWaveEffectsPanel::PlaceKnob(int knob) {
    StoreKnob(knob, knobs_[knob].Place(console_.Preset().Value(KnobField(knob))), false);
}

void CMidiINWaveEffectsPanel::OnKnobMouse(POINT point, bool press) {
    // The filter keeps the echo knobs from taking the mouse while another source is selected.
    const int k = drag_.Hit(hwnd_, knobs_, kKnobs, point, press, [this](int knob) { return KnobActive(knob); });
    if (k < 0)
        return;
    console_.MarkModified(EPanel::Effects);
    StoreKnob(k, knobs_[k].Input(point), true);
}

// Returns with refreshing_ still set once it has got past the first check, so notifications that
// arrive after the write are covered too. The end of the drag clears the flag in WindowProc;
// Refresh and SelectSource clear it as well.
void CMidiINWaveEffectsPanel::WriteMixer() {
    CMixerLink& mixer = console_.Mixer();
    // Only source 0 (Line) and source 1 (Midi) have a mixer control.
    if (source_ > 1 || !mixer.IsLinked())
        return;
    // The mixer's own notifications of this write are not news to the page.
    refreshing_ = true;
    const EffectsPreset& preset = console_.Preset();
    const StereoLevel levels = LevelsFromVolumePan(preset.Value(field::Volume(source_)), preset.Value(field::Pan(source_)));
    mixer.WriteStereo(source_ == 0 ? EMixerControl::Line : EMixerControl::Midi, levels.left, levels.right);
}

void CMidiINWaveEffectsPanel::OnMixerChange(uintptr_t handle, uint32_t control) {
    CMixerLink& mixer = console_.Mixer();
    EMixerControl which;
    if (handle != mixer.Handle() || !mixer.Which(control, which) || which == EMixerControl::Master)
        return;
    const int source = which == EMixerControl::Line ? 0 : 1;
    uint32_t left = 0, right = 0;
    if (!mixer.ReadStereo(which, left, right))
        return;
    EffectsPreset& preset = console_.Preset();
    const VolumePan read = VolumePanFromLevels(left, right, preset.Value(field::Pan(source)));
    preset.Set(field::Volume(source), read.volume);
    preset.Set(field::Pan(source), read.pan);
    // The preset takes the new levels for either source, but knobs move and controls are sent only
    // for the one on show.
    if (source == source_) {
        PlaceKnob(kVolume);
        PlaceKnob(kPan);
    }
    // Below kCountdownIdle the counter swallows notifications. Set to 5 by Refresh, it lets four
    // pass unmarked (4, 3, 2, 1); the fifth brings it to 0, resets it to idle and goes on to the
    // refreshing_ test.
    if (countdown_ < kCountdownIdle) {
        if (--countdown_ > 0)
            return;
        countdown_ = kCountdownIdle;
    }
    if (!refreshing_)
        console_.MarkModified(EPanel::Effects);
}

void CMidiINWaveEffectsPanel::Refresh() {
    if (source_ == 0) {
        PlaceKnob(kEchoFeedback);
        PlaceKnob(kEchoTime);
    }
    // The flag covers notifications delivered while the knobs are being placed, the countdown
    // those that come afterwards.
    refreshing_ = true;
    countdown_ = 5;
    PlaceKnob(kVolume);
    PlaceKnob(kPan);
    refreshing_ = false;
    SetSliders();
    SetEnabledState();
}

bool CMidiINWaveEffectsPanel::PitchApplies() const { return (source_ == 0 && console_.PitchShifterOn()) || source_ > 1; }

// Only displays: TBM_SETPOS sends no WM_VSCROLL, so OnSlider does not run and the zeros shown for
// fields that do not apply never reach the preset.
void CMidiINWaveEffectsPanel::SetSliders() {
    const EffectsPreset& preset = console_.Preset();
    // Position and value are complements: value 100 goes to position 27, and OnSlider turns 127 -
    // 27 back into 100.
    const auto set = [this](int slider, int value) {
        SendDlgItemMessage(slider, TBM_SETPOS, TRUE, kSliderTop - value);
    };
    set(IDC_SLIDER_REVERB, preset.Value(field::ReverbSend(source_)));
    set(IDC_SLIDER_CHORUS, preset.Value(field::ChorusSend(source_)));
    set(IDC_SLIDER_ECHO_LEVEL, source_ == 0 ? preset.Value(field::kEchoLevel) : 0);
    set(IDC_SLIDER_PITCH, PitchApplies() ? preset.Value(field::Pitch(source_)) : 0);
    ShowSliderTexts();
}

void CMidiINWaveEffectsPanel::ShowSliderTexts() {
    const EffectsPreset& preset = console_.Preset();
    const auto show = [this](int text, int value) { SetDlgItemText(text, std::to_string(value).c_str()); };
    show(IDC_STATIC_REVERB, preset.Value(field::ReverbSend(source_)));
    show(IDC_STATIC_CHORUS, preset.Value(field::ChorusSend(source_)));
    show(IDC_STATIC_ECHO_LEVEL, source_ == 0 ? preset.Value(field::kEchoLevel) : 0);
    if (PitchApplies()) {
        char factor[32];
        snprintf(factor, sizeof(factor), "x %.3f ", PitchFactor(preset.Value(field::Pitch(source_))));
        SetDlgItemText(IDC_STATIC_PITCH, factor);
    } else {
        SetDlgItemText(IDC_STATIC_PITCH, "0");
    }
}

void CMidiINWaveEffectsPanel::SetEnabledState() {
    const bool echo = source_ == 0;
    const bool pitch = PitchApplies();
    for (int control : {IDC_GROUP_ADVANCED, IDC_SLIDER_ECHO_LEVEL, IDC_STATIC_ECHO_LEVEL, IDC_LABEL_ECHO_LEVEL,
                        IDC_KNOB_ECHO_FEEDBACK, IDC_STATIC_ECHO_FEEDBACK, IDC_LABEL_ECHO_FEEDBACK, IDC_KNOB_ECHO_TIME,
                        IDC_STATIC_ECHO_TIME, IDC_LABEL_ECHO_TIME})
        GetDlgItem(control).EnableWindow(echo);
    for (int control : {IDC_SLIDER_PITCH, IDC_STATIC_PITCH, IDC_BUTTON_PITCH_INIT, IDC_LABEL_PITCH})
        GetDlgItem(control).EnableWindow(pitch);
    // Enabled for source 0 even while the shifter is off, since this button is what switches it
    // on.
    GetDlgItem(IDC_BUTTON_PITCH).EnableWindow(source_ != 1);
    SetDlgItemText(IDC_BUTTON_PITCH, Text(echo && console_.PitchShifterOn() ? IDS_ON : IDS_OFF).c_str());
    // Only picture, dot and text change for the other sources; the echo values in the preset are
    // left as they are.
    for (int k : {kEchoFeedback, kEchoTime}) {
        knobs_[k].SetBitmap(echo ? knobOn_.Get() : knobOff_.Get());
        knobs_[k].ShowDot(echo);
        if (!echo)
            SetDlgItemText(k == kEchoFeedback ? IDC_STATIC_ECHO_FEEDBACK : IDC_STATIC_ECHO_TIME, "0");
    }
}

// Stores every slider that applies to the source, whichever one moved.
void CMidiINWaveEffectsPanel::OnSlider(HWND slider) {
    const auto value = [this](int control) {
        return kSliderTop - static_cast<int>(SendDlgItemMessage(control, TBM_GETPOS));
    };
    EffectsPreset& preset = console_.Preset();
    preset.Set(field::ReverbSend(source_), value(IDC_SLIDER_REVERB));
    preset.Set(field::ChorusSend(source_), value(IDC_SLIDER_CHORUS));
    // For other sources the echo slider rests at 0, and storing that would wipe the preset's echo
    // level.
    if (source_ == 0)
        preset.Set(field::kEchoLevel, value(IDC_SLIDER_ECHO_LEVEL));
    // The same holds for pitch: where it does not apply the slider shows 0, which must not replace
    // the stored value.
    if (PitchApplies())
        preset.Set(field::Pitch(source_), value(IDC_SLIDER_PITCH));
    // A move of the pitch slider reaches the preset and the card without marking the panel
    // modified, as does the pitch init button.
    if (slider != GetDlgItem(IDC_SLIDER_PITCH).GetSafeHwnd())
        console_.MarkModified(EPanel::Effects);
    ShowSliderTexts();
    SendSource();
}

void CMidiINWaveEffectsPanel::SelectSource(int source) {
    if (source == source_)
        return;
    // Has to change before the calls below, which all look up their fields and enabled states by
    // source_.
    source_ = source;
    menu_.SelectItem(0, source_);
    SetSliders();
    SetEnabledState();
    refreshing_ = true;
    // Swallows nine notifications, against four after a Refresh.
    countdown_ = 10;
    PlaceKnob(kVolume);
    PlaceKnob(kPan);
    refreshing_ = false;
}

void CMidiINWaveEffectsPanel::OnPitchButton() {
    if (source_ == 1) {
        ShowMessage(Text(IDS_NO_PITCH_ON_MIDI));
        return;
    }
    if (source_ != 0) {
        ShowMessage(Text(IDS_NO_PITCH_HERE));
        return;
    }
    const bool on = console_.PitchShifterOn();
    // A refused switch leaves the state, the preset and the page as they were.
    if (!console_.PitchShifterSwitch(!on))
        return;
    // Switching on starts from the unchanged pitch, whatever the preset held. The switch has
    // already had the whole preset applied with the old pitch, so the source is sent once more
    // after the reset.
    if (!on) {
        ShowMessage(Text(IDS_PITCH_WARNING));
        console_.Preset().Set(field::Pitch(0), kPitchUnchanged);
        SendSource();
    }
    SetSliders();
    SetEnabledState();
}

bool CMidiINWaveEffectsPanel::OnCommand(UINT id, UINT code, HWND) {
    // Menu commands arrive with code 0, and the ids follow the source numbers: ID_SOURCE_FIRST + 2
    // selects source 2.
    if (id >= ID_SOURCE_FIRST && id <= kLastSourceCommand && code == 0) {
        SelectSource(static_cast<int>(id - ID_SOURCE_FIRST));
        return true;
    }
    switch (id) {
    case IDC_BUTTON_PITCH:
        if (code == BN_CLICKED)
            OnPitchButton();
        return true;
    case IDC_BUTTON_PITCH_INIT:
        if (code == BN_CLICKED && PitchApplies()) {
            console_.Preset().Set(field::Pitch(source_), kPitchUnchanged);
            SetSliders();
            SendSource();
        }
        return true;
    case IDC_BUTTON_BUS:
        if (code == BN_CLICKED) {
            busWanted_ = !busWanted_;
            console_.SendToMain(UM_SHOWBUSDIALOG, busWanted_ ? 1 : 2);
        }
        return true;
    // GetVersion has its top bit set on systems outside the NT line, which picks mplayer.exe.
    case ID_OPTIONS_MEDIA_PLAYER:
        // Windows NT has the 32-bit player; the others only the older one.
        ShellExecuteA(hwnd_, nullptr, (GetVersion() & 0x80000000u) ? "mplayer.exe" : "mplay32.exe", nullptr, nullptr,
                      SW_RESTORE);
        return true;
    case ID_OPTIONS_AUDIO_PROPERTIES:
        ShellExecuteA(hwnd_, nullptr, "rundll32.exe", "shell32.dll,Control_RunDLL MMSYS.CPL", nullptr, SW_RESTORE);
        return true;
    default:
        return false;
    }
}

bool CMidiINWaveEffectsPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    if (DispatchDrag(message, wParam, lParam, [this](POINT point, bool press) { OnKnobMouse(point, press); },
                     [this] {
                         // The end of a drag also ends the quiet period that WriteMixer began;
                         // left set, refreshing_ would keep later changes made in the mixer from
                         // marking the preset.
                         drag_.Release();
                         refreshing_ = false;
                     }))
        return true;
    if (message != WM_VSCROLL)
        return false;
    // lParam holds the slider's window; it is null when the message comes from a window's own
    // scroll bar, and then there is nothing to store.
    if (lParam)
        OnSlider(reinterpret_cast<HWND>(lParam));
    return true;
}

} // namespace ravelo
