// The effects console's preset record: 284 bytes, the same layout in memory and in the
// presets file. The record is kept as its bytes, so that reserved bytes and the unused
// upper bytes of a slot survive a read and a write unchanged; fields are reached through
// named descriptors. A field's value is the first byte of its slot; setting a field
// writes the value there and zeroes the rest of the slot.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ravelo {

constexpr size_t kPresetSize = 284;
constexpr size_t kPresetNameSize = 16;
constexpr size_t kPresetNameMax = 15;  // characters before the terminator
constexpr int kSources = 10;
constexpr int kBands = 4;

// One field: where its slot lies, how wide the slot is and the largest valid value.
struct PresetField {
    uint16_t offset;
    uint8_t size;
    uint8_t max;
};

namespace field {
constexpr PresetField kFourOutputs{16, 4, 1};
constexpr PresetField kBoost{20, 4, 1};
constexpr PresetField kOnInputs{24, 4, 1};
constexpr PresetField kOnMidi{28, 4, 1};
constexpr PresetField kReverbType{32, 1, 7};
constexpr PresetField kChorusType{33, 1, 7};
constexpr PresetField kSurroundVolume{34, 1, 255};
constexpr PresetField kSurroundDelay{35, 1, 127};
constexpr PresetField kEqMode{52, 4, 2};
constexpr PresetField kReverbLevel{56, 2, 127};
constexpr PresetField kReverbTime{58, 2, 127};
constexpr PresetField kReverbFeedback{60, 2, 127};
constexpr PresetField kChorusRate{62, 2, 127};
constexpr PresetField kChorusDelay{64, 2, 127};
constexpr PresetField kChorusFeedback{66, 2, 127};
constexpr PresetField kChorusLevel{68, 2, 127};
constexpr PresetField kChorusDepth{70, 2, 127};
constexpr PresetField kEchoFeedback{72, 2, 127};
constexpr PresetField kEchoTime{74, 2, 127};
constexpr PresetField kEchoLevel{76, 4, 127};

// Band b (0 to 3) of the equalizer; the right frequency is stored, never sent.
constexpr PresetField EqLeftGain(int b) { return {static_cast<uint16_t>(36 + 2 * b), 1, 127}; }
constexpr PresetField EqLeftFrequency(int b) { return {static_cast<uint16_t>(37 + 2 * b), 1, 127}; }
constexpr PresetField EqRightGain(int b) { return {static_cast<uint16_t>(44 + 2 * b), 1, 127}; }
constexpr PresetField EqRightFrequency(int b) { return {static_cast<uint16_t>(45 + 2 * b), 1, 127}; }
// Source s (0 to 9): 0 line in and the other inputs, 1 the internal MIDI synthesiser.
constexpr PresetField ReverbSend(int s) { return {static_cast<uint16_t>(80 + 4 * s), 4, 127}; }
constexpr PresetField ChorusSend(int s) { return {static_cast<uint16_t>(120 + 4 * s), 4, 127}; }
constexpr PresetField Pitch(int s) { return {static_cast<uint16_t>(160 + 4 * s), 4, 127}; }
constexpr PresetField Volume(int s) { return {static_cast<uint16_t>(240 + 2 * s), 2, 127}; }
constexpr PresetField Pan(int s) { return {static_cast<uint16_t>(260 + 2 * s), 2, 127}; }
} // namespace field

constexpr int kEqModeLeft = 0;
constexpr int kEqModeRight = 1;
constexpr int kEqModeLocked = 2;
constexpr int kPitchUnchanged = 64;
constexpr int kPanCentre = 63;

class EffectsPreset {
public:
    EffectsPreset() { bytes_.fill(0); }

    // From the first kPresetSize bytes at `data`.
    static EffectsPreset FromBytes(const uint8_t* data);
    const std::array<uint8_t, kPresetSize>& Bytes() const { return bytes_; }

    // The first byte of the field's slot, as stored.
    int Raw(const PresetField& f) const { return bytes_[f.offset]; }
    // The stored value held to the field's range.
    int Value(const PresetField& f) const;
    // Writes the value (held to the field's range) and zeroes the rest of the slot.
    void Set(const PresetField& f, int value);
    bool Flag(const PresetField& f) const { return Raw(f) != 0; }

    // The name: the bytes before the first NUL, at most 15 characters (a record whose
    // name lacks its terminator shows its first 15).
    std::string Name() const;
    // Stores at most 15 characters and zeroes the rest of the name field.
    void SetName(const std::string& name);

    bool operator==(const EffectsPreset& other) const { return bytes_ == other.bytes_; }
    bool operator!=(const EffectsPreset& other) const { return !(*this == other); }

private:
    std::array<uint8_t, kPresetSize> bytes_;
};

} // namespace ravelo
