// Wave files as the compiler reads them. ".wav": RIFF WAVE, mono, 16-bit; the "fmt "
// and "data" chunks. ".smp": a 112-byte header, the 32-bit sample count at byte 112 and
// the 16-bit samples from byte 116 on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/ByteStream.h"
#include "format/Message.h"

namespace toolkit {

constexpr std::size_t kSmpCountOffset = 112;
constexpr std::size_t kSmpSamplesOffset = 116;
constexpr std::size_t kRiffHeaderSize = 12;
constexpr std::size_t kFmtMinimumSize = 16;
constexpr std::uint32_t kMaxWavEndPadding = 32;  // zero samples a ".wav" may lack at its end

enum class WaveKind { Wav, Smp };

struct WaveData {
    WaveKind kind = WaveKind::Wav;
    std::uint32_t sampleCount = 0;
    std::uint64_t samplesOffset = 0;  // offset of sample 0 in the source read
    // Offset of sample `index`: where the reader is placed for the first sample used.
    std::uint64_t SampleOffset(std::uint32_t index) const { return samplesOffset + 2ull * index; }
};

// Reads the header of a whole wave file of the given kind. ".wav": the sub-chunks after
// the 12-byte RIFF header are walked (odd lengths followed by their pad byte); an
// identifier whose bytes 3 and 4 are "fa" is a "fact" chunk shifted two bytes on, and the
// walk goes on after it. Messages, with `name`: ".wav Format not supported (%s nChan=%d
// nBits=%d)", "Can't find 'fmt ' chunk (%s)", "Can't find 'data' chunk (%s)", and a
// note for sample data that runs past the end of the file.
bool ReadWaveFile(ByteSource& file, WaveKind kind, const std::string& name, WaveData& wave, const MessageSink& sink);

// Reads the wave chunk at `offset` of a bank file; its identifier (".WAV" or ".SMP")
// selects the reader, any other gives "Sample type unknown (%s)". The sample offset is
// in the bank file.
bool ReadWaveChunk(ByteSource& bank, std::uint64_t offset, const std::string& name, WaveData& wave,
                   const MessageSink& sink);

enum class RangeStatus {
    Ok,
    BeyondFile,  // "Error : required size > file size (%s)\n"
    Reversed,    // first sample used after the last
};

// The samples stored for [first, last]: `stored` from the file, then `pad` zero samples.
// A ".wav" may lack up to 32 samples at its end, which are padded; any other shortfall,
// and a range that starts beyond the file, is BeyondFile.
struct StoredRange {
    std::uint32_t stored = 0;
    std::uint32_t pad = 0;
};
RangeStatus ComputeStoredRange(const WaveData& wave, std::uint32_t first, std::uint32_t last, StoredRange& range);

// A mono 16-bit RIFF WAVE file; `extraChunks` (whole chunks) go between "fmt " and "data".
common::Bytes BuildWavFile(const std::vector<std::int16_t>& samples, std::uint32_t rate, const common::Bytes& extraChunks = {});

// A ".smp" file: a zero 112-byte header, the sample count, the samples.
common::Bytes BuildSmpFile(const std::vector<std::int16_t>& samples);

} // namespace toolkit
