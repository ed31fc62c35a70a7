// The sample image of compiled banks: what "SAMP" holds word for word, the padding of
// short waves, 8-bit lanes, long waves and "map.ini".
#include <gtest/gtest.h>

#include "CompilerTestKit.h"
#include "compiler/SampleImage.h"
#include "compiler/WaveMapper.h"

namespace toolkit {
namespace {

// A bank with one instrument per wave, each on its own program.
common::Bytes BankOf(const std::vector<WaveFile>& waves) {
    std::vector<InstrumentFile> instruments;
    std::string list;
    for (std::size_t i = 0; i < waves.size(); ++i) {
        // The same name goes into the instrument and into its list line, which is how the list
        // refers to it: the first wave gives "I0 $ins 0".
        const std::string name = "I" + std::to_string(i);
        instruments.push_back(MakeInstrument(name, {&waves[i]}));
        list += name + " $ins " + std::to_string(i) + "\n";
    }
    return BuildUserBank(instruments, waves, list);
}

// Takes samples by their index in the wave, not by their place in the image, and keeps their bits
// unsigned to compare with SAMP. The range must lie inside the wave.
std::vector<std::uint16_t> Words(const WaveFile& wave, std::uint32_t from, std::uint32_t count) {
    std::vector<std::uint16_t> words;
    for (std::uint32_t i = from; i < from + count; ++i)
        words.push_back(static_cast<std::uint16_t>(wave.samples[i]));
    return words;
}

// The range is not checked against the image, so from + count must not exceed the size of samp.
std::vector<std::uint16_t> Slice(const CompileRun& run, std::size_t from, std::size_t count) {
    return std::vector<std::uint16_t>(run.samp.begin() + static_cast<std::ptrdiff_t>(from),
                                      run.samp.begin() + static_cast<std::ptrdiff_t>(from + count));
}

TEST(SampleImage, AWavThatEndsEarlyIsPaddedAnSmpIsRefused) {
    struct Case {
        const char* type;
        std::uint32_t missing;
        bool ok;
    };
    // The cases stand on both sides of the limit: a wav may lack up to 32 samples and 33 is
    // refused, while an smp may lack none.
    const Case cases[] = {{"wav", 10, true}, {"wav", 32, true}, {"wav", 33, false}, {"smp", 10, false}, {"smp", 0, true}};
    for (const Case& c : cases) {
        TempDir dir;
        WaveFile wave = MakeWave("w", 100, 3, 16, c.type);
        // The record now claims more samples than the file holds: with 10 missing, last goes from
        // 99 to 109.
        wave.last += c.missing;
        const CompileRun run = RunCompile(dir, BankOf({wave}));
        ASSERT_EQ(run.ok, c.ok) << c.type << " " << c.missing;
        const std::string file = std::string("w.") + c.type;
        if (!c.ok) {
            const std::string message = "Error : required size > file size (" + file + ")\n";
            // The refusal must reach both the message receiver and the report.
            EXPECT_TRUE(run.Said(message));
            EXPECT_NE(run.report.find(message), std::string::npos);
            continue;
        }
        // The image starts with 16 words before the first wave. With 10 missing it has 126 words,
        // of which 116-125 are the padding.
        EXPECT_EQ(run.samp.size(), 16 + 100 + c.missing);
        EXPECT_EQ(Slice(run, 16, 100), Words(wave, 0, 100));
        EXPECT_EQ(Slice(run, 116, c.missing), std::vector<std::uint16_t>(c.missing, 0));
    }
}

TEST(SampleImage, SamplesBeforeTheFirstUsedAreNotStored) {
    TempDir dir;
    WaveFile wave = MakeWave("w", 100, 2);
    wave.first = 10;
    const CompileRun run = RunCompile(dir, BankOf({wave}));
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(Slice(run, 16, 90), Words(wave, 10, 90));
    // 90 samples from word 16 end at word 105, which is 69 in hex. The 000a is the first used
    // sample, and the last column is the size in KB: 180 bytes round to 0.2.
    EXPECT_NE(run.mapIni.find("w.wav       \t0\t00010\t00069\t000a\t2\t 0.2\n"), std::string::npos) << run.mapIni;
}

TEST(SampleImage, EightBitWavesShareWordsOnTwoLanesAfterThe16BitWaves) {
    TempDir dir;
    const WaveFile word = MakeWave("word", 0x20, 1);
    WaveFile low = MakeWave("low", 8, 0, 8);
    WaveFile high = MakeWave("high", 4, 0, 8);
    // An 8-bit wave keeps only the high byte of each sample. The low byte 0x55 here, and 0x33 in
    // the other wave, must not appear in the image.
    for (std::size_t i = 0; i < low.samples.size(); ++i)
        low.samples[i] = static_cast<std::int16_t>((0x10 + i) << 8 | 0x55);
    for (std::size_t i = 0; i < high.samples.size(); ++i)
        high.samples[i] = static_cast<std::int16_t>((0x60 + i) << 8 | 0x33);
    const CompileRun run = RunCompile(dir, BankOf({word, low, high}));
    ASSERT_TRUE(run.ok);
    // The two lanes overlap in the same words, so together they take the 8 words of the longer
    // one, not 12.
    ASSERT_EQ(run.samp.size(), 16 + 0x20 + 8u);
    EXPECT_EQ(Slice(run, 16, 0x20), Words(word, 0, 0x20));
    std::vector<std::uint16_t> lanes;
    // The low lane fills the low byte and the high lane the high byte: word 0 is 0x6010. From word
    // 4 on the shorter high lane has ended and its byte is 0, so word 4 is 0x0014.
    for (std::uint16_t i = 0; i < 8; ++i)
        lanes.push_back(static_cast<std::uint16_t>((0x10 + i) | (i < 4 ? (0x60 + i) << 8 : 0)));
    EXPECT_EQ(Slice(run, 16 + 0x20, 8), lanes);
    EXPECT_NE(run.mapIni.find("low.wav     \t0\t00030\t00037\t0000\t0\t 0.0\n"), std::string::npos) << run.mapIni;
    EXPECT_NE(run.mapIni.find("high.wav    \t0\t00030\t00033\t0000\t1\t 0.0\n"), std::string::npos);
    // The high lane's wave is relocated with bank code 256 + 128 + page 0.
    bool highLane = false;
    for (const Relocation& r : run.parsed.relocations)
        highLane |= r.kind == kRelocSample && r.page == 128;
    EXPECT_TRUE(highLane);
}

// Two waves of 0x20000 words would fill a page exactly, but the 16 words kept free at its start
// leave too little room, so the second wave moves to page 1.
TEST(SampleImage, TwoHalfPageWavesGoToSeparatePages) {
    TempDir dir;
    const WaveFile a = MakeWave("a", 0x20000, 1);
    const WaveFile b = MakeWave("b", 0x20000, 2);
    const CompileRun run = RunCompile(dir, BankOf({a, b}));
    ASSERT_TRUE(run.ok);
    // Page 0 is stored in full because another page follows; the last page ends with its last
    // wave.
    ASSERT_EQ(run.samp.size(), kSamplePageWords + 16 + 0x20000);
    // This range begins right after wave a and runs over the page's end up to word 16 of page 1,
    // so it covers the rest of page 0 and the free words of page 1 together.
    EXPECT_EQ(Slice(run, 16 + 0x20000, kSamplePageWords - 0x20000), std::vector<std::uint16_t>(kSamplePageWords - 0x20000, 0));
    EXPECT_EQ(run.samp[kSamplePageWords + 16], static_cast<std::uint16_t>(b.samples[0]));
    // Start and end count from page 1, not from the start of the image: 0x10 + 0x20000 - 1 is
    // 2000f.
    EXPECT_NE(run.mapIni.find("b.wav       \t1\t00010\t2000f\t0000\t2\t256.0\n"), std::string::npos) << run.mapIni;
}

TEST(SampleImage, LongWavesStartAtWordZeroAndSetTheSizeChunk) {
    // This wave is 16 words longer than a page of 0x40000, so without clipping it has to run into
    // the next one.
    const WaveFile longWave = MakeWave("long", 0x40010, 1);
    const WaveFile shortWave = MakeWave("short", 0x10, 2);
    struct Case {
        bool clip;
        bool withShort;
        std::uint32_t flag;
    };
    // The flag is 1 for a long wave alone and 2 when a short wave is with it. Clipping makes the
    // long wave fit an ordinary page, so no size chunk is written and the flag reads 0.
    for (const Case c : {Case{false, false, 1}, Case{false, true, 2}, Case{true, true, 0}}) {
        TempDir dir;
        RunOptions options;
        options.clip = c.clip;
        std::vector<WaveFile> waves = {longWave};
        if (c.withShort)
            waves.push_back(shortWave);
        RunOptions noParameters = options;
        noParameters.parameters = false;
        const CompileRun run = RunCompile(dir, BankOf(waves), noParameters);
        ASSERT_TRUE(run.ok);
        EXPECT_EQ(run.parsed.hasSize, c.flag != 0);
        EXPECT_EQ(run.parsed.largeWaveFlag, c.flag);
        if (c.clip) {
            EXPECT_EQ(run.samp[16], static_cast<std::uint16_t>(longWave.samples[0]));
            // A clipped wave starts at word 16 like any other and is cut so that its last word is
            // 3fffa, still inside the page.
            EXPECT_NE(run.mapIni.find("long.wav    \t0\t00010\t3fffa\t0000\t2\t"), std::string::npos) << run.mapIni;
            continue;
        }
        EXPECT_EQ(run.samp[0], static_cast<std::uint16_t>(longWave.samples[0]));
        EXPECT_NE(run.mapIni.find("long.wav    \t0\t0\t4000f\t0000\t2\t"), std::string::npos) << run.mapIni;
        if (c.withShort) {
            // The long wave ends at word 4000f of the image, so its last 16 words take up the
            // start of page 1. The short wave at word 16 of that page follows without a gap.
            EXPECT_EQ(run.samp[kSamplePageWords + 16], static_cast<std::uint16_t>(shortWave.samples[0]));
            EXPECT_NE(run.mapIni.find("short.wav   \t1\t00010\t0001f\t0000\t2\t"), std::string::npos);
        }
    }
}

TEST(SampleImage, WavesThatNoPageTakesOrWithTheirRangeReversedAreRefused) {
    struct Case {
        std::uint32_t length;
        std::uint16_t width;
        bool reversed;
        const char* message;
    };
    // The 8-bit limit is tighter than the page: 262112 words after the 16 free ones would end
    // below 0x40000, yet the wave is refused.
    const Case cases[] = {
        {kLongWaveLength, 16, false, "Error : wave too long for a sample page (w.wav)\n"},
        {262112, 8, false, "Error : wave too long for a sample page (w.wav)\n"},
        {16, 16, true, "Error : last sample before first sample (w.wav)\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WaveFile wave = MakeWave("w", c.length, 1, c.width);
        // The smallest reversal, with first just one past last, is already refused.
        if (c.reversed)
            wave.first = wave.last + 1;
        RunOptions options;
        // Copying samples is switched off, which shows that these refusals come from the mapping
        // and not from reading the waves.
        options.samples = false;
        const CompileRun run = RunCompile(dir, BankOf({wave}), options);
        EXPECT_FALSE(run.ok);
        EXPECT_TRUE(run.Said(c.message)) << c.message;
    }
}

TEST(SampleImage, WithSamplesOffTheMapIsTheSameAndNothingIsCopied) {
    // The first two waves together exceed a page, and the third is 8-bit, so the comparison covers
    // a page change and a lane as well as plain placement.
    const std::vector<WaveFile> waves = {MakeWave("a", 0x30000, 1), MakeWave("b", 0x20000, 2), MakeWave("c", 0x100, 3, 8)};
    TempDir on;
    TempDir off;
    RunOptions options;
    options.samples = false;
    const CompileRun with = RunCompile(on, BankOf(waves));
    const CompileRun without = RunCompile(off, BankOf(waves), options);
    ASSERT_TRUE(with.ok);
    ASSERT_TRUE(without.ok);
    EXPECT_EQ(with.mapIni, without.mapIni);
    EXPECT_FALSE(without.parsed.hasSamples);
    // The sample addresses in PARA come from the map, so they must not change when no samples are
    // written.
    EXPECT_EQ(with.para, without.para);
    // Two empty maps would be equal too; the total line shows that the map was really written.
    EXPECT_NE(with.mapIni.find("\ntotal size : "), std::string::npos);
}

// The image read in place: any range of it is what the waves and lanes make, in address
// order whatever order they were added in, with zeros between them and after the
// shorter lane.
TEST(SampleImage, ReadsAnyRangeFromTheBankInPlace) {
    // The bank: 64 samples whose low byte is their index and high byte 0x80 + index.
    common::Bytes bank;
    for (std::uint16_t i = 0; i < 64; ++i)
        common::PutU16(bank, static_cast<std::uint16_t>(0x8000 | i << 8 | i));
    MemorySource source(bank, "bank.94k");
    SampleImage image(source);
    std::vector<std::uint16_t> expected(40, 0);
    const auto sample = [](std::uint32_t i) { return static_cast<std::uint16_t>(0x8000 | i << 8 | i); };
    // A 16-bit wave of samples 10-14 and 2 pad words at word 30, and one of samples 0-3 at word 4.
    image.AddWords(30, {20, 5, 2});
    // The first number is a byte offset in the bank, the second a count of samples and the third
    // the zero words added after them. Byte 20 above is therefore sample 10.
    image.AddWords(4, {0, 4, 0});
    for (std::uint32_t i = 0; i < 5; ++i)
        expected[30 + i] = sample(10 + i);
    for (std::uint32_t i = 0; i < 4; ++i)
        expected[4 + i] = sample(i);
    // Lanes at word 12: low lane samples 40-42 then 1 pad and sample 50; high lane 60-61.
    image.AddLanes(12, {{80, 3, 1}, {100, 1, 0}}, {{120, 2, 0}});
    // The offsets 80, 100 and 120 are samples 40, 50 and 60. The 0 in the low lane marks the pad
    // word's position, and the loop below writes zero there without using sample 0.
    const std::uint32_t low[] = {40, 41, 42, 0, 50}, high[] = {60, 61};
    // Each lane takes the high byte of its sample: samples 40 and 60 give 0xA8 and 0xBC, so word
    // 12 is 0xBCA8. After two words the high lane has ended and its byte is 0.
    for (std::uint32_t w = 0; w < 5; ++w)
        expected[12 + w] = static_cast<std::uint16_t>((w == 3 ? 0 : sample(low[w]) >> 8) |
                                                      (w < 2 ? (sample(high[w]) >> 8) << 8 : 0));
    // The image ends with the padding of its highest wave, 30 + 5 + 2 = 37 words, so the spare
    // words of the expected data are cut off.
    expected.resize(37);
    common::Bytes whole;
    for (std::uint16_t w : expected)
        common::PutU16(whole, w);
    testing::ExpectEveryRangeReads(image, whole);
}

// 8-bit waves fill what the 16-bit waves left of an early page after later pages were
// written: the image holds them in their page, between the zeros of its end.
TEST(SampleImage, EightBitWavesGoBackToAnEarlierPage) {
    TempDir dir;
    // Each of these waves needs a page of its own, since two of 0x30000 words exceed 0x40000. Page
    // 0 is left with room from word 0x30010 on.
    const WaveFile a = MakeWave("a", 0x30000, 1);
    const WaveFile b = MakeWave("b", 0x30000, 2);
    WaveFile low = MakeWave("low", 0x100, 0, 8);
    // The high byte counts from 0 to 0x7F and starts again; the 0x11 below it must be dropped.
    for (std::size_t i = 0; i < low.samples.size(); ++i)
        low.samples[i] = static_cast<std::int16_t>((i & 0x7F) << 8 | 0x11);
    const CompileRun run = RunCompile(dir, BankOf({a, b, low}));
    ASSERT_TRUE(run.ok);
    // The 8-bit wave adds nothing to the size, because it lies in the unused end of page 0 and the
    // image still ends with wave b.
    ASSERT_EQ(run.samp.size(), kSamplePageWords + 16 + 0x30000);
    EXPECT_EQ(Slice(run, 16, 0x30000), Words(a, 0, 0x30000));
    EXPECT_EQ(Slice(run, kSamplePageWords + 16, 0x30000), Words(b, 0, 0x30000));
    std::vector<std::uint16_t> lane;
    // No wave uses the high lane, so each word is the low lane's byte with zero above it.
    for (std::size_t i = 0; i < 0x100; ++i)
        lane.push_back(static_cast<std::uint16_t>(i & 0x7F));
    EXPECT_EQ(Slice(run, 16 + 0x30000, 0x100), lane);
    // What remains of page 0 behind the 8-bit wave is 0x40000 - 0x30110 = 0xFEF0 words, all of
    // which must be zero.
    const std::size_t rest = kSamplePageWords - (16 + 0x30000 + 0x100);
    EXPECT_EQ(Slice(run, 16 + 0x30000 + 0x100, rest), std::vector<std::uint16_t>(rest, 0));
    EXPECT_NE(run.mapIni.find("low.wav     \t0\t30010\t3010f\t0000\t0\t"), std::string::npos) << run.mapIni;
}

} // namespace
} // namespace toolkit
