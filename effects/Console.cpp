/*
 * Carries the current preset to the card, and messages to the main window, for the panels that
 * share one console. The switches run through a SwitchPort, whose callbacks supply the port test,
 * the card's answer and the error box.
 */
#include "Console.h"

#include "Messages.h"
#include "Texts.h"
#include "ravelo_res.h"

namespace ravelo {

LRESULT CConsole::SendToMain(UINT message, WPARAM wParam, LPARAM lParam) const {
    return mainWindow_ ? SendMessageA(mainWindow_, message, wParam, lParam) : 0;
}

void CConsole::MarkModified(EPanel panel) {
    store_.SetModified(panel, true);
    SendToMain(UM_PRESETMODIFIED, 1);
}

void CConsole::SendGroup(int group) const {
    const EffectsPreset& preset = store_.Current();
    switch (group) {
    case 0:
        Send(WholePresetControls(preset, pitchShifterOn_));
        break;
    case 1:
        Send(SurroundControls(preset));
        break;
    case 2:
        Send(EqualizerControls(preset));
        break;
    case 3:
        Send(BusControls(preset));
        break;
    case 4:
        Send(AllSourceControls(preset, pitchShifterOn_));
        break;
    default:
        break;
    }
}

// Zero is the only answer taken as success, so kDspFailed from a missing entry point counts as a
// refusal.
SwitchPort CConsole::Port() const {
    return {DspPortsFree,
            [this](uint16_t control, uint8_t value) { return (dsp_.MpuMessageAc(control, value) & 0xFFFF) == 0; },
            [](int error) {
                // Errors count from 3 to 5: error 4 picks texts[1], the four-speaker message.
                const UINT texts[] = {IDS_CANT_SWITCH_SURROUND, IDS_CANT_SWITCH_FOUR_SPEAKERS, IDS_CANT_SWITCH_PITCH};
                ShowMessage(Text(texts[error - 3]));
            }};
}

bool CConsole::SurroundSwitch(bool fourSpeakerMode) const {
    return ravelo::SurroundSwitch(Port(), fourSpeakerMode, ReadYes(RegistryReader(), setting::kApplyWaveAssignment));
}

bool CConsole::PitchShifterSwitch(bool on) {
    if (!ravelo::PitchShifterSwitch(Port(), on))
        return false;
    // The whole preset again, with source 0's sends routed for the new state.
    pitchShifterOn_ = on;
    // Group 0 is built from pitchShifterOn_, so the flag must be set before this message.
    SendToMain(UM_APPLYPRESET, 0);
    return true;
}

} // namespace ravelo
