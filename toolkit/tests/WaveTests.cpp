// Wave headers as the compiler reads them, and the stored range with end padding.
#include <gtest/gtest.h>

#include "format/Chunk.h"
#include "format/Wave.h"

using namespace common;

namespace toolkit {
namespace {

// Sink() captures this object's address, so a Messages must stay in place while a reader can still
// call the sink. The looping tests make a new one per case, which keeps one case's texts out of
// the next comparison.
struct Messages {
    std::vector<std::string> texts;
    MessageSink Sink() {
        return [this](const std::string& t) { texts.push_back(t); };
    }
};

// The second sample is -2, stored low byte first as FE FF, so finding 0xFE at SampleOffset(1)
// checks both the two-byte step and the byte order.
TEST(WaveHeader, ReadsWavAndSmp) {
    const std::vector<std::int16_t> samples = {1, -2, 3, -4, 5};
    const Bytes wav = BuildWavFile(samples, 22050);
    MemorySource wavSource(wav);
    WaveData wave;
    ASSERT_TRUE(ReadWaveFile(wavSource, WaveKind::Wav, "a.wav", wave, nullptr));
    EXPECT_EQ(wave.sampleCount, 5u);
    EXPECT_EQ(wave.samplesOffset, 44u);
    EXPECT_EQ(wav[wave.SampleOffset(1)], 0xFE);

    const Bytes smp = BuildSmpFile(samples);
    // A 116-byte header and five samples of two bytes each. The same WaveData is then read into
    // again, so the kind and offset left from the .wav have to be replaced.
    ASSERT_EQ(smp.size(), 116u + 10u);
    MemorySource smpSource(smp);
    ASSERT_TRUE(ReadWaveFile(smpSource, WaveKind::Smp, "a.smp", wave, nullptr));
    EXPECT_EQ(wave.kind, WaveKind::Smp);
    EXPECT_EQ(wave.sampleCount, 5u);
    EXPECT_EQ(wave.samplesOffset, 116u);
}

// Both extras push the samples back by their own length: 8 + 3 + 1 = 12 bytes for the odd chunk
// gives offset 56, and 2 + 8 + 4 = 14 for the shifted one gives 58.
TEST(WaveHeader, WalksPastOtherChunksAndTheShiftedFact) {
    Bytes odd;
    PutChunk(odd, "LIST", Bytes{1, 2, 3});
    odd.push_back(0);  // the RIFF pad byte after an odd length
    // A "fact" chunk two bytes late: its identifier read from two bytes earlier ends "fa".
    Bytes shifted = {0, 0};
    // The fact chunk claims 5 samples while the file holds 3. The expected count of 3 shows that
    // it comes from the data chunk.
    PutChunk(shifted, "fact", Bytes{5, 0, 0, 0});
    for (const Bytes& extra : {odd, shifted}) {
        const Bytes wav = BuildWavFile({7, 8, 9}, 44100, extra);
        MemorySource source(wav);
        WaveData wave;
        Messages messages;
        ASSERT_TRUE(ReadWaveFile(source, WaveKind::Wav, "x.wav", wave, messages.Sink()));
        EXPECT_EQ(wave.sampleCount, 3u);
        EXPECT_EQ(wave.samplesOffset, 44u + extra.size());
    }
}

// Each .wav case but the empty one starts from a good file and spoils one header field, so the
// message can be traced to that field alone.
TEST(WaveHeader, RefusesWhatTheCompilerCannotUse) {
    Bytes stereo = BuildWavFile({1, 2}, 44100);
    stereo[22] = 2;  // channels
    Bytes eightBit = BuildWavFile({1, 2}, 44100);
    eightBit[34] = 8;  // bits per sample
    Bytes noFmt = BuildWavFile({1, 2}, 44100);
    noFmt[12] = 'x';
    Bytes noData = BuildWavFile({1, 2}, 44100);
    noData[36] = 'x';
    Bytes longData = BuildWavFile({1, 2}, 44100);
    // The data length at offset 40 now claims 1000 bytes, though two samples take only 4.
    StoreU32(longData.data() + 40, 1000);
    Bytes smpCount = BuildSmpFile({1, 2});
    // The count sits in the last four bytes of the 116-byte .smp header. It claims 3 samples where
    // 2 follow.
    StoreU32(smpCount.data() + 112, 3);
    struct Case { const char* what; Bytes file; WaveKind kind; const char* message; };
    const Case cases[] = {
        {"stereo", stereo, WaveKind::Wav, ".wav Format not supported (w nChan=2 nBits=16)"},
        {"8-bit", eightBit, WaveKind::Wav, ".wav Format not supported (w nChan=1 nBits=8)"},
        {"no fmt", noFmt, WaveKind::Wav, "Can't find 'fmt ' chunk (w)"},
        {"no data", noData, WaveKind::Wav, "Can't find 'data' chunk (w)"},
        {"data past the end", longData, WaveKind::Wav, "w: 'data' chunk of 1000 bytes runs past the end of the file"},
        {"empty wav", Bytes{}, WaveKind::Wav, "Can't find 'fmt ' chunk (w)"},
        {"smp count past the end", smpCount, WaveKind::Smp, "w: 3 samples run past the end of the file"},
        {"smp header cut", Bytes(114, 0), WaveKind::Smp, "w: .smp header cut (file of 114 bytes)"},
    };
    for (const Case& c : cases) {
        MemorySource source(c.file);
        WaveData wave;
        Messages messages;
        EXPECT_FALSE(ReadWaveFile(source, c.kind, "w", wave, messages.Sink())) << c.what;
        // Comparing the whole vector requires exactly one message, so a refusal that also reports
        // a follow-on error fails here.
        EXPECT_EQ(messages.texts, std::vector<std::string>{c.message}) << c.what;
    }
}

// The three chunks lie end to end, and their start offsets are taken from the growing size before
// each is appended.
TEST(WaveChunk, IdentifierSelectsTheReader) {
    Bytes bank;
    PutChunk(bank, "PRIO", Bytes(10, ' '));
    const std::uint64_t wavAt = bank.size();
    PutChunk(bank, ".WAV", BuildWavFile({1, 2, 3}, 44100));
    const std::uint64_t smpAt = bank.size();
    PutChunk(bank, ".SMP", BuildSmpFile({4, 5}));
    MemorySource source(bank);
    WaveData wave;
    ASSERT_TRUE(ReadWaveChunk(source, wavAt, "a", wave, nullptr));
    EXPECT_EQ(wave.sampleCount, 3u);
    // SamplesOffset counts from the start of the bank: the chunk's place, its 8-byte identifier
    // and length, then the 44-byte wave header.
    EXPECT_EQ(wave.samplesOffset, wavAt + 8 + 44);
    ASSERT_TRUE(ReadWaveChunk(source, smpAt, "b", wave, nullptr));
    EXPECT_EQ(wave.sampleCount, 2u);
    EXPECT_EQ(bank[wave.SampleOffset(1)], 5);
    Messages messages;
    EXPECT_FALSE(ReadWaveChunk(source, 0, "c", wave, messages.Sink()));
    // At the bank's end there is no identifier left to read, and the answer is the same as for the
    // PRIO chunk at offset 0.
    EXPECT_FALSE(ReadWaveChunk(source, bank.size(), "d", wave, messages.Sink()));
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"Sample type unknown (c)", "Sample type unknown (d)"}));
}

// Ranges include their last sample. With 100 samples, 50 to 131 stores 50 to 99 (50 samples) and
// pads 131 - 99 = 32, the most a .wav is allowed. One sample more is refused, and a .smp gets no
// padding at all.
TEST(StoredRange, PadsShortWavsAndRefusesTheRest) {
    WaveData wav;
    wav.kind = WaveKind::Wav;
    wav.sampleCount = 100;
    WaveData smp = wav;
    smp.kind = WaveKind::Smp;
    // The wave is held by reference, so wav and smp have to outlive the table.
    struct Case { const char* what; const WaveData& wave; std::uint32_t first, last; RangeStatus status; std::uint32_t stored, pad; };
    const Case cases[] = {
        {"whole wave", wav, 0, 99, RangeStatus::Ok, 100, 0},
        {"inner range", smp, 10, 19, RangeStatus::Ok, 10, 0},
        {".wav 10 short is padded", wav, 0, 109, RangeStatus::Ok, 100, 10},
        {".wav 32 short is padded", wav, 50, 131, RangeStatus::Ok, 50, 32},
        {".wav 33 short fails", wav, 0, 132, RangeStatus::BeyondFile, 0, 0},
        {".smp 10 short fails", smp, 0, 109, RangeStatus::BeyondFile, 0, 0},
        {"late start beyond the end", smp, 60, 120, RangeStatus::BeyondFile, 0, 0},
        {"start past the padded end", wav, 105, 110, RangeStatus::BeyondFile, 0, 0},
        {"reversed", wav, 20, 10, RangeStatus::Reversed, 0, 0},
    };
    for (const Case& c : cases) {
        StoredRange range;
        EXPECT_EQ(ComputeStoredRange(c.wave, c.first, c.last, range), c.status) << c.what;
        // Refused ranges are checked as well: stored and pad must both read 0 in a fresh
        // StoredRange.
        EXPECT_EQ(range.stored, c.stored) << c.what;
        EXPECT_EQ(range.pad, c.pad) << c.what;
    }
}

} // namespace
} // namespace toolkit
