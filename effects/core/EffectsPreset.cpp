/*
 * Keeps a preset as raw bytes and applies the field limits at access: reading caps the returned
 * value but leaves an oversized stored byte as it is, while setting clamps what goes into the
 * record.
 */
#include "core/EffectsPreset.h"

#include <algorithm>
#include <cstring>

namespace ravelo {

EffectsPreset EffectsPreset::FromBytes(const uint8_t* data) {
    EffectsPreset preset;
    std::memcpy(preset.bytes_.data(), data, kPresetSize);
    return preset;
}

int EffectsPreset::Value(const PresetField& f) const { return std::min(Raw(f), static_cast<int>(f.max)); }

void EffectsPreset::Set(const PresetField& f, int value) {
    std::fill_n(bytes_.begin() + f.offset, f.size, uint8_t{0});
    bytes_[f.offset] = static_cast<uint8_t>(std::clamp(value, 0, static_cast<int>(f.max)));
}

std::string EffectsPreset::Name() const {
    size_t length = 0;
    while (length < kPresetNameMax && bytes_[length] != 0)
        ++length;
    return std::string(reinterpret_cast<const char*>(bytes_.data()), length);
}

void EffectsPreset::SetName(const std::string& name) {
    std::fill_n(bytes_.begin(), kPresetNameSize, uint8_t{0});
    // At most 15 of the 16 zeroed bytes are overwritten, so the stored name keeps its terminating
    // NUL.
    const size_t length = std::min(name.size(), kPresetNameMax);
    std::memcpy(bytes_.data(), name.data(), length);
}

} // namespace ravelo
