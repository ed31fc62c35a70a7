/*
 * Feeds raw bytes to two preset file parsers and checks what comes out, from record counts to the
 * control messages a preset would send. Both targets end in CheckControls for each preset, so a
 * parser or converter that lets an out-of-range value through is caught at the sending side too.
 * Seeds builds the inputs with the same image class and the same tag and record sizes that the
 * parsers use. The targets and seeds are tied together by the name strings alone.
 */
#include "PresetTargets.h"

#include <cstring>

#include "core/Controls.h"
#include "core/EarlierPresets.h"
#include "core/PresetImage.h"

namespace ravelo::fuzz {

using fuzz_support::Check;

namespace {

// Lists the fields whose raw values EarlierPresetsFile compares with their maximum. A field
// missing from this list escapes that check, so a new one has to be added here as well.
std::vector<PresetField> AllFields() {
    std::vector<PresetField> fields = {
        field::kFourOutputs,   field::kBoost,        field::kOnInputs,     field::kOnMidi,
        field::kReverbType,    field::kChorusType,   field::kSurroundVolume, field::kSurroundDelay,
        field::kEqMode,        field::kReverbLevel,  field::kReverbTime,   field::kReverbFeedback,
        field::kChorusRate,    field::kChorusDelay,  field::kChorusFeedback, field::kChorusLevel,
        field::kChorusDepth,   field::kEchoFeedback, field::kEchoTime,     field::kEchoLevel};
    for (int b = 0; b < kBands; ++b)
        fields.insert(fields.end(), {field::EqLeftGain(b), field::EqLeftFrequency(b), field::EqRightGain(b),
                                     field::EqRightFrequency(b)});
    for (int s = 0; s < kSources; ++s)
        fields.insert(fields.end(), {field::ReverbSend(s), field::ChorusSend(s), field::Pitch(s), field::Volume(s),
                                     field::Pan(s)});
    return fields;
}

// Every control of the preset carries a value its encoding allows.
void CheckControls(const EffectsPreset& preset) {
    // The pitch state changes which controls are sent, so both lists are walked.
    for (bool pitchOn : {false, true}) {
        for (const DspControl& control : WholePresetControls(preset, pitchOn)) {
            const ControlEntry* entry = FindControl(control.number);
            // Check aborts on a null entry, which is what allows the switch below to read entry
            // without another test.
            Check(entry && entry->bytes == control.length);
            const int byte = control.bytes[0];
            switch (entry->encoding) {
            case EEncoding::Flag127:
                Check(byte == 0 || byte == 127);
                break;
            case EEncoding::Double:
                // A doubled 0 to 127 value is even and ends at 254, so an odd byte means that the
                // doubling was skipped.
                Check(byte <= 254 && byte % 2 == 0);
                break;
            case EEncoding::PitchFactor:
                // The factor travels low byte first. 0x8000, sent as bytes 0 and 128, is the top
                // of the range.
                Check((control.bytes[0] | control.bytes[1] << 8) <= 0x8000);
                break;
            case EEncoding::Value:
            case EEncoding::WhenPitchOn:
            case EEncoding::WhenPitchOff:
                Check(byte <= entry->field.max);
                break;
            case EEncoding::Plus127:
            case EEncoding::Switch:
                break;
            }
        }
    }
}

std::vector<uint8_t> PresetsFileSeed(int count) {
    PresetImage image;
    for (int i = 0; i < count; ++i) {
        EffectsPreset preset;
        preset.SetName("Preset " + std::to_string(i));
        preset.Set(field::kEqMode, i % 3);
        preset.Set(field::Pitch(0), 64);
        // The send grows with the index to tell the records apart; with seven presets it ends at
        // 60.
        preset.Set(field::ReverbSend(1), 10 * i);
        preset.Set(field::kSurroundVolume, 200);
        image.Write(i, preset);
    }
    image.SetLastUsed(count - 1);
    return image.Serialise();
}

std::vector<uint8_t> EarlierSeed(int count) {
    // The zero fill also ends the name, since the copy below brings ten characters and no
    // terminator. A count of 0 leaves the tag alone, which is still a valid file.
    std::vector<uint8_t> file(kEarlierTagSize + count * kEarlierRecordSize, 0);
    std::memcpy(file.data(), kEarlierTag, kEarlierTagSize);
    for (int k = 0; k < count; ++k) {
        uint8_t* record = file.data() + kEarlierTagSize + k * kEarlierRecordSize;
        std::memcpy(record, "Old preset", 10);
        record[16] = 3;
        record[22] = 200;
        record[48] = 100;
        record[72] = 250;
        record[92] = 254;
        record[96] = 120;
    }
    return file;
}

} // namespace

bool PresetsFile(const std::uint8_t* data, std::size_t size) {
    PresetImage image = PresetImage::Parse(data, size);
    const int count = image.Count();
    // The size is compared with the header first because the unsigned subtraction would wrap for a
    // shorter input.
    Check(size < kPresetHeaderSize ? count == 0 : static_cast<size_t>(count) <= (size - kPresetHeaderSize) / kPresetSize);
    for (int i = 0; i < count; ++i) {
        EffectsPreset preset;
        Check(image.Read(i, &preset));
        Check(preset.Name().size() <= kPresetNameMax && preset.Name().find('\0') == std::string::npos);
        CheckControls(preset);
    }
    const std::vector<uint8_t> bytes = image.Serialise();
    Check(bytes.size() == kPresetHeaderSize + count * kPresetSize);
    // The output is compared with its own second pass and not with the input, which may end in a
    // partial record.
    Check(PresetImage::Parse(bytes).Serialise() == bytes);

    // The page's commands, steered by the input's first bytes.
    if (count > 0 && size > 0) {
        // The count test above keeps the modulo from dividing by zero. The run starts at an
        // existing preset and is 1 to 4 long, so it may reach past the end.
        const int first = data[0] % count, selected = 1 + (size > 1 ? data[1] % 4 : 0);
        for (int step : {1, 5})
            for (bool down : {true, false}) {
                // Every move starts from a fresh copy, so one combination can't influence the
                // next.
                PresetImage moved = image;
                moved.MoveBlock(first, selected, step, down);
                Check(moved.Count() == count);
            }
        PresetImage shorter = image;
        Check(shorter.DeleteRun(first, selected));
        // A run past the end deletes only what is there: 7 presets with first 5 and selected 4
        // leave max(3, 5) = 5.
        Check(shorter.Count() == std::max(count - selected, first));
        PresetImage longer = image;
        // Writing at index count, one past the last preset, appends.
        Check(longer.Write(count, EffectsPreset()) && longer.Count() == count + 1);
    }
    return size >= kPresetHeaderSize;
}

bool EarlierPresetsFile(const std::uint8_t* data, std::size_t size) {
    const EarlierFile file = ParseEarlierFile(data, size);
    Check(file.tagged || file.records.empty());
    if (file.tagged)
        Check(file.records.size() == (size - kEarlierTagSize) / kEarlierRecordSize);
    EffectsPreset base;
    base.SetName("Default");
    base.Set(field::Pitch(0), 64);
    const std::vector<PresetField> fields = AllFields();
    for (const uint8_t* record : file.records) {
        const EffectsPreset preset = ConvertEarlierRecord(record, base);
        Check(preset.Name().size() <= 14);
        for (const PresetField& f : fields)
            Check(preset.Raw(f) <= f.max);
        // The pitch has to come out as the 64 set in base, whatever the record holds.
        Check(preset.Raw(field::Pitch(0)) == 64);
        CheckControls(preset);
    }
    return file.tagged;
}

const std::vector<Target>& Targets() {
    // Built once on the first call and kept until the program ends, so the returned reference
    // stays valid.
    static const std::vector<Target> targets = {{"presets_file", PresetsFile},
                                                {"earlier_presets", EarlierPresetsFile}};
    return targets;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Seeds(const std::string& target) {
    if (target == "presets_file")
        return {{"one.sfx", PresetsFileSeed(1)}, {"seven.sfx", PresetsFileSeed(7)}};
    if (target == "earlier_presets")
        return {{"tag-only.dat", EarlierSeed(0)}, {"two.dat", EarlierSeed(2)}};
    return {};
}

} // namespace ravelo::fuzz
