#include "synth/WaveOutput.h"

#include "core/ByteOrder.h"
#include "synth/Synth.h"

namespace card::synth {

std::vector<uint8_t> WaveHeader(uint32_t frames) {
    constexpr uint16_t kChannels = 2, kBits = 16;
    constexpr uint32_t kFrameBytes = kChannels * kBits / 8;
    const uint32_t data = frames * kFrameBytes;
    std::vector<uint8_t> out;
    const auto id = [&](const char* text) { out.insert(out.end(), text, text + 4); };
    id("RIFF");
    pendrel::AppendU32(out, 36 + data);
    id("WAVE");
    id("fmt ");
    pendrel::AppendU32(out, 16);
    pendrel::AppendU16(out, 1);  // PCM
    pendrel::AppendU16(out, kChannels);
    pendrel::AppendU32(out, kSampleRate);
    pendrel::AppendU32(out, kSampleRate * kFrameBytes);
    pendrel::AppendU16(out, static_cast<uint16_t>(kFrameBytes));
    pendrel::AppendU16(out, kBits);
    id("data");
    pendrel::AppendU32(out, data);
    return out;
}

} // namespace card::synth
