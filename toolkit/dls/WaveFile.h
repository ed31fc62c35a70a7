// A DLS pool wave as the bank stores it: a RIFF WAVE with a "fmt " chunk for mono 16-bit
// data, the "data" chunk (8-bit waves widened) and a 60-byte "smpl" chunk with one loop.
// A wave without a loop gets 8 zero samples and a loop over its last 8 samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dls/DlsCollection.h"
#include "format/Bank94k.h"
#include "format/ByteStream.h"

namespace toolkit::dls {

constexpr std::uint32_t kSilentTail = 8;            // zero samples after an unlooped wave
constexpr std::uint32_t kSmplChunkSize = 60;
// Last sample an instrument may use: what the compiler's clipping leaves of a long wave
// (262,122 = 0x3FFEA). The 0x3FFEF of a full page would make a wave of exactly 0x3FFF0
// samples, which is not clipped and fits no sample page.
constexpr std::uint32_t kMaxStoredLast = 262122;

// True when the loop of `info` lies inside a wave of `count` samples.
bool LoopInside(const SampleInfo& info, std::uint32_t count);

// The samples of the wave in the bank: its own, plus the silent tail when it has no
// usable loop of its own.
std::uint32_t StoredLength(const WaveRecord& wave);

// The 8-bit samples of a source as the bank stores them, 16 bits each: bytes 2i and
// 2i + 1 are 0 and the unsigned sample at parent offset i less 128, so the 8-bit wave at
// parent offset o reads from 2o on.
class WidenedSource : public ByteSource {
public:
    explicit WidenedSource(ByteSource& parent) : parent_(parent) {}
    std::uint64_t Size() const override { return 2 * parent_.Size(); }
    std::size_t ReadAt(std::uint64_t offset, void* dest, std::size_t count) override;
    const std::string& Name() const override { return parent_.Name(); }

private:
    ByteSource& parent_;
    common::Bytes scratch_;
};

// The bytes of the WAVE file of `wave`.
std::uint64_t WaveFileSize(const WaveRecord& wave);

// Writes the WAVE file of `wave` to `out`: its samples are the wave.sampleCount 16-bit
// samples of `samples` from `offset` on (written with WriteFrom, so that a PieceFile
// refers to them), followed by the silent tail of an unlooped wave.
CopyStatus WriteWaveFile(const WaveRecord& wave, ByteSource& samples, std::uint64_t offset, ByteSink& out);

// The same with the wave's own samples in the DLS file `dls`; `widened` is a
// WidenedSource over `dls`, for 8-bit waves.
CopyStatus WriteDlsWaveFile(ByteSource& dls, ByteSource& widened, const WaveRecord& wave, ByteSink& out);

// Reads the wave's samples from the DLS file and builds its WAVE file. False, with
// `error`, when the samples cannot be read.
bool BuildWaveFile(ByteSource& dls, const WaveRecord& wave, common::Bytes& file, std::string& error);

// Reads the wave's samples as 16-bit values (8-bit waves widened as the bank stores
// them). False, with `error`, when they cannot be read.
bool ReadWaveSamples(ByteSource& dls, const WaveRecord& wave, std::vector<std::int16_t>& samples,
                     std::string& error);

// Writes the WAVE file of `wave` holding `samples` (its sample count of them) to `out`.
CopyStatus WriteWaveFileFrom(const WaveRecord& wave, const std::vector<std::int16_t>& samples, ByteSink& out);

// The last sample an instrument may play: the wave's length + 7, at most kMaxStoredLast. A looped
// wave stores no silent tail of its own; the compiler pads it with zeros, so a region
// that drops the wave's loop still ends on silence.
std::uint32_t LastPlayable(const WaveRecord& wave);

// The wave's "PCMX" entry (offset left 0): first 0, last LastPlayable, check sum 0, one
// use, the DLS width.
WaveIndexEntry WaveEntry(const std::string& indexName, const WaveRecord& wave);

} // namespace toolkit::dls
