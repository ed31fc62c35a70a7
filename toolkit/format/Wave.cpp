/*
 * Finds the 16-bit samples in wave files and in the wave chunks of a bank, works out which of them
 * a sample range takes, and builds small files of both kinds. The readers fill a WaveData with a
 * count and an offset and leave the samples where they are. ReadWaveChunk runs ReadWaveFile on a
 * slice of the bank and then moves the offset back into bank terms. ComputeStoredRange relies on
 * the count that a successful read has checked against the source size.
 */
#include "format/Wave.h"

#include <cstring>

#include "format/Chunk.h"

using namespace common;

namespace toolkit {

namespace {

// Dividing the room by 2 avoids doubling a 32-bit count. An odd last byte is not a sample: with
// offset 116 and size 121, two samples fit.
bool SamplesFit(ByteSource& file, std::uint64_t offset, std::uint32_t count) {
    const std::uint64_t size = file.Size();
    return offset <= size && (size - offset) / 2 >= count;
}

bool ReadSmp(ByteSource& file, const std::string& name, WaveData& wave, const MessageSink& sink) {
    std::uint8_t raw[4];
    if (!file.ReadExact(kSmpCountOffset, raw, sizeof raw)) {
        Report(sink, Format("%s: .smp header cut (file of %lu bytes)", name.c_str(),
                            static_cast<unsigned long>(file.Size())));
        return false;
    }
    ReadU32(raw, sizeof raw, 0, wave.sampleCount);
    wave.kind = WaveKind::Smp;
    wave.samplesOffset = kSmpSamplesOffset;
    if (!SamplesFit(file, wave.samplesOffset, wave.sampleCount)) {
        Report(sink, Format("%s: %lu samples run past the end of the file", name.c_str(),
                            static_cast<unsigned long>(wave.sampleCount)));
        return false;
    }
    return true;
}

bool ReadWav(ByteSource& file, const std::string& name, WaveData& wave, const MessageSink& sink) {
    wave.kind = WaveKind::Wav;
    bool haveFmt = false;
    std::uint64_t at = kRiffHeaderSize;
    ChunkHeader chunk;
    while (ReadChunkHeader(file, at, chunk)) {
        // Two stray bytes before the chunk put its "fa" at positions 2 and 3. The header is read
        // again two bytes on, so the step at the loop's end starts from the real chunk.
        if (chunk.id[2] == 'f' && chunk.id[3] == 'a' && chunk.id != "fact") {
            // A "fact" chunk written two bytes late: read it where it really starts.
            if (!ReadChunkHeader(file, at + 2, chunk))
                break;
        } else if (chunk.id == "fmt ") {
            std::uint8_t format[kFmtMinimumSize];
            if (chunk.length < kFmtMinimumSize || !file.ReadExact(chunk.DataOffset(), format, sizeof format))
                break;
            std::uint16_t channels = 0;
            std::uint16_t bits = 0;
            ReadU16(format, sizeof format, 2, channels);
            ReadU16(format, sizeof format, 14, bits);
            // Anything but mono 16-bit stops the read here, since the sample count and offsets
            // assume 2 bytes per sample.
            if (channels != 1 || bits != 16) {
                Report(sink, Format(".wav Format not supported (%s nChan=%d nBits=%d)", name.c_str(), channels, bits));
                return false;
            }
            haveFmt = true;
        } else if (chunk.id == "data" && haveFmt) {
            // A "data" chunk counts only after a good "fmt "; an earlier one is stepped over like
            // an unknown chunk. An odd length loses its last byte in the division.
            wave.sampleCount = chunk.length / 2;
            wave.samplesOffset = chunk.DataOffset();
            if (!SamplesFit(file, wave.samplesOffset, wave.sampleCount)) {
                Report(sink, Format("%s: 'data' chunk of %lu bytes runs past the end of the file", name.c_str(),
                                    static_cast<unsigned long>(chunk.length)));
                return false;
            }
            return true;
        }
        at = chunk.End() + (chunk.length & 1);
    }
    Report(sink, haveFmt ? Format("Can't find 'data' chunk (%s)", name.c_str())
                         : Format("Can't find 'fmt ' chunk (%s)", name.c_str()));
    return false;
}

} // namespace

bool ReadWaveFile(ByteSource& file, WaveKind kind, const std::string& name, WaveData& wave, const MessageSink& sink) {
    // Clears what an earlier read left, as callers may reuse the same object.
    wave = WaveData();
    return kind == WaveKind::Smp ? ReadSmp(file, name, wave, sink) : ReadWav(file, name, wave, sink);
}

bool ReadWaveChunk(ByteSource& bank, std::uint64_t offset, const std::string& name, WaveData& wave,
                   const MessageSink& sink) {
    ChunkHeader chunk;
    WaveKind kind = WaveKind::Wav;
    if (ReadChunkHeader(bank, offset, chunk) && chunk.id == ".SMP") {
        kind = WaveKind::Smp;
    } else if (chunk.id != ".WAV") {
        Report(sink, Format("Sample type unknown (%s)", name.c_str()));
        return false;
    }
    if (chunk.End() > bank.Size()) {
        Report(sink, Format("Problem in reading  %s chunk ", chunk.id.c_str()));
        return false;
    }
    SliceSource file(bank, chunk.DataOffset(), chunk.length);
    if (!ReadWaveFile(file, kind, name, wave, sink))
        return false;
    // The reader counted from the start of the chunk's data. With data at 1008 and samples at 44
    // within it, the bank offset is 1052.
    wave.samplesOffset += chunk.DataOffset();
    return true;
}

RangeStatus ComputeStoredRange(const WaveData& wave, std::uint32_t first, std::uint32_t last, StoredRange& range) {
    range = StoredRange();
    if (first > last)
        return RangeStatus::Reversed;
    const std::uint64_t count = wave.sampleCount;
    std::uint64_t pad = 0;
    // The sum is made in 64 bits so that a last of 0xFFFFFFFF does not wrap to 0. For a ".wav" of
    // 100 samples and the range 10 to 105, 6 are missing: end is 100, stored 90 and pad 6.
    if (last + 1ull > count) {
        const std::uint64_t missing = last + 1ull - count;
        if (wave.kind == WaveKind::Wav && missing <= kMaxWavEndPadding)
            pad = missing;
    }
    // Every stored sample must lie in the file, and the range may not start past its end.
    const std::uint64_t end = last + 1ull - pad;
    // first may equal end, which gives a range made of padding alone. On refusal both counts stay
    // 0.
    if (end > count || first > end)
        return RangeStatus::BeyondFile;
    range.stored = static_cast<std::uint32_t>(end - first);
    range.pad = static_cast<std::uint32_t>(pad);
    return RangeStatus::Ok;
}

Bytes BuildWavFile(const std::vector<std::int16_t>& samples, std::uint32_t rate, const Bytes& extraChunks) {
    Bytes body = {'W', 'A', 'V', 'E'};
    PutChunkHeader(body, "fmt ", kFmtMinimumSize);
    PutU16(body, 1);  // PCM
    PutU16(body, 1);  // mono
    PutU32(body, rate);
    // Bytes per second, then bytes per sample frame, then bits per sample, all for one 16-bit
    // channel.
    PutU32(body, rate * 2);
    PutU16(body, 2);
    PutU16(body, 16);
    // Copied as they are, so they must already carry their own headers and pad bytes.
    body.insert(body.end(), extraChunks.begin(), extraChunks.end());
    PutChunkHeader(body, "data", static_cast<std::uint32_t>(2 * samples.size()));
    for (std::int16_t sample : samples)
        PutU16(body, static_cast<std::uint16_t>(sample));
    Bytes file;
    PutChunk(file, "RIFF", body);
    return file;
}

Bytes BuildSmpFile(const std::vector<std::int16_t>& samples) {
    // Parentheses make 112 zero bytes; the count then lands at byte 112 and the samples at 116,
    // where ReadSmp looks for them.
    Bytes file(kSmpCountOffset, 0);
    PutU32(file, static_cast<std::uint32_t>(samples.size()));
    for (std::int16_t sample : samples)
        PutU16(file, static_cast<std::uint16_t>(sample));
    return file;
}

} // namespace toolkit
