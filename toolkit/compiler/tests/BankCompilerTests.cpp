// Whole compiles of small banks: the ".94b" byte for byte where the format fixes it, the
// program map, page changes, drum sets, and the compile's refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "CompilerTestKit.h"
#include "compiler/VoiceLayout.h"
#include "format/Chunk.h"

using namespace common;

namespace toolkit {
namespace {

RunOptions Optimised() {
    RunOptions options;
    options.optimise = true;
    return options;
}

// An instrument of exactly `words` MINS words: one split whose keyboard table takes up
// what the rest does not.
InstrumentFile SizedInstrument(const std::string& name, const WaveFile& wave, std::uint32_t words) {
    // Without the keyboard table the instrument has 51 words: 3 for the split entry, 2 for routing
    // pointer and layout word, 4 pointers, 18 voice words, 12 words of envelopes and 12 of
    // routing. A smaller `words` would wrap the unsigned subtraction.
    Split split;
    split.voice.keyboards = {std::vector<std::uint16_t>(words - 51, 0x4040)};
    InstrumentFile instrument = MakeInstrument(name, {&wave}, {split});
    EXPECT_EQ(instrument.mins.size(), words);
    return instrument;
}

// Pages follow one another at full length in PARA, so a word's place is page times page size plus
// its address. at() throws when the compile wrote less than the test expects.
std::uint16_t ParaWord(const CompileRun& run, std::uint32_t page, std::uint32_t word) {
    return run.para.at(static_cast<std::size_t>(page) * kParameterPageWords + word);
}

// Voice words start after the routing pointer, the layout word and the pointers.
std::uint32_t VoiceBegin(const testing::Voice& voice, std::uint32_t block) {
    return block + 2 + static_cast<std::uint32_t>(voice.keyboards.size() + voice.envelopes.size() + voice.lfos.size());
}

// Builds the expected file by hand from the chunk layout and compares all of it, so an extra,
// missing or reordered byte fails. Three list lines name one instrument, yet PARA must hold its
// words once.
TEST(CompileBank, OneInstrumentUnderThreeProgramsIsCompiledOnceByteForByte) {
    TempDir dir;
    const WaveFile wave = MakeWave("piano", 8, 1);
    const InstrumentFile piano = MakeInstrument("Piano", {&wave});
    const Bytes source = BuildUserBank({piano}, {wave}, "Piano $ins 3,0\nPiano $ins 5\nPiano $ins 1,2\n");
    const CompileRun run = RunCompile(dir, source);
    ASSERT_TRUE(run.ok) << (run.messages.empty() ? "" : run.messages[0]);

    // The wave lies at word 16 of sample page 0: 16 x 0x4000 goes into both fields.
    std::vector<std::uint16_t> para = piano.mins;
    // The block starts at word 3, after the single split entry. Two head words and three envelope
    // pointers put the voice at word 8.
    const std::uint32_t voice = VoiceBegin(Split().voice, 3);
    const std::uint32_t start = voice + kStartField;
    const std::uint32_t loopEnd = voice + kLoopEndField;
    // 16 x 0x4000 is 0x40000, so only the high word of each 32-bit field grows, by 4.
    para[start + 1] += 4;
    para[loopEnd + 1] += 4;

    // Word 2 is the split pointer, 3 the routing pointer and 5 to 7 the envelope pointers. Word 4
    // is the layout word, which is no address and gets no relocation.
    const std::vector<std::uint32_t> relocated = {2, 3, 5, 6, 7, start, loopEnd};
    // Relocations are stored as file offsets, so base is where the PARA data starts. The fixed
    // part is 18 bytes of PRIO, 12 of IMAP header and closing bytes, and 8 each for the RLOC and
    // PARA headers. Seven relocations, three instruments and no drum sets of 6 bytes each bring it
    // to 106.
    const std::uint32_t base = 46 + 6 * (7 + 3 + 0);
    Bytes expected = {'P', 'R', 'I', 'O', 10, 0, 0, 0, 't', 'e', 's', 't', 'b', 'a', 'n', 'k', 0, 0};
    PutChunkHeader(expected, "IMAP", 6 * 3 + 4);
    // Entries come out sorted by program, not in list order. Only program 1 was given a variation,
    // and all three point to address 0 of page 0.
    for (const std::uint8_t program : {1, 3, 5}) {
        expected.insert(expected.end(), {program, 0, static_cast<std::uint8_t>(program == 1 ? 2 : 0), 0, 0, 0});
    }
    // One FFFF word ends the instrument entries and one ends the drum sets, even when there are
    // none.
    expected.insert(expected.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    PutChunkHeader(expected, "RLOC", 6 * 7);
    for (std::uint32_t word : relocated) {
        PutU32(expected, base + 2 * word);
        // The pointers lie at words 2 to 7, before the voice, so comparing with the start field
        // tells the two kinds apart.
        expected.push_back(word >= start ? kRelocSample : kRelocParameter);
        expected.push_back(0);
    }
    PutChunk(expected, "PARA", testing::WordBytes(para));
    // A sample page opens with 16 zero words, which is why the wave lies at word 16.
    Bytes samples(32, 0);
    for (std::int16_t sample : wave.samples)
        PutU16(samples, static_cast<std::uint16_t>(sample));
    PutChunk(expected, "SAMP", samples);
    EXPECT_EQ(run.bank, expected);
    EXPECT_EQ(run.progress.back(), "Ready");
}

// Both compiles share one directory. The first leaves none of the checked working files behind, so
// those found after the second come from the failed run.
TEST(CompileBank, WorkingFilesGoOnSuccessAndStayOnFailure) {
    TempDir dir;
    const WaveFile wave = MakeWave("w", 8, 1);
    const InstrumentFile piano = MakeInstrument("Piano", {&wave});
    const CompileRun ok = RunCompile(dir, BuildUserBank({piano}, {wave}, "Piano $ins 0\n"), Optimised());
    ASSERT_TRUE(ok.ok);
    for (const char* name : {"map.ini", "pcm.tmp", "param.tmp", "report", "eg.tmp", "ptrkbd.tmp"})
        EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
    // The list file is not among kCompileWorkFiles. It belongs to kJobLeftovers, which ClearFiles
    // removes.
    EXPECT_TRUE(std::filesystem::exists(dir.File("94L.tmp")));

    const CompileRun failed = RunCompile(dir, BuildUserBank({piano}, {wave}, "Missing $ins 0\n"), Optimised());
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.Said("error : instrument isn't in user bank (Missing)"));
    for (const char* name : {"map.ini", "param.tmp", "report", "eg.tmp", "ptrkbd.tmp"})
        EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
    // The samples go from the bank into the ".94b": no sample image is written first.
    for (const char* name : {"pcm.tmp", "pcm.low", "pcm.hi"})
        EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
}

// A $pag before the first instrument still closes page 0, which is written at full length so that
// page 1 starts at its fixed place.
TEST(CompileBank, PagFirstStartsPageOneAfterAPageOfZeros) {
    TempDir dir;
    const WaveFile wave = MakeWave("w", 8, 1);
    const InstrumentFile piano = MakeInstrument("Piano", {&wave});
    const CompileRun run = RunCompile(dir, BuildUserBank({piano}, {wave}, "$pag\nPiano $ins 4\n"));
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.para.size(), kParameterPageWords + piano.mins.size());
    EXPECT_TRUE(std::all_of(run.para.begin(), run.para.begin() + kParameterPageWords, [](std::uint16_t w) { return w == 0; }));
    ASSERT_EQ(run.parsed.instruments.size(), 1u);
    EXPECT_EQ(run.parsed.instruments[0].page, 1);
    EXPECT_EQ(run.parsed.instruments[0].address, 0);
    EXPECT_EQ(run.parsed.relocations.front().page, 1);
    // The page change comes from $pag and not from an instrument, so the name is empty and two
    // spaces remain. The byte B0 is the degree sign in Latin-1.
    EXPECT_EQ(run.log, "Page change with  (n\xB0=1)\n");
}

// 0xC000 and 0x5000 words add up to 0x11000, more than the 0x10000 words a 16-bit address can
// reach, so the second instrument has to move.
TEST(CompileBank, AnInstrumentThatDoesNotFitGetsAddressZeroOfTheNextPage) {
    TempDir dir;
    const WaveFile wave = MakeWave("w", 8, 1);
    const Bytes source = BuildUserBank({SizedInstrument("Filler", wave, 0xC000), SizedInstrument("Big", wave, 0x5000)},
                                       {wave}, "Filler $ins 0\nBig $ins 1\n");
    const CompileRun run = RunCompile(dir, source);
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.parsed.instruments.size(), 2u);
    EXPECT_EQ(run.parsed.instruments[1].program, 1);
    EXPECT_EQ(run.parsed.instruments[1].page, 1);
    EXPECT_EQ(run.parsed.instruments[1].address, 0);
    // Page 0 is counted in full although Filler uses only 0xC000 words of it.
    EXPECT_EQ(run.para.size(), kParameterPageWords + 0x5000);
    EXPECT_EQ(run.log, "Page change with Big (n\xB0=1)\n");
    // Its split pointer is rebased to its own page.
    EXPECT_EQ(ParaWord(run, 1, 2), 4);
}

// Filler, K1 and K2 take 49152 + 2 x 6000 = 61152 words. K3 would end at 67152, past the 65536
// that 16-bit addresses cover. One set has one page in its map entry, so K1 and K2 must move along
// with K3.
TEST(CompileBank, ADrumSetWhoseThirdKeyOverflowsIsRecompiledInTheNextPage) {
    TempDir dir;
    const WaveFile wave = MakeWave("w", 8, 1);
    const Bytes source = BuildUserBank({SizedInstrument("Filler", wave, 0xC000), SizedInstrument("K1", wave, 6000),
                                        SizedInstrument("K2", wave, 6000), SizedInstrument("K3", wave, 6000)},
                                       {wave}, "Filler $ins 0\nDrm0 $drm 0,35,37\nK1\nK2 $exc 3\nK3 $exc 3\n$end\n");
    const CompileRun run = RunCompile(dir, source);
    ASSERT_TRUE(run.ok) << run.messages.at(0);
    const std::string moved = "Page change in drum set with K3 (n\xB0 in drumset=1)\n";
    // Progress shows the move when it happens; the log line carries the addition that the set was
    // corrected.
    EXPECT_NE(std::find(run.progress.begin(), run.progress.end(), moved), run.progress.end());
    EXPECT_EQ(run.log, "Page change in drum set with K3 (n\xB0 in drumset=1) Corrections made\n");
    // Page 1 starts with the copy of K3 made when the page changed, then the whole set.
    ASSERT_EQ(run.parsed.drums.size(), 1u);
    const Assignment drums = run.parsed.drums[0];
    EXPECT_EQ(drums.program, 0);
    EXPECT_EQ(drums.page, 1);
    // The leftover K3 fills words 0 to 5999. K1, K2 and K3 follow at 6000, 12000 and 18000, and
    // the block comes after them at 24000.
    EXPECT_EQ(drums.address, 4 * 6000);
    // After the marker come the lowest and highest key in one word, then an address for each key.
    // The last two words hold the bytes 2, 36, 37 and 255: keys 36 and 37 share a group, K1 on key
    // 35 is in none, and 255 closes the list.
    const std::vector<std::uint16_t> block = {0xFFFF, 35 | 37 << 8, 6000, 12000, 18000, 2 | 36 << 8, 37 | 255 << 8};
    for (std::size_t i = 0; i < block.size(); ++i)
        EXPECT_EQ(ParaWord(run, 1, drums.address + static_cast<std::uint32_t>(i)), block[i]) << i;
    EXPECT_EQ(run.para.size(), kParameterPageWords + 4 * 6000 + block.size());
}

// Filler takes 65475 words and Kick ends at 65533, so the instrument itself fits. The block needs
// four more words (marker, keys, one address, closing word) and would end at 65537. Kick is
// therefore placed again in page 1, with the block behind it at word 58.
TEST(CompileBank, ADrumSetBlockThatDoesNotFitTakesTheSetToTheNextPage) {
    TempDir dir;
    const WaveFile wave = MakeWave("w", 8, 1);
    const Bytes source = BuildUserBank({SizedInstrument("Filler", wave, 0xFFFF - 60), SizedInstrument("Kick", wave, 58)},
                                       {wave}, "Filler $ins 0\nDrm $drm 8,36,36\nKick\n$end\n");
    const CompileRun run = RunCompile(dir, source);
    ASSERT_TRUE(run.ok) << run.messages.at(0);
    ASSERT_EQ(run.parsed.drums.size(), 1u);
    EXPECT_EQ(run.parsed.drums[0].page, 1);
    EXPECT_EQ(run.parsed.drums[0].address, 58);
    EXPECT_EQ(ParaWord(run, 1, 58 + 2), 0);  // Kick at address 0 of page 1
}

TEST(CompileBank, KnownNamesAreAssignedWithoutCompilingAgain) {
    TempDir dir;
    const WaveFile wave = MakeWave("w", 8, 1);
    const InstrumentFile kick = MakeInstrument("Kick", {&wave});
    const Bytes source = BuildUserBank({kick}, {wave},
                                       "Drm $drm 0,36,37\nKick\nKick\n$end\nDrm $drm 16,36,37\nKick\nKick\n$end\n"
                                       "Kick $ins 2,1\nKick $ins 9,9\n");
    const CompileRun run = RunCompile(dir, source);
    ASSERT_TRUE(run.ok);
    // The keys share one compile; the $ins lines compile "Kick" once more, as an instrument.
    EXPECT_EQ(run.para.size(), 2 * kick.mins.size() + 2 + 2 + 1);
    ASSERT_EQ(run.parsed.drums.size(), 2u);
    EXPECT_EQ(run.parsed.drums[1].program, 16);
    EXPECT_EQ(run.parsed.drums[1].address, run.parsed.drums[0].address);
    // Keys play the same instrument: one compile, two addresses of it.
    EXPECT_EQ(ParaWord(run, 0, run.parsed.drums[0].address + 2), 0);
    EXPECT_EQ(ParaWord(run, 0, run.parsed.drums[0].address + 3), 0);
    ASSERT_EQ(run.parsed.instruments.size(), 2u);
    EXPECT_EQ(run.parsed.instruments[0].address, run.parsed.instruments[1].address);
}

// The cases cover missing and surplus numbers, values out of range, reversed keys, a set with too
// few or too many lines, and a name the bank does not hold. Each must reach both the message
// handler and the report.
TEST(CompileBank, ListErrorsStopTheCompile) {
    struct Case {
        const char* list;
        const char* message;
    };
    const Case cases[] = {
        {"Drm $drm 0,36\nKick\n$end\n", "error : no midi prog with $drm"},
        {"Drm $drm 0,36,36\nKick $exc 1,2\n$end\n", "error in exclusive grp (Kick)"},
        {"Drm $drm 0,36,36\nKick $exc 10\n$end\n", "error in exclusive grp (Kick)"},
        {"Drm $drm 0,36,37\nKick\n", "Error in .94L"},
        {"Drm $drm 0,36,36\nKick\nKick $ins 1\n", "error in drm end"},
        {"Drm $drm 0,40,36\nKick\n$end\n", "error : bad key range with $drm (Drm)"},
        {"Kick $ins 128\n", "error : midi prog out of range (Kick)"},
        {"Kick $ins 1,200\n", "error : midi prog out of range (Kick)"},
        {"Snare $ins 1\n", "error : instrument isn't in user bank (Snare)"},
    };
    const WaveFile wave = MakeWave("w", 8, 1);
    const InstrumentFile kick = MakeInstrument("Kick", {&wave});
    for (const Case& c : cases) {
        // A fresh directory for each case keeps the report of an earlier refusal from satisfying
        // the search below.
        TempDir dir;
        const CompileRun run = RunCompile(dir, BuildUserBank({kick}, {wave}, c.list));
        EXPECT_FALSE(run.ok) << c.list;
        EXPECT_TRUE(run.Said(c.message)) << c.list << (run.messages.empty() ? "" : " said " + run.messages[0]);
        EXPECT_NE(run.report.find(c.message), std::string::npos) << c.list;
    }
}

// A keyword with no numbers at all is skipped, while a $drm with only some of its numbers is an
// error in the test above. $pro and $rep are skipped even with numbers. That leaves `Kick $ins 7`
// as the only assignment.
TEST(CompileBank, LinesWithoutNumbersAndOtherKeywordsAreIgnored) {
    TempDir dir;
    const WaveFile wave = MakeWave("w", 8, 1);
    const InstrumentFile kick = MakeInstrument("Kick", {&wave});
    const std::string list = ";/******** Begin Map.ini ************************\n$ins c:\\banks\\\n$pcm c:\\banks\\\n"
                             "Kick $ins\nKick $drm\nKick $pro 1,2\nKick $rep 3\nKick $ins 7\n";
    const CompileRun run = RunCompile(dir, BuildUserBank({kick}, {wave}, list));
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.parsed.instruments.size(), 1u);
    EXPECT_EQ(run.parsed.instruments[0].program, 7);
    EXPECT_TRUE(run.parsed.drums.empty());
}

TEST(CompileBank, TheSwitchesChooseTheChunks) {
    const WaveFile wave = MakeWave("w", 8, 1);
    const InstrumentFile kick = MakeInstrument("Kick", {&wave});
    // Without parameter compilation no instrument is read: a broken one does no harm.
    InstrumentFile broken = kick;
    broken.name = "Broken";
    // A single split entry with pointer 0 and without the last-split bit. The list assigns this
    // instrument, so it would be read if parameters were compiled.
    broken.mins = {0, 0, 0};
    const Bytes source = BuildUserBank({kick, broken}, {wave}, "Kick $ins 0\nBroken $ins 1\n");
    {
        TempDir dir;
        RunOptions options;
        options.parameters = false;
        const CompileRun run = RunCompile(dir, source, options);
        ASSERT_TRUE(run.ok);
        EXPECT_FALSE(run.parsed.hasParameters);
        EXPECT_TRUE(run.parsed.hasSamples);
        // The waves are still mapped when parameters are off.
        EXPECT_NE(run.mapIni.find("w.wav"), std::string::npos);
        // 16 zero words followed by the 8 samples of the wave.
        EXPECT_EQ(run.samp.size(), 16 + wave.samples.size());
    }
    {
        TempDir dir;
        RunOptions options;
        options.parameters = false;
        options.samples = false;
        const CompileRun run = RunCompile(dir, source, options);
        ASSERT_TRUE(run.ok);
        // Only PRIO is left: 8 header bytes and 10 data bytes.
        EXPECT_EQ(run.bank.size(), 18u);
    }
    {
        TempDir dir;
        RunOptions options;
        options.samples = false;
        const CompileRun run = RunCompile(dir, BuildUserBank({kick}, {wave}, "Kick $ins 0\n"), options);
        ASSERT_TRUE(run.ok);
        EXPECT_FALSE(run.parsed.hasSamples);
        // The fields still get the mapped address, but no sample relocation is written.
        EXPECT_TRUE(std::all_of(run.parsed.relocations.begin(), run.parsed.relocations.end(),
                                [](const Relocation& r) { return r.kind == kRelocParameter; }));
        // The wave starts at sample 0, so the field holds just the mapped 0x40000, whose high word
        // is 4.
        EXPECT_EQ(ParaWord(run, 0, VoiceBegin(Split().voice, 3) + kStartField + 1), 4);
    }
}

// The limit counts bytes. Kick's 50 words take 100 of them, and zeros fill the rest of the 4096.
TEST(CompileBank, TheBlockSizeLimitPadsPara) {
    TempDir dir;
    const WaveFile wave = MakeWave("w", 8, 1);
    const InstrumentFile kick = MakeInstrument("Kick", {&wave});
    RunOptions options;
    options.blockSizeLimit = 4096;
    const CompileRun run = RunCompile(dir, BuildUserBank({kick}, {wave}, "Kick $ins 0\n"), options);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.parsed.paraSize, 4096u);
    EXPECT_TRUE(std::all_of(run.para.begin() + static_cast<std::ptrdiff_t>(kick.mins.size()), run.para.end(),
                            [](std::uint16_t w) { return w == 0; }));
}

// Stops in turn during the waves, the mapping, the instruments and the final file. A stop gives a
// failed result just as an error does; only the missing message tells the two apart.
TEST(CompileBank, AStopRequestEndsTheCompileWithoutAMessage) {
    const WaveFile wave = MakeWave("w", 8, 1);
    const InstrumentFile kick = MakeInstrument("Kick", {&wave});
    for (const char* at : {"Compiling waves", "Compiling: mapping 16bit", "Compiling instruments:\t100",
                           "Compiling: making final file"}) {
        TempDir dir;
        RunOptions options;
        options.stopAt = at;
        const CompileRun run = RunCompile(dir, BuildUserBank({kick}, {wave}, "Kick $ins 0\n"), options);
        EXPECT_FALSE(run.ok) << at;
        EXPECT_TRUE(run.messages.empty()) << at;
    }
}

} // namespace
} // namespace toolkit
