/*
 * Builds the fixed 44-byte header that precedes the samples, deriving its sizes from the frame
 * count, which must therefore be known beforehand.
 */
#include "synth/WaveOutput.h"

#include "common/ByteOrder.h"
#include "synth/Synth.h"

namespace card::synth {

std::vector<uint8_t> WaveHeader(uint32_t frames, uint16_t channels) {
    constexpr uint16_t kBits = 16;
    const uint32_t kFrameBytes = channels * kBits / 8u;
    const uint32_t data = frames * kFrameBytes;
    std::vector<uint8_t> out;
    const auto id = [&](const char* text) { out.insert(out.end(), text, text + 4); };
    id("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 100 stereo frames make 400 data bytes, so
    // 436.
    common::PutU32(out, 36 + data);
    id("WAVE");
    id("fmt ");
    common::PutU32(out, 16);
    common::PutU16(out, 1);  // PCM
    common::PutU16(out, channels);
    common::PutU32(out, kSampleRate);
    common::PutU32(out, kSampleRate * kFrameBytes);
    common::PutU16(out, static_cast<uint16_t>(kFrameBytes));
    common::PutU16(out, kBits);
    id("data");
    common::PutU32(out, data);
    return out;
}

} // namespace card::synth
