// The card's recorded output as a RIFF WAVE file: 16-bit stereo PCM at 44,100 Hz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace card::synth {

constexpr size_t kWaveHeaderBytes = 44;

// The header of a file of `frames` stereo frames (RIFF, "fmt ", "data" chunk header).
std::vector<uint8_t> WaveHeader(uint32_t frames);

} // namespace card::synth
