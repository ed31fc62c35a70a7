// The DSP controls that carry the current preset to the card: one catalogue of control
// numbers with their width, encoding, preset field and group, the fixed group sends the
// panels call, and the three guarded switches. Values are held to their field's range
// before they are encoded.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/EffectsPreset.h"

namespace ravelo {

// One control message: number, one or two value bytes.
struct DspControl {
    uint16_t number = 0;
    uint8_t bytes[2] = {0, 0};
    uint8_t length = 1;
    bool operator==(const DspControl& o) const {
        return number == o.number && length == o.length && bytes[0] == o.bytes[0] &&
               (length < 2 || bytes[1] == o.bytes[1]);
    }
};

enum class EEncoding {
    Value,         // the field's value
    Flag127,       // 127 when the flag is set, else 0
    Double,        // value x 2
    Plus127,       // value + 127, 8-bit (wraps)
    PitchFactor,   // two bytes, low first: the pitch factor x 16384
    WhenPitchOn,   // the value with the pitch shifter on, else 0
    WhenPitchOff,  // the value with the pitch shifter off, else 0
    Switch,        // not a preset field: sent by the guarded switches
};

enum class EGroup { Equalizer, Surround, Bus, Source0, Source1, Switch };

struct ControlEntry {
    uint16_t number;
    uint8_t bytes;
    EEncoding encoding;
    PresetField field;  // unused for switches
    EGroup group;
};

// Every control the console sends.
const std::vector<ControlEntry>& ControlCatalogue();
// The catalogue entry of a control number, null when it has none.
const ControlEntry* FindControl(uint16_t number);

// Control `number` encoded from the preset with the pitch-shifter state.
DspControl Encode(const ControlEntry& entry, const EffectsPreset& preset, bool pitchOn);

// The pitch factor of a pitch value 0 to 127: exactly 1 at 64, else value x 2 / 127.
double PitchFactor(int pitch);

// Group sends, in the order the card gets them.
// Band b: left gain (mode left or locked), right gain (right or locked), frequency.
std::vector<DspControl> EqualizerBandControls(const EffectsPreset& preset, int band);
std::vector<DspControl> EqualizerControls(const EffectsPreset& preset);  // bands 0 to 3
std::vector<DspControl> SurroundControls(const EffectsPreset& preset);
std::vector<DspControl> BusControls(const EffectsPreset& preset);
// Source 0: echo, then the sends routed by the pitch shifter; source 1: its two sends;
// sources 2 to 9: nothing.
std::vector<DspControl> SourceControls(const EffectsPreset& preset, int source, bool pitchOn);
std::vector<DspControl> AllSourceControls(const EffectsPreset& preset, bool pitchOn);
// Surround, equalizer, bus, all sources: the boot-up run and "apply all".
std::vector<DspControl> WholePresetControls(const EffectsPreset& preset, bool pitchOn);

// The switches' control numbers and values.
constexpr uint16_t kPitchShifterControl = 11;
constexpr uint16_t kSurroundControl = 110;
constexpr uint16_t kFourSpeakerControl = 96;

// What a switch needs from the program: the DSP port guard, the guarded send (true
// when the card took it) and the error texts to show.
struct SwitchPort {
    std::function<bool()> portsFree;
    std::function<bool(uint16_t control, uint8_t value)> sendAc;
    std::function<void(int error)> showError;  // 3 surround, 4 4-speaker, 5 pitch shifter
};

// The surround switch for a 4-speaker mode change; `fourSpeakerMode` is the mode before
// it. False only when the guard refused (nothing sent); errors of the sends are shown
// and the change goes on.
bool SurroundSwitch(const SwitchPort& port, bool fourSpeakerMode, bool applyWaveAssignment);
// The pitch-shifter switch; false when the guard refused or the card failed it (error 5).
bool PitchShifterSwitch(const SwitchPort& port, bool on);

// The bus dialog's presets: "All values at zero" and "GM/GS".
enum class EBusPreset { AllZero, GmGs };
void ApplyBusPreset(EffectsPreset& preset, EBusPreset which);

} // namespace ravelo
