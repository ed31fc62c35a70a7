// Table sharing within a parameter page: identical tables stored once, keyboard tables
// contained one in another, the stores appended when the page closes, and the same
// voices as without sharing.
#include <gtest/gtest.h>

#include "CompilerTestKit.h"
#include "compiler/VoiceLayout.h"

using namespace common;

namespace toolkit {
namespace {

RunOptions Sharing(bool on) {
    RunOptions options;
    options.optimise = on;
    return options;
}

// Builds an instrument with one split reading one wave. The envelopes keep the voice's defaults,
// so two instruments made here differ just in their name and in the keyboard and LFO tables passed
// in.
InstrumentFile WithTables(const std::string& name, const WaveFile& wave, std::vector<std::vector<std::uint16_t>> keyboards,
                          std::vector<std::vector<std::uint16_t>> lfos = {}) {
    Split split;
    split.voice.keyboards = std::move(keyboards);
    split.voice.lfos = std::move(lfos);
    return MakeInstrument(name, {&wave}, {split});
}

// Words of one instrument that stay inline with sharing: split table, routing pointer,
// layout word, pointers and the 18 voice words.
constexpr std::uint16_t kInline = 3 + 2 + 3 + 18;

// Two instruments on one page, checked word by word. With one keyboard table an instrument takes
// kInline + 1 = 27 words, the extra word being the keyboard pointer, so A starts at 0 and B at 27.
// The stores follow at 54: three envelopes of 4 words, the 12-word split-pointer table, then the
// keyboard words.
TEST(ShareTables, AKeyboardTableInsideAStoredOneIsNotStoredAgain) {
    struct Case {
        const char* what;
        std::vector<std::uint16_t> first;
        std::vector<std::uint16_t> second;
        std::uint16_t firstPointer;
        std::uint16_t secondPointer;
        std::vector<std::uint16_t> stored;
    };
    const std::vector<std::uint16_t> six = {1, 2, 3, 4, 5, 6};
    const std::vector<std::uint16_t> middle = {3, 4, 5};
    // 2 * 27 + 12 + 12 = 78. The keyboard store comes last, so `stored` must match what runs from
    // word 78 to the end of the page.
    const std::uint16_t part = 2 * (kInline + 1) + 12 + 12;  // after the envelopes and the split-pointer table
    // A pointer gives the word where its table starts, so a table inside another is addressed with
    // an offset: {3, 4, 5} begins two words into `six`, at 80, and the tail {5, 6} at 82. The
    // second row lists the short table first, so containment has to be found whichever instrument
    // comes earlier.
    const Case cases[] = {
        {"second inside the first", six, middle, part, part + 2, six},
        {"first inside the second", middle, six, part + 2, part, six},
        {"the same table", middle, middle, part, part, middle},
        {"the tail of the first", six, {5, 6}, part, part + 4, six},
    };
    const WaveFile wave = MakeWave("w", 8, 1);
    for (const Case& c : cases) {
        TempDir dir;
        const Bytes source = BuildUserBank({WithTables("A", wave, {c.first}), WithTables("B", wave, {c.second})}, {wave},
                                           "A $ins 0\nB $ins 1\n");
        const CompileRun run = RunCompile(dir, source, Sharing(true));
        ASSERT_TRUE(run.ok) << c.what;
        const std::uint16_t b = kInline + 1;
        // Words 0 to 2 are the split table, 3 the routing pointer and 4 the layout word. The
        // keyboard pointer at 5 comes before the three envelope pointers at 6 to 8.
        EXPECT_EQ(run.para[5], c.firstPointer) << c.what;
        EXPECT_EQ(run.para[b + 5], c.secondPointer) << c.what;
        // This has to stop the test on a mismatch: with fewer than 78 words, begin() + part in the
        // next check would lie past the end.
        ASSERT_EQ(run.para.size(), part + c.stored.size()) << c.what;
        EXPECT_EQ(std::vector<std::uint16_t>(run.para.begin() + part, run.para.end()), c.stored) << c.what;
        // Both share the three envelopes and the split-pointer table.
        const std::uint16_t envelopes = 2 * b;
        // The envelopes start at 54, 58 and 62 and the split-pointer table at 66. B's pointers
        // must hold the same addresses as A's.
        for (std::uint16_t e = 0; e < 3; ++e) {
            EXPECT_EQ(run.para[6 + e], envelopes + 4 * e) << c.what;
            EXPECT_EQ(run.para[b + 6 + e], envelopes + 4 * e) << c.what;
        }
        EXPECT_EQ(run.para[3], envelopes + 12);
        EXPECT_EQ(run.para[b + 3], envelopes + 12);
    }
}

// The fourth pointer is now the LFO one, and it stands after the envelope pointers. Word 5 is
// therefore the first envelope pointer and word 8 the LFO pointer.
TEST(ShareTables, LfoEntriesComeFirstInThePageStores) {
    TempDir dir;
    const WaveFile wave = MakeWave("w", 8, 1);
    const Bytes source = BuildUserBank({WithTables("A", wave, {}, {{0x10, 0x20}}), WithTables("B", wave, {}, {{0x10, 0x20}})},
                                       {wave}, "A $ins 0\nB $ins 1\n");
    const CompileRun run = RunCompile(dir, source, Sharing(true));
    ASSERT_TRUE(run.ok);
    const std::uint16_t b = kInline + 1;
    EXPECT_EQ(run.para[8], 2 * b);      // A's LFO pointer
    EXPECT_EQ(run.para[b + 8], 2 * b);  // B's
    EXPECT_EQ(run.para[2 * b], 0x10);
    EXPECT_EQ(run.para[2 * b + 1], 0x20);
    EXPECT_EQ(run.para[5], 2 * b + 2);  // envelopes follow the LFO entries
    // 54 inline words, 2 of LFO entries, 12 of envelopes and 12 of split-pointer table make 80;
    // B's equal entries add nothing.
    EXPECT_EQ(run.para.size(), 2u * b + 2 + 12 + 12);
}

TEST(ShareTables, EveryPageGetsItsOwnStores) {
    TempDir dir;
    const WaveFile wave = MakeWave("w", 8, 1);
    // The $pag line puts B on page 1. Pointers count from the start of their own page, so a table
    // on page 0 can't serve page 1: {9, 9} is stored twice, and both keyboard pointers are 27 + 24
    // = 51.
    const Bytes source =
        BuildUserBank({WithTables("A", wave, {{9, 9}}), WithTables("B", wave, {{9, 9}})}, {wave}, "A $ins 0\n$pag\nB $ins 1\n");
    const CompileRun run = RunCompile(dir, source, Sharing(true));
    ASSERT_TRUE(run.ok);
    const std::uint16_t inline1 = kInline + 1;
    const std::uint16_t pageData = inline1 + 12 + 12 + 2;
    // Page 0 is padded to its full size so that page 1 starts at kParameterPageWords, while the
    // last page ends with its data, 27 + 12 + 12 + 2 = 53 words.
    EXPECT_EQ(run.para.size(), kParameterPageWords + pageData);
    for (std::uint32_t page : {0u, 1u}) {
        const std::size_t base = page * kParameterPageWords;
        EXPECT_EQ(run.para[base + 5], inline1 + 24) << page;
        EXPECT_EQ(run.para[base + inline1 + 24], 9) << page;
    }
    EXPECT_EQ(run.para[pageData], 0);  // padding of page 0
}

// The tables a compiled block addresses, read through its pointers.
std::vector<std::vector<std::uint16_t>> Tables(const CompileRun& run, const Assignment& a, const InstrumentFile& file) {
    const std::size_t page = static_cast<std::size_t>(a.page) * kParameterPageWords;
    // Adds the page start, as pointers are relative to the page. at() throws if a wrong pointer
    // leads outside the parameters.
    const auto word = [&](std::size_t at) { return run.para.at(page + at); };
    MinsLayout layout;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_TRUE(ParseMins(file.mins, layout, error)) << error;
    std::vector<std::vector<std::uint16_t>> tables;
    std::size_t entry = a.address;
    for (const VoiceBlock& block : layout.blocks) {
        // The third word of a split entry locates the voice's layout word. The parsed positions
        // belong to the source .mins, so subtracting block.layout turns them into offsets from the
        // layout word, which can be applied to the compiled block.
        const std::size_t layoutWord = word(entry + 2);
        std::vector<std::uint16_t> voice;
        for (const PointerWord& pointer : block.pointers) {
            const std::size_t at = layoutWord + pointer.at - block.layout;
            const std::size_t target = word(at);
            std::vector<std::uint16_t> table;
            // The length comes from the source layout, since a compiled pointer tells just where
            // its table begins.
            for (std::size_t i = 0; i < pointer.tableEnd - pointer.target; ++i)
                table.push_back(word(target + i));
            tables.push_back(table);
        }
        for (std::uint32_t i = block.voiceBegin; i < block.voiceEnd; ++i)
            voice.push_back(word(layoutWord + i - block.layout));
        tables.push_back(voice);
        entry += kSplitEntryWords;
    }
    return tables;
}

// The two runs place tables at different addresses, so contents are compared, not pointers. The
// input mixes the sharing cases: {2, 3} lies inside {1, 2, 3}, `other` changes one envelope of
// three, and A is used on both pages.
TEST(ShareTables, VoicesReadTheSameTablesWithSharingOnAndOff) {
    const WaveFile wave = MakeWave("w", 8, 1);
    Split two;
    two.voice.keyboards = {{1, 2, 3}, {7, 7}};
    two.voice.lfos = {{0x11, 0x22}, {0x33, 0x44}};
    Split other = two;
    other.voice.keyboards = {{2, 3}};
    other.voice.envelopes[0] = {0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD};
    const std::vector<InstrumentFile> instruments = {MakeInstrument("A", {&wave, &wave}, {two, other}),
                                                     MakeInstrument("B", {&wave}, {other}),
                                                     MakeInstrument("C", {&wave}, {two})};
    const Bytes source = BuildUserBank(instruments, {wave}, "A $ins 0\nB $ins 1\n$pag\nC $ins 2\nA $ins 3\n");
    TempDir on;
    TempDir off;
    const CompileRun shared = RunCompile(on, source, Sharing(true));
    const CompileRun plain = RunCompile(off, source, Sharing(false));
    ASSERT_TRUE(shared.ok);
    ASSERT_TRUE(plain.ok);
    ASSERT_EQ(shared.parsed.instruments.size(), 4u);
    // A's two splits share their split-pointer table and two envelopes: B starts earlier.
    EXPECT_LT(shared.parsed.instruments[1].address, plain.parsed.instruments[1].address);
    // The source instrument behind each list line: A appears as instrument 0 on page 0 and as
    // instrument 3 on page 1.
    const std::size_t files[] = {0, 1, 2, 0};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Tables(shared, shared.parsed.instruments[i], instruments[files[i]]),
                  Tables(plain, plain.parsed.instruments[i], instruments[files[i]]))
            << i;
}

TEST(ShareTables, TwoPointersToOneKeyboardTableAreRefused) {
    TempDir dir;
    const WaveFile wave = MakeWave("w", 8, 1);
    InstrumentFile twice = WithTables("Twice", wave, {{1, 2}, {3, 4}});
    // With two keyboard tables, words 5 and 6 are their pointers. The copy makes both address the
    // first table, which must fail the compile and put the error into the messages and the report.
    twice.mins[6] = twice.mins[5];
    const CompileRun run = RunCompile(dir, BuildUserBank({twice}, {wave}, "Twice $ins 0\n"), Sharing(true));
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(run.Said("Error on kbd pointer's order (Twice) "));
    EXPECT_NE(run.report.find("Error on kbd pointer's order (Twice)\n"), std::string::npos);
}

// The tables a page stores count when the next instrument is placed: an instrument
// whose tables would make the page outgrow 64K words starts the next page.
TEST(ShareTables, StoresThatWouldOutgrowThePageMoveTheNextInstrument) {
    TempDir dir;
    const WaveFile wave = MakeWave("w", 8, 1);
    std::vector<InstrumentFile> instruments;
    std::string list;
    for (int i = 0; i < 3; ++i) {
        Split split;
        // The fill values 1, 2 and 3 keep the long envelopes different, so none can be shared. Two
        // of them take 60000 words and fit a page of 65536; a third would make 90000, so E2 moves
        // to page 1 although the list has no $pag.
        split.voice.envelopes[1] = std::vector<std::uint16_t>(30000, static_cast<std::uint16_t>(i + 1));
        instruments.push_back(MakeInstrument("E" + std::to_string(i), {&wave}, {split}));
        list += "E" + std::to_string(i) + " $ins " + std::to_string(i) + "\n";
    }
    const CompileRun run = RunCompile(dir, BuildUserBank(instruments, {wave}, list), Sharing(true));
    ASSERT_TRUE(run.ok) << (run.messages.empty() ? "" : run.messages[0]);
    ASSERT_EQ(run.parsed.instruments.size(), 3u);
    EXPECT_EQ(run.parsed.instruments[0].page, 0);
    EXPECT_EQ(run.parsed.instruments[1].page, 0);
    EXPECT_EQ(run.parsed.instruments[2].page, 1);
    EXPECT_EQ(run.parsed.instruments[2].address, 0);
    EXPECT_EQ(run.parsed.ParameterPages(), 2u);
}

} // namespace
} // namespace toolkit
