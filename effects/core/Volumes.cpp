/*
 * Converts between 0 to 127 volumes and 16-bit mixer levels by scaling and truncating.
 * LevelsFromVolumePan and VolumePanFromLevels are near inverses: volume 100 with pan 32 gives
 * 51602 and 26210, which read back as 100 and 32.
 */
#include "core/Volumes.h"

#include <algorithm>

namespace ravelo {

int VolumeFromSlider(uint32_t position) {
    return static_cast<int>((kLevelMax - std::min(position, kLevelMax)) / 512);
}

uint32_t SliderFromVolume(int volume) {
    // The factor 516 leaves 3 at volume 127, so the subtraction can't wrap, and VolumeFromSlider
    // returns the same volume for each result.
    return kLevelMax - 516u * static_cast<uint32_t>(std::clamp(volume, 0, 127));
}

uint32_t LevelFromVolume(int volume) { return static_cast<uint32_t>(std::clamp(volume, 0, 127)) * 512u; }

uint32_t CombinedLevel(uint32_t left, uint32_t right, bool mono) {
    left = std::min(left, kLevelMax);
    right = std::min(right, kLevelMax);
    return mono ? left : (left + right) / 2;
}

StereoLevel LevelsFromVolumePan(int volume, int pan) {
    volume = std::clamp(volume, 0, 127);
    pan = std::clamp(pan, 0, 127);
    double g = volume / 127.0;
    double left = 0, right = 0;
    if (pan > 63) {
        right = g;
        left = g * (127 - pan) / 63.0;
    } else {
        // A trace of level stays in the left channel, so the levels still carry a pan at volume 0.
        if (g == 0)
            g = 0.0001;
        left = g;
        right = g * pan / 63.0;
    }
    left = std::clamp(left, 0.0, 1.0);
    right = std::clamp(right, 0.0, 1.0);
    return {static_cast<uint32_t>(left * kLevelMax), static_cast<uint32_t>(right * kLevelMax)};
}

VolumePan VolumePanFromLevels(uint32_t left, uint32_t right, int pan) {
    VolumePan result{static_cast<int>(std::max(left, right) / 516), pan};
    if (left == 0 && right == 0)
        return result;
    double fraction = right >= left ? 1.0 - left / (2.0 * right) : right / (2.0 * left);
    fraction = std::clamp(fraction, 0.0, 1.0);
    result.pan = static_cast<int>(127 * fraction);
    return result;
}

} // namespace ravelo
