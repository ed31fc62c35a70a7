/*
 * Turns one DLS pool wave into a mono 16-bit RIFF WAVE and supplies the numbers for its index
 * entry. The writing routes meet in WriteAround, which sends a head built from the wave record,
 * then the samples a callback writes, then a tail with any silence and the "smpl" chunk.
 * StoredLength ties these together: the head's lengths, the tail's padding and WaveFileSize come
 * from it, so they hold only while the callback writes exactly 2 × sampleCount bytes. 8-bit
 * samples are widened through WidenedHigh, either during the copy by WidenedSource or in memory by
 * ReadWaveSamples.
 */
#include "dls/WaveFile.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "format/Message.h"

using namespace common;

namespace toolkit::dls {

bool LoopInside(const SampleInfo& info, std::uint32_t count) {
    // The order of the tests matters: loopStart < count must hold before count - loopStart is
    // taken, or the unsigned difference would wrap. Comparing with the difference also avoids the
    // sum loopStart + loopLength, which could overflow. With count 100 and start 90, a length of
    // 10 passes and 11 does not.
    return info.HasLoop() && info.loopLength > 0 && info.loopStart < count &&
           info.loopLength <= count - info.loopStart;
}

namespace {

// Decides both the padding and the loop points, so StoredLength and WaveFileTail must ask the same
// question. A loop that runs past the samples counts as no loop.
bool WaveHasLoop(const WaveRecord& wave) {
    return wave.hasSampleInfo && LoopInside(wave.sampleInfo, wave.sampleCount);
}

void PutRiffHeader(Bytes& out, const char* id, std::uint64_t length) {
    out.insert(out.end(), id, id + 4);
    PutU32(out, static_cast<std::uint32_t>(length));
}

constexpr std::uint32_t kFmtChunkSize = 16;
// "WAVE", then the headers and data of "fmt ", "data" and "smpl".
constexpr std::uint64_t kWaveFormBytes = 4 + 8 + kFmtChunkSize + 8 + 8 + kSmplChunkSize;

} // namespace

std::uint32_t StoredLength(const WaveRecord& wave) {
    return WaveHasLoop(wave) ? wave.sampleCount : wave.sampleCount + kSilentTail;
}

// The leading 8 are the RIFF id and length field, which the RIFF length itself leaves out. An
// unlooped wave of 100 samples stores 108, which gives 8 + 104 + 216 = 328 bytes.
std::uint64_t WaveFileSize(const WaveRecord& wave) { return 8 + kWaveFormBytes + 2ull * StoredLength(wave); }

namespace {

// Any width other than 16 is treated as one byte per sample.
std::size_t BytesPerSample(const WaveRecord& wave) { return wave.bitsPerSample == 16 ? 2 : 1; }

bool ReadRaw(ByteSource& dls, const WaveRecord& wave, Bytes& raw, std::string& error) {
    try {
        raw.resize(static_cast<std::size_t>(wave.sampleCount) * BytesPerSample(wave));
    } catch (const std::bad_alloc&) {
        error = Format("no memory for wave \"%s\"", wave.name.c_str());
        return false;
    }
    if (!dls.ReadExact(wave.dataOffset, raw.data(), raw.size())) {
        error = Format("samples of wave \"%s\" cut: %s", wave.name.c_str(), dls.Name().c_str());
        return false;
    }
    return true;
}

// Unsigned 8-bit s becomes the 16-bit value with low byte 0 and high byte s − 128.
std::uint8_t WidenedHigh(std::uint8_t s) { return static_cast<std::uint8_t>(s - 128); }

// The RIFF WAVE up to the data chunk's samples.
Bytes WaveFileHead(const WaveRecord& wave) {
    Bytes head;
    PutRiffHeader(head, "RIFF", WaveFileSize(wave) - 8);
    head.insert(head.end(), {'W', 'A', 'V', 'E'});
    PutRiffHeader(head, "fmt ", kFmtChunkSize);
    PutU16(head, 1);
    PutU16(head, 1);
    PutU32(head, wave.sampleRate);
    // Bytes per second: one channel of two bytes per sample, whatever the width in the DLS file.
    PutU32(head, wave.sampleRate * 2);
    PutU16(head, 2);
    PutU16(head, 16);
    PutRiffHeader(head, "data", 2ull * StoredLength(wave));
    return head;
}

// The silent tail and the "smpl" chunk.
Bytes WaveFileTail(const WaveRecord& wave) {
    const std::uint32_t length = StoredLength(wave);
    Bytes tail(2ull * (length - wave.sampleCount), 0);
    const SampleInfo info = wave.hasSampleInfo ? wave.sampleInfo : SampleInfo{};
    std::uint32_t loopStart = 0, loopEnd = 0;
    // The loop end is inclusive: start 10 and length 20 give 10 to 29. An unlooped wave of 100
    // samples is stored as 108 and loops from 99 to 107.
    if (WaveHasLoop(wave)) {
        loopStart = info.loopStart;
        loopEnd = info.loopStart + info.loopLength - 1;
    } else {
        // Over the last sample and the silent tail: length − 9 to length − 1.
        loopStart = wave.sampleCount == 0 ? 0 : wave.sampleCount - 1;
        loopEnd = length - 1;
    }
    // The pitch fraction is the part of a semitone above the unity note, so a negative
    // fine tune lowers the note by one and takes the rest.
    int unity = info.unityNote;
    int fine = info.fineTune;
    // A unity note of 60 with a fine tune of -30 becomes note 59 and 70 hundredths; 60 with 250
    // becomes 62 and 50. Afterwards fine lies in 0 to 99, which the conversion to an unsigned
    // fraction below needs.
    while (fine < 0) {
        fine += 100;
        --unity;
    }
    unity += fine / 100;
    fine %= 100;
    PutRiffHeader(tail, "smpl", kSmplChunkSize);
    PutU32(tail, 0);  // manufacturer
    PutU32(tail, 0);  // product
    // Sample period in nanoseconds, rounded to the nearest: 44,100 Hz gives 22,676.
    PutU32(tail, static_cast<std::uint32_t>(std::lround(1e9 / wave.sampleRate)));
    PutU32(tail, static_cast<std::uint32_t>(std::clamp(unity, 0, 127)));
    // Hundredths of a semitone scaled to a 32-bit fraction, where 2^32 would be a whole semitone:
    // 50 gives 0x80000000. As fine is at most 99, the result fits.
    PutU32(tail, static_cast<std::uint32_t>(fine * 4294967296.0 / 100.0));
    PutU32(tail, 0);  // SMPTE format
    PutU32(tail, 0);  // SMPTE offset
    PutU32(tail, 1);  // loops
    PutU32(tail, 0);  // sampler data
    PutU32(tail, 0);  // loop identifier
    PutU32(tail, 0);  // forward loop
    PutU32(tail, loopStart);
    PutU32(tail, loopEnd);
    PutU32(tail, 0);  // fraction
    PutU32(tail, 0);  // endless
    return tail;
}

} // namespace

std::size_t WidenedSource::ReadAt(std::uint64_t offset, void* dest, std::size_t count) {
    constexpr std::size_t kBlock = 0x10000;
    auto* out = static_cast<std::uint8_t*>(dest);
    std::size_t done = 0;
    while (done < count) {
        const std::uint64_t at = offset + done;
        const std::uint64_t first = at / 2;
        // Counts the parent samples that cover the rest of the request, rounding up so that a
        // half-wanted sample is still read. Offset 5 and count 4 ask for bytes 5 to 8: first is 2
        // and wanted is (5 + 4 + 1) / 2 - 2 = 3, samples 2 to 4. One turn reads at most 65,536 of
        // them, which bounds scratch_.
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, (at + (count - done) + 1) / 2 - first));
        scratch_.resize(wanted);
        const std::size_t got = parent_.ReadAt(first, scratch_.data(), wanted);
        // The widened bytes of what was read, from `at` on.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, 2 * got - (at & 1)));
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t b = at + i;
            out[done + i] = (b & 1) == 0 ? 0 : WidenedHigh(scratch_[static_cast<std::size_t>(b / 2 - first)]);
        }
        done += n;
        if (got != wanted)
            break;
    }
    return done;
}

namespace {

// The head, the samples `writeSamples` writes, the tail.
template <typename WriteSamples>
CopyStatus WriteAround(const WaveRecord& wave, ByteSink& out, WriteSamples writeSamples) {
    // Both ends are built before anything is written, and the first failure ends the sequence.
    // What has already reached `out` by then is not taken back.
    const Bytes head = WaveFileHead(wave), tail = WaveFileTail(wave);
    if (!out.Write(head.data(), head.size()))
        return CopyStatus::ShortWrite;
    const CopyStatus written = writeSamples();
    if (written != CopyStatus::Ok)
        return written;
    return out.Write(tail.data(), tail.size()) ? CopyStatus::Ok : CopyStatus::ShortWrite;
}

} // namespace

CopyStatus WriteWaveFile(const WaveRecord& wave, ByteSource& samples, std::uint64_t offset, ByteSink& out) {
    return WriteAround(wave, out, [&] { return out.WriteFrom(samples, offset, 2ull * wave.sampleCount); });
}

CopyStatus WriteDlsWaveFile(ByteSource& dls, ByteSource& widened, const WaveRecord& wave, ByteSink& out) {
    // Widening doubles every position, so 8-bit samples at file offset 100 are read from offset
    // 200 of `widened`.
    return BytesPerSample(wave) == 2 ? WriteWaveFile(wave, dls, wave.dataOffset, out)
                                     : WriteWaveFile(wave, widened, 2 * wave.dataOffset, out);
}

bool BuildWaveFile(ByteSource& dls, const WaveRecord& wave, Bytes& file, std::string& error) {
    file.clear();
    VectorSink sink(file);
    WidenedSource widened(dls);
    switch (WriteDlsWaveFile(dls, widened, wave, sink)) {
    case CopyStatus::Ok:
        return true;
    case CopyStatus::NoMemory:
        error = Format("no memory for wave \"%s\"", wave.name.c_str());
        return false;
    default:
        error = Format("samples of wave \"%s\" cut: %s", wave.name.c_str(), dls.Name().c_str());
        return false;
    }
}

bool ReadWaveSamples(ByteSource& dls, const WaveRecord& wave, std::vector<std::int16_t>& samples,
                     std::string& error) {
    Bytes raw;
    if (!ReadRaw(dls, wave, raw, error))
        return false;
    // Reached only after a full read, so `samples` keeps its old contents on failure. An 8-bit 200
    // becomes 72 × 256 = 18,432, 128 becomes 0 and 0 becomes -32,768.
    samples.resize(wave.sampleCount);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = BytesPerSample(wave) == 2
                         ? static_cast<std::int16_t>(LoadU16(raw.data() + 2 * i))
                         : static_cast<std::int16_t>(WidenedHigh(raw[i]) << 8);
    return true;
}

CopyStatus WriteWaveFileFrom(const WaveRecord& wave, const std::vector<std::int16_t>& samples, ByteSink& out) {
    Bytes data;
    data.reserve(2ull * wave.sampleCount);
    // Runs to the wave's sample count, not the vector's size: missing samples become zeros and
    // surplus ones are dropped, so the data matches the lengths in the head.
    for (std::size_t i = 0; i < wave.sampleCount; ++i)
        PutU16(data, static_cast<std::uint16_t>(i < samples.size() ? samples[i] : 0));
    // Written, not referred to: `data` goes when this returns.
    return WriteAround(wave, out, [&] { return out.Write(data.data(), data.size()) ? CopyStatus::Ok : CopyStatus::ShortWrite; });
}

std::uint32_t LastPlayable(const WaveRecord& wave) {
    // The sum is made in 64 bits so that a huge sample count cannot wrap to a small last sample.
    // 100 samples give 107; from 262,115 samples on, the cap is the result.
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(wave.sampleCount) + kSilentTail - 1, kMaxStoredLast));
}

WaveIndexEntry WaveEntry(const std::string& indexName, const WaveRecord& wave) {
    WaveIndexEntry entry;
    entry.name = indexName;
    entry.first = 0;
    entry.last = LastPlayable(wave);
    entry.checkSum = 0;
    entry.refCount = 1;
    // Keeps 8 for an 8-bit wave although its stored samples are 16 bits wide.
    entry.width = wave.bitsPerSample;
    return entry;
}

} // namespace toolkit::dls
