/*
 * Turns an effects preset into the ordered control messages the card takes. A group function picks
 * control numbers, each is looked up in one shared catalogue, and the entry tells the encoder
 * which preset field to read and how to pack it into bytes. These functions only build lists;
 * sending is left to the caller. The switches work differently: they send at once through the
 * port's callbacks, after its guard agrees, and take their state from an argument, not the preset.
 */
#include "core/Controls.h"

#include <cmath>

namespace ravelo {

namespace {

using E = EEncoding;
using G = EGroup;
constexpr PresetField kNoField{0, 0, 0};

// The equalizer numbers are computed: band 2 has left gain 18, right gain 22 and frequency 26. The
// order of this table does not affect sending; the number lists in the group functions set that.
std::vector<ControlEntry> BuildCatalogue() {
    std::vector<ControlEntry> table;
    for (int b = 0; b < kBands; ++b) {
        table.push_back({static_cast<uint16_t>(16 + b), 1, E::Value, field::EqLeftGain(b), G::Equalizer});
        table.push_back({static_cast<uint16_t>(20 + b), 1, E::Value, field::EqRightGain(b), G::Equalizer});
        table.push_back({static_cast<uint16_t>(24 + b), 1, E::Value, field::EqLeftFrequency(b), G::Equalizer});
    }
    const ControlEntry fixed[] = {
        {48, 1, E::Value, field::kSurroundVolume, G::Surround},
        {49, 1, E::Value, field::kSurroundDelay, G::Surround},
        {51, 1, E::Flag127, field::kFourOutputs, G::Surround},
        {50, 1, E::Flag127, field::kBoost, G::Surround},
        {105, 1, E::Value, field::kReverbType, G::Bus},
        {106, 1, E::Value, field::kChorusType, G::Bus},
        {58, 1, E::Double, field::kReverbLevel, G::Bus},
        {120, 1, E::Value, field::kReverbTime, G::Bus},
        {121, 1, E::Value, field::kReverbFeedback, G::Bus},
        {118, 1, E::Value, field::kChorusRate, G::Bus},
        {116, 1, E::Value, field::kChorusDelay, G::Bus},
        {117, 1, E::Value, field::kChorusFeedback, G::Bus},
        {59, 1, E::Double, field::kChorusLevel, G::Bus},
        {119, 1, E::Value, field::kChorusDepth, G::Bus},
        {42, 1, E::Value, field::kEchoFeedback, G::Source0},
        {41, 1, E::Value, field::kEchoTime, G::Source0},
        {40, 1, E::Value, field::kEchoLevel, G::Source0},
        {13, 2, E::PitchFactor, field::Pitch(0), G::Source0},
        {14, 1, E::WhenPitchOn, field::ReverbSend(0), G::Source0},
        {15, 1, E::WhenPitchOn, field::ChorusSend(0), G::Source0},
        {39, 1, E::WhenPitchOff, field::ReverbSend(0), G::Source0},
        {36, 1, E::WhenPitchOff, field::ChorusSend(0), G::Source0},
        {37, 1, E::Plus127, field::ReverbSend(1), G::Source1},
        {38, 1, E::Plus127, field::ChorusSend(1), G::Source1},
        {kPitchShifterControl, 1, E::Switch, kNoField, G::Switch},
        {kSurroundControl, 1, E::Switch, kNoField, G::Switch},
        {kFourSpeakerControl, 1, E::Switch, kNoField, G::Switch},
    };
    table.insert(table.end(), std::begin(fixed), std::end(fixed));
    return table;
}

// Keeps the order of the given numbers. One without a catalogue entry is skipped silently, so a
// new control needs its entry first.
void Append(std::vector<DspControl>& out, const EffectsPreset& preset, bool pitchOn,
            std::initializer_list<uint16_t> numbers) {
    for (uint16_t number : numbers)
        if (const ControlEntry* entry = FindControl(number))
            out.push_back(Encode(*entry, preset, pitchOn));
}

} // namespace

const std::vector<ControlEntry>& ControlCatalogue() {
    static const std::vector<ControlEntry> table = BuildCatalogue();
    return table;
}

// The pointer stays valid for the program's life, as the table is built once and never changed.
const ControlEntry* FindControl(uint16_t number) {
    for (const ControlEntry& entry : ControlCatalogue())
        if (entry.number == number)
            return &entry;
    return nullptr;
}

double PitchFactor(int pitch) {
    // The formula alone would turn 64 into 128 / 127, about 1.008, so the unchanged pitch is set
    // apart.
    return pitch == kPitchUnchanged ? 1.0 : pitch * 2.0 / 127.0;
}

DspControl Encode(const ControlEntry& entry, const EffectsPreset& preset, bool pitchOn) {
    DspControl control;
    control.number = entry.number;
    control.length = entry.bytes;
    // A switch has no field to read and encodes as 0 here; its real value comes from the switch
    // functions.
    const int value = entry.encoding == E::Switch ? 0 : preset.Value(entry.field);
    int byte = value;
    switch (entry.encoding) {
    case E::Flag127:
        byte = preset.Flag(entry.field) ? 127 : 0;
        break;
    case E::Double:
        byte = value * 2;
        break;
    case E::Plus127:
        byte = (value + 127) & 0xFF;
        break;
    case E::PitchFactor: {
        // Factor 1.0 becomes 16384, sent as bytes 0x00, 0x40. The top value 127 gives factor 2.0
        // and 32768, which still fits two bytes.
        const auto scaled = static_cast<uint32_t>(PitchFactor(value) * 16384.0);
        control.bytes[0] = static_cast<uint8_t>(scaled);
        control.bytes[1] = static_cast<uint8_t>(scaled >> 8);
        return control;
    }
    case E::WhenPitchOn:
        byte = pitchOn ? value : 0;
        break;
    case E::WhenPitchOff:
        byte = pitchOn ? 0 : value;
        break;
    case E::Value:
    case E::Switch:
        break;
    }
    control.bytes[0] = static_cast<uint8_t>(byte);
    return control;
}

std::vector<DspControl> EqualizerBandControls(const EffectsPreset& preset, int band) {
    std::vector<DspControl> out;
    // Without this check band 4 would come out as control 20, the right gain of band 0.
    if (band < 0 || band >= kBands)
        return out;
    const int mode = preset.Value(field::kEqMode);
    const auto b = static_cast<uint16_t>(band);
    if (mode == kEqModeLeft || mode == kEqModeLocked)
        Append(out, preset, false, {static_cast<uint16_t>(16 + b)});
    if (mode == kEqModeRight || mode == kEqModeLocked)
        Append(out, preset, false, {static_cast<uint16_t>(20 + b)});
    // Sent in every mode: the catalogue has one frequency control per band, fed from the left
    // channel's field.
    Append(out, preset, false, {static_cast<uint16_t>(24 + b)});
    return out;
}

std::vector<DspControl> EqualizerControls(const EffectsPreset& preset) {
    std::vector<DspControl> out;
    for (int b = 0; b < kBands; ++b) {
        const std::vector<DspControl> band = EqualizerBandControls(preset, b);
        out.insert(out.end(), band.begin(), band.end());
    }
    return out;
}

std::vector<DspControl> SurroundControls(const EffectsPreset& preset) {
    std::vector<DspControl> out;
    Append(out, preset, false, {48, 49, 51, 50});
    return out;
}

std::vector<DspControl> BusControls(const EffectsPreset& preset) {
    std::vector<DspControl> out;
    Append(out, preset, false, {105, 106, 58, 120, 121, 118, 116, 117, 59, 119});
    return out;
}

std::vector<DspControl> SourceControls(const EffectsPreset& preset, int source, bool pitchOn) {
    std::vector<DspControl> out;
    if (source == 0) {
        Append(out, preset, pitchOn, {42, 41, 40});
        // The two pairs of sends exclude each other: 14 and 15 carry the values with the shifter
        // on, 39 and 36 with it off. The idle pair goes out as 0 after the active one, which
        // clears what an earlier state had set. Pitch itself is sent only while the shifter is on.
        if (pitchOn)
            Append(out, preset, pitchOn, {13, 14, 15, 39, 36});
        else
            Append(out, preset, pitchOn, {39, 36, 14, 15});
    } else if (source == 1) {
        Append(out, preset, pitchOn, {37, 38});
    }
    return out;
}

std::vector<DspControl> AllSourceControls(const EffectsPreset& preset, bool pitchOn) {
    std::vector<DspControl> out;
    for (int s = 0; s < kSources; ++s) {
        const std::vector<DspControl> source = SourceControls(preset, s, pitchOn);
        out.insert(out.end(), source.begin(), source.end());
    }
    return out;
}

std::vector<DspControl> WholePresetControls(const EffectsPreset& preset, bool pitchOn) {
    std::vector<DspControl> out = SurroundControls(preset);
    for (const auto& group : {EqualizerControls(preset), BusControls(preset), AllSourceControls(preset, pitchOn)})
        out.insert(out.end(), group.begin(), group.end());
    return out;
}

bool SurroundSwitch(const SwitchPort& port, bool fourSpeakerMode, bool applyWaveAssignment) {
    if (!port.portsFree())
        return false;
    // The argument is the mode being left: leaving 4-speaker mode sends 127 to the surround
    // control and 0 to the 4-speaker one, entering it sends 0 and then 127.
    const int m = fourSpeakerMode ? 1 : 0;
    if (!port.sendAc(kSurroundControl, static_cast<uint8_t>(127 * m)))
        port.showError(3);
    if (applyWaveAssignment && !port.sendAc(kFourSpeakerControl, static_cast<uint8_t>(127 * (1 - m))))
        port.showError(4);
    return true;
}

bool PitchShifterSwitch(const SwitchPort& port, bool on) {
    if (!port.portsFree())
        return false;
    // Unlike in the surround switch, a failed send also returns false, so the caller cannot tell
    // it from a refusal; only the failure shows an error.
    if (!port.sendAc(kPitchShifterControl, static_cast<uint8_t>(on ? 8 : 0))) {
        port.showError(5);
        return false;
    }
    return true;
}

// Levels are stored at half of what is sent: the GM/GS level of 32 goes out as 64. Only the preset
// changes here; the bus controls must be sent for the card to follow.
void ApplyBusPreset(EffectsPreset& preset, EBusPreset which) {
    const bool gm = which == EBusPreset::GmGs;
    preset.Set(field::kReverbType, 0);
    preset.Set(field::kChorusType, 0);
    preset.Set(field::kReverbLevel, gm ? 32 : 0);
    preset.Set(field::kReverbTime, gm ? 64 : 0);
    preset.Set(field::kReverbFeedback, 0);
    preset.Set(field::kChorusRate, gm ? 3 : 0);
    preset.Set(field::kChorusDelay, gm ? 80 : 0);
    preset.Set(field::kChorusFeedback, gm ? 8 : 0);
    preset.Set(field::kChorusLevel, gm ? 32 : 0);
    preset.Set(field::kChorusDepth, gm ? 19 : 0);
}

} // namespace ravelo
