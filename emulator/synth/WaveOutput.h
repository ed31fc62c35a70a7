// The card's recorded outputs as RIFF WAVE files: 16-bit PCM at 44,100 Hz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace card::synth {

constexpr size_t kWaveHeaderBytes = 44;

// The header of a file of `frames` frames of `channels` channels (RIFF, "fmt ", "data"
// chunk header): stereo for the synthesizer's output, four for a wave output's speakers.
std::vector<uint8_t> WaveHeader(uint32_t frames, uint16_t channels = 2);

} // namespace card::synth
