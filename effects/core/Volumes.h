// The arithmetic between the console's volume sliders and knobs, the preset's volume and
// pan fields, and the system mixer's levels (0 to 65535 per channel).
#pragma once

#include <cstdint>

namespace ravelo {

constexpr uint32_t kLevelMax = 65535;

// The general page's vertical sliders run 0 to 65535 with the top meaning loud.
// The volume (0 to 127) a slider position stands for: (65535 - position) / 512.
int VolumeFromSlider(uint32_t position);
// The slider position of a volume: 65535 - 516 x volume.
uint32_t SliderFromVolume(int volume);
// The line-in or MIDI level written for a volume: volume x 512.
uint32_t LevelFromVolume(int volume);
// What a control's channels read back comes to: the left one for a mono control, else
// the mean of both, each held to 65535.
uint32_t CombinedLevel(uint32_t left, uint32_t right, bool mono);

// The effects page's mixer write for one source: both channels from volume V and pan P
// (0 to 127), pan 63 and below turning the right channel down, above 63 the left one.
struct StereoLevel {
    uint32_t left, right;
};
StereoLevel LevelsFromVolumePan(int volume, int pan);

// A mixer change read back as the source's volume and pan: volume max(L, R) / 516; the
// pan stays `pan` when both channels are 0.
struct VolumePan {
    int volume, pan;
};
VolumePan VolumePanFromLevels(uint32_t left, uint32_t right, int pan);

} // namespace ravelo
