#include "dls/WaveFile.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "format/Message.h"

using namespace common;

namespace toolkit::dls {

bool LoopInside(const SampleInfo& info, std::uint32_t count) {
    return info.HasLoop() && info.loopLength > 0 && info.loopStart < count &&
           info.loopLength <= count - info.loopStart;
}

namespace {

bool WaveHasLoop(const WaveRecord& wave) {
    return wave.hasSampleInfo && LoopInside(wave.sampleInfo, wave.sampleCount);
}

void PutRiffChunk(Bytes& out, const char* id, const Bytes& data) {
    out.insert(out.end(), id, id + 4);
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

} // namespace

std::uint32_t StoredLength(const WaveRecord& wave) {
    return WaveHasLoop(wave) ? wave.sampleCount : wave.sampleCount + kSilentTail;
}

namespace {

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

// The RIFF WAVE around `data`, the wave's 16-bit samples with its silent tail.
void AssembleWaveFile(const WaveRecord& wave, const Bytes& data, Bytes& file) {
    const std::uint32_t length = StoredLength(wave);
    Bytes fmt;
    PutU16(fmt, 1);
    PutU16(fmt, 1);
    PutU32(fmt, wave.sampleRate);
    PutU32(fmt, wave.sampleRate * 2);
    PutU16(fmt, 2);
    PutU16(fmt, 16);

    const SampleInfo info = wave.hasSampleInfo ? wave.sampleInfo : SampleInfo{};
    std::uint32_t loopStart = 0, loopEnd = 0;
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
    while (fine < 0) {
        fine += 100;
        --unity;
    }
    unity += fine / 100;
    fine %= 100;
    Bytes smpl;
    PutU32(smpl, 0);  // manufacturer
    PutU32(smpl, 0);  // product
    PutU32(smpl, static_cast<std::uint32_t>(std::lround(1e9 / wave.sampleRate)));
    PutU32(smpl, static_cast<std::uint32_t>(std::clamp(unity, 0, 127)));
    PutU32(smpl, static_cast<std::uint32_t>(fine * 4294967296.0 / 100.0));
    PutU32(smpl, 0);  // SMPTE format
    PutU32(smpl, 0);  // SMPTE offset
    PutU32(smpl, 1);  // loops
    PutU32(smpl, 0);  // sampler data
    PutU32(smpl, 0);  // loop identifier
    PutU32(smpl, 0);  // forward loop
    PutU32(smpl, loopStart);
    PutU32(smpl, loopEnd);
    PutU32(smpl, 0);  // fraction
    PutU32(smpl, 0);  // endless
    Bytes body = {'W', 'A', 'V', 'E'};
    PutRiffChunk(body, "fmt ", fmt);
    PutRiffChunk(body, "data", data);
    PutRiffChunk(body, "smpl", smpl);
    file.clear();
    PutRiffChunk(file, "RIFF", body);
}

} // namespace

bool BuildWaveFile(ByteSource& dls, const WaveRecord& wave, Bytes& file, std::string& error) {
    Bytes raw;
    if (!ReadRaw(dls, wave, raw, error))
        return false;
    Bytes data;
    const std::size_t length = StoredLength(wave);
    if (BytesPerSample(wave) == 2) {
        data = std::move(raw);
    } else {
        data.reserve(length * 2);
        for (std::uint8_t s : raw) {
            data.push_back(0);
            data.push_back(WidenedHigh(s));
        }
    }
    data.resize(length * 2, 0);
    AssembleWaveFile(wave, data, file);
    return true;
}

bool ReadWaveSamples(ByteSource& dls, const WaveRecord& wave, std::vector<std::int16_t>& samples,
                     std::string& error) {
    Bytes raw;
    if (!ReadRaw(dls, wave, raw, error))
        return false;
    samples.resize(wave.sampleCount);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = BytesPerSample(wave) == 2
                         ? static_cast<std::int16_t>(LoadU16(raw.data() + 2 * i))
                         : static_cast<std::int16_t>(WidenedHigh(raw[i]) << 8);
    return true;
}

void BuildWaveFileFrom(const WaveRecord& wave, const std::vector<std::int16_t>& samples, Bytes& file) {
    Bytes data;
    data.reserve(static_cast<std::size_t>(StoredLength(wave)) * 2);
    for (std::size_t i = 0; i < wave.sampleCount && i < samples.size(); ++i)
        PutU16(data, static_cast<std::uint16_t>(samples[i]));
    data.resize(static_cast<std::size_t>(StoredLength(wave)) * 2, 0);
    AssembleWaveFile(wave, data, file);
}

std::uint32_t LastPlayable(const WaveRecord& wave) {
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
    entry.width = wave.bitsPerSample;
    return entry;
}

} // namespace toolkit::dls
