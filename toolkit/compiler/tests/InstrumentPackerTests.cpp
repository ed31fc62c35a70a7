// Instrument packing: the split table with dropped splits, rebased pointers, the sample
// address fields of normal, tremolo and algorithm-20 voices, and the instruments the
// compiler refuses.
#include <gtest/gtest.h>

#include "CompilerTestKit.h"
#include "compiler/VoiceLayout.h"
#include "format/Chunk.h"

namespace toolkit {
namespace {

// Relocation offsets count bytes, so the word index is doubled; kind and page must match in the
// same entry.
bool Relocated(const CompileRun& run, std::uint32_t word, std::uint8_t kind, std::uint8_t page) {
    for (const Relocation& r : run.parsed.relocations)
        if (r.offset == 2 * word && r.kind == kind && r.page == page)
            return true;
    return false;
}

// Joins two PARA words, the low one first. A word past the end makes at() throw, so the test fails
// instead of reading beyond the data.
std::uint32_t Field(const CompileRun& run, std::uint32_t word) {
    return run.para.at(word) | static_cast<std::uint32_t>(run.para.at(word + 1)) << 16;
}

// Other is packed ahead of Drop so that Drop starts at a word other than 0; otherwise a pointer
// that was not rebased would still look right.
TEST(PackInstrument, DroppedSplitsLeaveTheTableAndTheEndMarkMoves) {
    TempDir dir;
    const WaveFile wave = MakeWave("w", 8, 1);
    const InstrumentFile other = MakeInstrument("Other", {&wave});
    Split first;
    first.dropped = true;
    first.start = 0x0101;
    first.stop = 0x2020;
    Split last;
    last.dropped = true;
    last.start = 0x0202;
    const InstrumentFile drop = MakeInstrument("Drop", {&wave, &wave, &wave}, {first, Split(), last});
    const CompileRun run = RunCompile(dir, BuildUserBank({other, drop}, {wave}, "Other $ins 0\nDrop $ins 1\n"));
    ASSERT_TRUE(run.ok);
    // Other keeps all its words, so its length is the word at which Drop begins.
    const std::uint32_t n = static_cast<std::uint32_t>(other.mins.size());
    // One entry is left, marked last, its pointer 6 words lower and rebased by N.
    EXPECT_EQ(run.para[n + 0], 0);
    // The surviving middle split had no end mark in the source, since the mark was on the dropped
    // last entry. Packing has to set it here, or a reader would run on past the table.
    EXPECT_EQ(run.para[n + 1], 0x7F7F | kLastSplitBit);
    EXPECT_EQ(run.para[n + 2], drop.mins[5] - 6 + n);
    // Everything after the table moves down by the six dropped words.
    EXPECT_EQ(run.para.size(), n + drop.mins.size() - 6);
    // The source table took words 0-8, three for each split. With one entry left, old words 9 and
    // 10 land at 3 and 4; the first is a pointer and is adjusted, the second is plain data and is
    // copied.
    EXPECT_EQ(run.para[n + 3], drop.mins[9] - 6 + n);
    EXPECT_EQ(run.para[n + 4], drop.mins[10]);
    EXPECT_TRUE(Relocated(run, n + 2, kRelocParameter, 0));
    EXPECT_TRUE(Relocated(run, n + 3, kRelocParameter, 0));
    // The report gives start and stop in hex as the source held them, so the last split's stop
    // shows its end mark: 7f7f becomes ff7f.
    EXPECT_NE(run.report.find("[Drop    ] Algo!=0->Split deleted : start = 101, stop= 2020 \n"), std::string::npos)
        << run.report;
    EXPECT_NE(run.report.find("[Drop    ] Algo!=0->Split deleted : start = 202, stop= ff7f \n"), std::string::npos);
}

TEST(PackInstrument, SampleFieldsOfNormalAndTremoloVoices) {
    for (const bool tremolo : {false, true}) {
        TempDir dir;
        WaveFile wave = MakeWave("w", 40, 1);
        // The stored wave now begins with sample 4, which lies at word 16, while the voice's
        // addresses still count from sample 0.
        wave.first = 4;
        Split split;
        split.voice.tremolo = tremolo;
        const InstrumentFile piano = MakeInstrument("Piano", {&wave}, {split});
        const CompileRun run = RunCompile(dir, BuildUserBank({piano}, {wave}, "Piano $ins 0\n"));
        ASSERT_TRUE(run.ok);
        // Sample 0 of the wave would lie at 16 - 4: the fields move by 12 x 0x4000.
        const std::uint32_t voice = 3 + 2 + 3 + (tremolo ? 1 : 0);
        EXPECT_EQ(Field(run, voice + kStartField), (16u - 4 + 4) << 14) << tremolo;
        // The loop end is sample 39, so the address is 12 + 39 = 51. The 1 in the low 14 bits
        // belongs to the voice and must survive the addition.
        EXPECT_EQ(Field(run, voice + kLoopEndField), ((16u - 4 + 39) << 14) | 1) << tremolo;
        EXPECT_TRUE(Relocated(run, voice + kStartField, kRelocSample, 0));
        EXPECT_TRUE(Relocated(run, voice + kLoopEndField, kRelocSample, 0));
    }
}

TEST(PackInstrument, AlgorithmTwentyFieldsAreBuiltFromBothWavesOfTheSplit) {
    TempDir dir;
    const WaveFile a = MakeWave("a", 21, 1);
    const WaveFile b = MakeWave("b", 20, 2);
    Split split;
    split.voice.algorithm = kAlgorithm20;
    InstrumentFile duo = MakeInstrument("Duo", {}, {split});
    // Both references carry number 0, which assigns both waves to split 0, in the order first
    // field, second field.
    duo.waves = {ReferenceTo(a, 0), ReferenceTo(b, 0)};
    const CompileRun run = RunCompile(dir, BuildUserBank({duo}, {a, b}, "Duo $ins 0\n"));
    ASSERT_TRUE(run.ok) << run.messages.at(0);
    const std::uint32_t voice = 3 + 2 + 3;
    // a lies at word 16, b right after it at 37: bits 2-17, bits 0-1 on top, page x 64.
    const std::vector<std::uint16_t> first = {16 >> 2, 0x0001, 0x0005};
    // 37 is 9 x 4 + 1, so the first word is 9 and the remainder 1 goes to bit 14 of the second.
    // Wave a at 16 leaves no remainder, so only this field shows the low bits being placed. In the
    // third word page 0 adds nothing and the 5 stays.
    const std::vector<std::uint16_t> second = {37 >> 2, 0x0001 | 1 << 14, 0x0005};
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(run.para[voice + kAlgo20Fields[0] + i], first[i]) << i;
        EXPECT_EQ(run.para[voice + kAlgo20Fields[1] + i], second[i]) << i;
    }
    EXPECT_TRUE(Relocated(run, voice + kAlgo20Fields[0], kRelocSampleAlgo20, 0));
    EXPECT_TRUE(Relocated(run, voice + kAlgo20Fields[1], kRelocSampleAlgo20, 0));
}

// Both waves are called w.wav, so a lookup by name alone would give both instruments the same
// address.
TEST(PackInstrument, TheRecordsWidthChoosesBetweenTwoWavesOfOneName) {
    TempDir dir;
    const WaveFile words = MakeWave("w", 30, 1);
    const WaveFile bytes = MakeWave("w", 10, 2, 8);
    const InstrumentFile wide = MakeInstrument("Wide", {&words});
    const InstrumentFile narrow = MakeInstrument("Narrow", {&bytes});
    const CompileRun run =
        RunCompile(dir, BuildUserBank({wide, narrow}, {words, bytes}, "Wide $ins 0\nNarrow $ins 1\n"));
    ASSERT_TRUE(run.ok);
    const std::uint32_t field = 3 + 2 + 3 + kStartField;
    EXPECT_EQ(Field(run, field), 16u << 14);
    // The 16-bit wave fills words 16-45, so the 8-bit one starts at 46. Narrow's fields lie behind
    // all of Wide's words.
    EXPECT_EQ(Field(run, static_cast<std::uint32_t>(wide.mins.size()) + field), (16u + 30) << 14);
}

TEST(PackInstrument, InstrumentsTheCompilerRefuses) {
    const WaveFile wave = MakeWave("w", 8, 1);
    const WaveFile ghost = MakeWave("ghost", 8, 2);
    struct Case {
        const char* what;
        InstrumentFile instrument;
        std::string message;
    };
    std::vector<Case> cases;
    // The instrument is taken by value, so the caller's copy can be altered for the next case. The
    // name is set to X here because the messages and the instrument list both use it.
    const auto add = [&](const char* what, InstrumentFile instrument, const std::string& message) {
        instrument.name = "X";
        cases.push_back({what, std::move(instrument), message});
    };
    const std::string bad = "Fatal Error : bad MINS in ins. file (X): ";
    // Most cases start from a copy of this valid instrument and break one thing, so that the
    // expected message has a single cause.
    InstrumentFile base = MakeInstrument("X", {&wave});
    InstrumentFile instrument = base;
    // The stop 0x7F7F lacks the top bit that marks the last entry, so the walk goes on to a second
    // entry that four words cannot hold.
    instrument.mins = {0, 0x7F7F, 4, 0};
    add("no end mark", instrument, bad + "split table runs past the section\n");
    // The table now ends properly, but its pointer 0xFF is word 255 of a section of four words.
    instrument.mins = {0, 0xFF7F, 0xFF, 0};
    add("pointer past the end", instrument, bad + "split 0 points at word 255, outside the blocks\n");
    instrument.mins = {1, 0xFF7F, 0};
    add("every split dropped", instrument, "Fatal Error : no split left in ins. file (X)\n");
    instrument = base;
    // Sets bits 3 and 4 of the layout word, the second word after the one-entry table.
    instrument.mins[4] |= 3 << 3;
    add("layout without LFO count", instrument, bad + "layout word 0b3c of split 0 gives no LFO count\n");
    instrument = base;
    // Cutting 20 words off the end leaves the table and the voice's pointers in place, but the one
    // at word 3 now aims at word 38, beyond what remains.
    instrument.mins.resize(instrument.mins.size() - 20);
    add("tables cut", instrument, bad + "pointer at word 3 addresses word 38, outside the tables\n");
    instrument = base;
    // The bank built below contains only w, so the reference to ghost finds no entry.
    instrument.waves[0] = ReferenceTo(ghost, 0);
    add("wave not in the bank", instrument, "error : sample isn't in mapping file (ghost.wav in X)");
    instrument = base;
    instrument.waves[0].number = 100;
    add("wave number too high", instrument, "error : wave number 100 of w.wav out of range in ins. file (X)");
    instrument = base;
    instrument.waves.clear();
    add("split without a wave", instrument, "error : no wave for split 0 in ins. file (X)");
    instrument = base;
    // Two waves of one number are allowed, as algorithm 20 needs a pair; the third makes the
    // compiler refuse.
    instrument.waves = {ReferenceTo(wave, 0), ReferenceTo(wave, 0), ReferenceTo(wave, 0)};
    add("three waves for one split", instrument, "error : more than two waves numbered 0 in ins. file (X)");
    Split beyond;
    beyond.voice.loopEnd = 200;  // the wave has 8 samples
    instrument = base;
    // Only the MINS words are replaced; the reference to the 8-sample wave stays, so sample 200 is
    // out of its range.
    instrument.mins = BuildMins({beyond});
    add("loop end past its wave", instrument, "error : sample address past the end of its wave in ins. file (X)");
    instrument = base;
    instrument.mins.resize(0x10000, 0);
    add("larger than a page", instrument, "Error : instrument too large for a parameter page (X)\n");
    instrument = base;
    // This chunk holds just the SLIS tag and four zero bytes, so the search for MINS comes to
    // nothing.
    PutChunk(instrument.raw, ".94I", common::Bytes{'S', 'L', 'I', 'S', 0, 0, 0, 0});
    add("no MINS", instrument, "Fatal Error : string MINS not found in ins. file (X)\n");

    for (const Case& c : cases) {
        // Each case gets its own directory, so a working file of an earlier case cannot be read as
        // this one's.
        TempDir dir;
        const CompileRun run = RunCompile(dir, BuildUserBank({c.instrument}, {wave}, "X $ins 0\n"));
        EXPECT_FALSE(run.ok) << c.what;
        EXPECT_TRUE(run.Said(c.message)) << c.what << (run.messages.empty() ? "" : ": said " + run.messages[0]);
    }
}

} // namespace
} // namespace toolkit
