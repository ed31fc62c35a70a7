// The presets file ("Zembra.sfx", and the factory file "Default.sfx") as a byte image.
// Little-endian: u32 preset count N, i32 last used preset number, then N records of
// kPresetSize bytes. Parsing never fails: a file shorter than 4 bytes holds no preset,
// and only the whole records the file really holds count, however large its count
// field. Serialising writes the header and the records it holds; bytes after the last
// counted record are not kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/EffectsPreset.h"

namespace ravelo {

constexpr size_t kPresetHeaderSize = 8;
constexpr const char* kPresetsFileName = "Zembra.sfx";
constexpr const char* kFactoryPresetsFileName = "Default.sfx";

class PresetImage {
public:
    PresetImage() = default;
    static PresetImage Parse(const uint8_t* data, size_t size);
    static PresetImage Parse(const std::vector<uint8_t>& bytes) { return Parse(bytes.data(), bytes.size()); }
    std::vector<uint8_t> Serialise() const;

    int Count() const { return static_cast<int>(records_.size()); }
    // 0 when the file was too short to hold it.
    int32_t LastUsed() const { return lastUsed_; }
    void SetLastUsed(int32_t number) { lastUsed_ = number; }
    // Record n; false (and *preset untouched) when there is none.
    bool Read(int n, EffectsPreset* preset) const;

    // n below the count overwrites record n; n equal to it appends; anything else does
    // nothing and gives false.
    bool Write(int n, const EffectsPreset& preset);
    // Removes records first to first + count - 1 (as many of them as exist); false when
    // first is not a record or count is not positive.
    bool DeleteRun(int first, int count);
    // Moves the `count` records from `first` by `step` places. Down needs
    // N >= first + count + step, up needs first - step >= 0; false otherwise. When the
    // step is not larger than the block (down) or smaller than it (up), the block and
    // the step records beside it exchange places, each keeping its order; otherwise the
    // block swaps with the `count` records that start `step` places away.
    bool MoveBlock(int first, int count, int step, bool down);

private:
    int32_t lastUsed_ = 0;
    std::vector<EffectsPreset> records_;
};

// A list entry: "%03d : %s" with the number and the record's name.
std::string PresetEntryText(int number, const std::string& name);

} // namespace ravelo
