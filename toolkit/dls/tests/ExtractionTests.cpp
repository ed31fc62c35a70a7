// The extraction end to end: DLS collections into ".94K" user banks and, through the
// compiler, into ".94b" banks that the format reader validates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "common/Text.h"
#include "compiler/CompileJob.h"
#include "dls/Extraction.h"
#include "dls/JobExtraction.h"
#include "dls/tests/DlsBuilder.h"
#include "dls/tests/JobRun.h"
#include "format/Bank94b.h"
#include "format/Bank94k.h"
#include "format/Chunk.h"
#include "format/InstrumentList.h"
#include "format/Wave.h"
#include "tests/TestFiles.h"

using namespace common;

namespace toolkit::dls {
namespace {

using testing::BuildDls;
using testing::SmallCollection;
using testing::TestCollection;
using toolkit::testing::ReadFileBytes;
using toolkit::testing::TempDir;
using toolkit::testing::WriteFile;

// What one extraction left: its messages, progress texts, the user bank it compiled.
struct ExtractionRun {
    // Both the compile job and the extractor append to `messages`, so a test that finds it empty
    // knows that neither of them complained. `notes` takes the extractor's warnings and its
    // summary, which don't fail a job.
    std::vector<std::string> messages, progress, notes;
    // Filled by the compile hook. Empty after a run means that the extraction ended before it
    // reached the compile.
    Bytes userBank;
    // What Xtractbank returned: 1 for a bank made, 0 for a refused, failed or stopped extraction.
    int result = 0;
    // Stays false when the caller asked for no compile, even though `result` is then 1.
    bool compiled = false;
};

// Extracts `dls` into dir/out.94b, keeping the ".94K" the compile hook was given; the
// compile itself is the compiler's when `compile` is set. A `fitMemory` makes the bank
// fit that much card memory (changing waves when `fitWaves`).
ExtractionRun Extract(const TempDir& dir, const Bytes& dls, bool compile, std::uint64_t fitMemory = 0,
                      bool fitWaves = true, std::uint64_t* needed = nullptr) {
    WriteFile(dir.File("in.dls"), dls);
    ExtractionRun run;
    CompileJob job;
    // No file "x" is needed: the name only gives DirectoryOf a path inside the temporary directory
    // to take the directory from.
    job.Settings().workDirectory = DirectoryOf(dir.File("x"));
    job.SetMessages([&run](const std::string& t) { run.messages.push_back(t); });
    ExtractionHooks hooks;
    hooks.messages = [&run](const std::string& t) { run.messages.push_back(t); };
    hooks.notes = [&run](const std::string& t) { run.notes.push_back(t); };
    hooks.progress = [&run](const std::string& t, std::uint32_t) {
        run.progress.push_back(t);
        // False lets the extraction go on; true asks it to stop, which
        // StopRequestEndsTheExtraction makes use of.
        return false;
    };
    // The hook runs inside Xtractbank and captures locals by reference, so `run` and `job` have to
    // outlive the extractor's call.
    hooks.compile = [&](ByteSource& bank, const std::string& output, std::size_t instruments) {
        // The whole bank is copied out first, so that tests can inspect it even when the compile
        // after it fails. EXPECT is used because an ASSERT can't return from a lambda that returns
        // bool.
        EXPECT_TRUE(ReadAll(bank, run.userBank));
        // Reporting success without compiling lets the extraction finish with result 1, but no
        // out.94b is written.
        if (!compile)
            return true;
        run.compiled = job.Convert(bank, output, true, 0, instruments);
        return run.compiled;
    };
    hooks.fitMemory = fitMemory;
    hooks.fitWaves = fitWaves;
    DlsExtractor extractor(hooks);
    run.result = extractor.Xtractbank(dir.File("in.dls"), dir.File("out.94b"));
    // Asked after Xtractbank, since the need is worked out during that run; a run that failed for
    // lack of memory has one too.
    if (needed != nullptr)
        *needed = extractor.NeededMemory();
    return run;
}

// Parses a user bank and fails the calling test on any message from the reader, so the tests below
// can take the returned index entries as they are.
UserBank ReadBank(const Bytes& data) {
    MemorySource source(data, "out.94K");
    UserBank bank;
    std::vector<std::string> messages;
    EXPECT_TRUE(ReadUserBank(source, bank, [&](const std::string& t) { messages.push_back(t); }));
    // The streamed part is evaluated only when the expectation fails, so front() is never called
    // on an empty vector.
    EXPECT_TRUE(messages.empty()) << messages.front();
    return bank;
}

// Collects the list's statements in order. NextListStatement moves `position` on with each call
// and reuses the one `statement`, so each result is copied before the next call overwrites it.
std::vector<ListStatement> Statements(const std::string& list) {
    std::vector<ListStatement> out;
    std::size_t position = 0;
    ListStatement statement;
    while (NextListStatement(list, position, statement, nullptr))
        out.push_back(statement);
    return out;
}

// The wave chunk of PCMX entry `i` as a ".wav" file.
Bytes WaveFileOf(const Bytes& bank, const WaveIndexEntry& entry) {
    // An entry's offset points at the chunk's four-byte id: the length is at +4 and the data
    // begins at +8. The entry must come from this same bank, as the iterators below aren't checked
    // against its end.
    std::uint32_t length = 0;
    ReadU32(bank.data(), bank.size(), entry.offset + 4, length);
    return Bytes(bank.begin() + entry.offset + 8, bank.begin() + entry.offset + 8 + length);
}

// A RIFF form of another kind.
Bytes NotDls() { return testing::RiffListBytes("RIFF", "WAVE", {}); }

TEST(DlsExtraction, WritesTheUserBankOfASmallCollection) {
    TempDir dir;
    // No compile is needed here: everything checked below is in the user bank that the hook
    // received.
    const ExtractionRun run = Extract(dir, BuildDls(SmallCollection(false)), false);
    ASSERT_EQ(run.result, 1) << (run.messages.empty() ? "" : run.messages[0]);
    EXPECT_TRUE(run.messages.empty());
    const UserBank bank = ReadBank(run.userBank);
    // The name comes from the output file out.94b, padded with spaces to eight characters.
    EXPECT_EQ(bank.name, "out     ");
    EXPECT_EQ(bank.flag, 127);
    // The drum set's two keys 36 and 38 make two key instruments; key 37 reuses 36's.
    ASSERT_EQ(bank.instruments.size(), 3u);
    // Index names are 13 characters padded with spaces and then a 3-character extension, 16 in
    // all. "d0k36" is drum set 0, key 36; "p3b1" below is program 3, bank 1.
    EXPECT_EQ(bank.instruments[0].name, "d0k36        94i");
    EXPECT_EQ(bank.instruments[1].name, "d0k38        94i");
    EXPECT_EQ(bank.instruments[2].name, "p3b1         94i");
    for (const InstrumentIndexEntry& e : bank.instruments) {
        // The checkSum field repeats the chunk's offset, and that offset leads to the chunk's id,
        // not to its data.
        EXPECT_EQ(e.checkSum, e.offset);
        EXPECT_EQ(std::string(run.userBank.begin() + e.offset, run.userBank.begin() + e.offset + 4), ".94I");
    }
    ASSERT_EQ(bank.waves.size(), 2u);
    EXPECT_EQ(bank.waves[0].name, "wav0         wav");
    EXPECT_EQ(bank.waves[0].width, 16);
    // `last` is the index of the last sample, counting from 0: 100 samples and 8 samples of tail
    // make 108, so 107.
    EXPECT_EQ(bank.waves[0].last, 107u);
    EXPECT_EQ(bank.waves[1].width, 8);
    EXPECT_EQ(bank.waves[1].refCount, 1);
    // Chunk order: PRIO, instruments, waves, then the three index chunks.
    std::vector<ChunkHeader> chunks;
    std::string error;
    MemorySource source(run.userBank);
    ASSERT_TRUE(ListChunks(source, chunks, error)) << error;
    std::vector<std::string> ids;
    for (const ChunkHeader& c : chunks)
        ids.push_back(c.id);
    // Comparing the whole sequence of ids also catches a chunk too many or one missing.
    EXPECT_EQ(ids, (std::vector<std::string>{"PRIO", ".94I", ".94I", ".94I", ".WAV", ".WAV", "INSX", "PCMX", ".94L"}));

    const std::vector<ListStatement> list = Statements(bank.list);
    // Eight statements: the instrument and wave directories, the drum set's opening, its three
    // keys, its end, and the one melodic assignment.
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list[0].keyword, kKeywordIns);
    // The list opens with the work directory, in the same form as Extract put it into the job's
    // settings.
    EXPECT_EQ(list[0].name, DirectoryOf(dir.File("x")));
    EXPECT_EQ(list[1].keyword, kKeywordPcm);
    EXPECT_EQ(list[2].name, "drm0b0");
    EXPECT_EQ(list[2].keyword, kKeywordDrm);
    // The second and third numbers are the set's lowest and highest key. The statements that
    // follow cover that range key by key: 36, 37, 38.
    EXPECT_EQ(list[2].count, 3);
    EXPECT_EQ(list[2].numbers[1], 36);
    EXPECT_EQ(list[2].numbers[2], 38);
    EXPECT_EQ(list[3].name, "d0k36");
    EXPECT_EQ(list[3].keyword, kKeywordNone);
    // Key 37 names the instrument of key 36 again, which is why three keys need only two drum
    // instruments.
    EXPECT_EQ(list[4].name, "d0k36");
    EXPECT_EQ(list[5].name, "d0k38");
    EXPECT_EQ(list[5].keyword, kKeywordExc);
    EXPECT_EQ(list[5].numbers[0], 0);
    EXPECT_EQ(list[6].keyword, kKeywordEnd);
    EXPECT_EQ(list[7].name, "p3b1");
    // Program first, then bank, matching the name p3b1.
    EXPECT_EQ(list[7].numbers[0], 3);
    EXPECT_EQ(list[7].numbers[1], 1);
    // Every working file is gone.
    for (const char* ext : {"94K", "NSX", "CMX", "94L"})
        EXPECT_FALSE(std::filesystem::exists(dir.File(std::string("out.") + ext))) << ext;
    // The text is matched exactly; the stop test below relies on the same wording.
    EXPECT_NE(std::find(run.progress.begin(), run.progress.end(), "Compiling"), run.progress.end());
}

TEST(DlsExtraction, EightBitWavesAreWidenedAndUnloopedWavesGetTheirTail) {
    TempDir dir;
    const TestCollection tc = SmallCollection(false);
    const ExtractionRun run = Extract(dir, BuildDls(tc), false);
    ASSERT_EQ(run.result, 1);
    const UserBank bank = ReadBank(run.userBank);
    ASSERT_EQ(bank.waves.size(), 2u);
    // wav1: 50 unsigned 8-bit samples without a loop.
    const Bytes file = WaveFileOf(run.userBank, bank.waves[1]);
    MemorySource source(file, "wav1.wav");
    WaveData wave;
    ASSERT_TRUE(ReadWaveFile(source, WaveKind::Wav, "wav1.wav", wave, nullptr));
    EXPECT_EQ(wave.sampleCount, 50u + 8u);
    for (std::uint32_t i = 0; i < wave.sampleCount; ++i) {
        std::uint16_t sample = 0;
        // The user bank stores even 8-bit material as 16-bit samples, so each is read as a 16-bit
        // word at the offset that the wave reader reports.
        ReadU16(file.data(), file.size(), wave.SampleOffset(i), sample);
        const std::uint16_t expected =
            i < 50 ? static_cast<std::uint16_t>(static_cast<std::uint8_t>(tc.waves[1].samples8[i] - 128) << 8) : 0;
        // An unsigned 8-bit sample is centred on 128 and moved to the high byte: 0x80 becomes 0,
        // 0xFF becomes 0x7F00 and 0x00 becomes 0x8000. Samples 50 to 57 are the tail and must be
        // silent. ASSERT stops at the first difference instead of reporting every later one.
        ASSERT_EQ(sample, expected) << i;
    }
    EXPECT_EQ(bank.waves[1].last, 57u);
    // The smpl chunk loops over the last 9 samples: length − 9 to length − 1.
    const std::uint8_t* smpl = FindTag(file.data(), file.size(), "smpl");
    ASSERT_NE(smpl, nullptr);
    std::uint32_t length = 0, period = 0, start = 0, end = 0, loops = 0;
    const std::size_t at = static_cast<std::size_t>(smpl - file.data());
    // Offsets count from the "smpl" tag: 8 bytes of id and length, then 36 bytes of fixed fields
    // with the sample period at +16 and the loop count at +36. The first loop record begins at
    // +44, which puts its start at +52 and its end at +56.
    ReadU32(file.data(), file.size(), at + 4, length);
    ReadU32(file.data(), file.size(), at + 16, period);
    ReadU32(file.data(), file.size(), at + 36, loops);
    ReadU32(file.data(), file.size(), at + 52, start);
    ReadU32(file.data(), file.size(), at + 56, end);
    // 36 bytes of fixed fields plus 24 for one loop record.
    EXPECT_EQ(length, 60u);
    EXPECT_EQ(period, 22676u);  // 10^9 / 44,100, rounded
    EXPECT_EQ(loops, 1u);
    // The loop runs from 49 to 57, end included: the wave's last real sample and the eight silent
    // ones after it.
    EXPECT_EQ(start, 58u - 9u);
    EXPECT_EQ(end, 58u - 1u);
    // The 16-bit wave has no loop of its own either (the region's is not the wave's).
    const Bytes first = WaveFileOf(run.userBank, bank.waves[0]);
    MemorySource firstSource(first);
    ASSERT_TRUE(ReadWaveFile(firstSource, WaveKind::Wav, "wav0.wav", wave, nullptr));
    // 100 samples plus the 8 of the tail. A loop that only a region defines doesn't spare the wave
    // its tail.
    EXPECT_EQ(wave.sampleCount, 108u);
}

// The widened view of 8-bit samples, read from any offset: the compiler's reads of a
// wave's data start where its blocks do.
TEST(DlsExtraction, WidenedSamplesReadFromAnyOffset) {
    const Bytes eightBit = {0x00, 0x80, 0xFF, 0x7F, 0x81};
    MemorySource parent(eightBit);
    WidenedSource widened(parent);
    // Each byte becomes two, low byte first: a zero, then the byte with its top bit flipped, so
    // 0xFF gives 0, 0x7F. A read at an odd offset therefore starts with the high byte of a sample,
    // the case that a conversion by whole samples would get wrong.
    toolkit::testing::ExpectEveryRangeReads(widened, {0, 0x80, 0, 0x00, 0, 0x7F, 0, 0xFF, 0, 0x01});
}

TEST(DlsExtraction, WaveWithItsOwnLoopKeepsItsLength) {
    TempDir dir;
    TestCollection tc = SmallCollection(true);
    // The loop goes on the wave itself, not on a region; that is what decides whether the tail is
    // added.
    tc.waves[0].hasSampleInfo = true;
    tc.waves[0].sampleInfo.loopCount = 1;
    tc.waves[0].sampleInfo.loopStart = 20;
    tc.waves[0].sampleInfo.loopLength = 30;
    const ExtractionRun run = Extract(dir, BuildDls(tc), false);
    ASSERT_EQ(run.result, 1);
    const UserBank bank = ReadBank(run.userBank);
    const Bytes file = WaveFileOf(run.userBank, bank.waves[0]);
    MemorySource source(file);
    WaveData wave;
    ASSERT_TRUE(ReadWaveFile(source, WaveKind::Wav, "wav0.wav", wave, nullptr));
    // No tail: the file keeps its 100 samples, against 108 for the same wave without a loop of its
    // own.
    EXPECT_EQ(wave.sampleCount, 100u);
    const std::size_t at = static_cast<std::size_t>(FindTag(file.data(), file.size(), "smpl") - file.data());
    std::uint32_t start = 0, end = 0;
    ReadU32(file.data(), file.size(), at + 52, start);
    ReadU32(file.data(), file.size(), at + 56, end);
    EXPECT_EQ(start, 20u);
    // The collection gives a start and a length, the smpl chunk an inclusive end: 20 + 30 - 1 =
    // 49.
    EXPECT_EQ(end, 49u);
    // The compiler pads the 8 samples an instrument may still read after the wave.
    EXPECT_EQ(bank.waves[0].last, 107u);
}

TEST(DlsExtraction, CollectionOfDrumsOnlyCompiles) {
    TempDir dir;
    TestCollection tc = SmallCollection(false);
    // The first instrument is the melodic one, program 3 bank 1; the drum set is what remains.
    tc.instruments.erase(tc.instruments.begin());
    const ExtractionRun run = Extract(dir, BuildDls(tc), true);
    ASSERT_EQ(run.result, 1) << (run.messages.empty() ? "" : run.messages[0]);
    const UserBank bank = ReadBank(run.userBank);
    // The statement that opens the list with the instrument directory has the same keyword, so
    // `named` is tested too, to pick out program assignments only.
    for (const ListStatement& s : Statements(bank.list))
        EXPECT_FALSE(s.named && s.keyword == kKeywordIns) << s.name;
    // This is the file that the job wrote. It is read back from disk, so the check covers what a
    // user of the bank would load.
    const Bytes compiled = ReadFileBytes(dir.File("out.94b"));
    CompiledBank cb;
    std::string error;
    ASSERT_TRUE(CheckCompiledBank(compiled.data(), compiled.size(), "out.94b", cb, error)) << error;
    EXPECT_TRUE(cb.instruments.empty());
    ASSERT_EQ(cb.drums.size(), 1u);
    EXPECT_EQ(cb.drums[0].program, 0);
}

TEST(DlsExtraction, RefusedCollectionsFailTheJobWithAMessage) {
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    };
    TestCollection noInstruments = SmallCollection(false);
    noInstruments.instruments.clear();
    TestCollection brokenOnly = SmallCollection(false);
    // Erasing the second instrument, the drum set, leaves only the melodic one, so that its
    // failure leaves nothing to put into a bank.
    brokenOnly.instruments.erase(brokenOnly.instruments.begin() + 1);
    // The collection has waves 0 and 1 only, so a link to wave 7 can't be resolved.
    brokenOnly.instruments[0].regions[0].cue = 7;
    const std::vector<Case> cases = {
        {"not DLS", NotDls(), "Not a DLS file"},
        {"no instrument", BuildDls(noInstruments), "holds no instrument"},
        {"every instrument fails", BuildDls(brokenOnly), "extraction of pgm 3 bank 1 Failed !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a directory of its own, so files left by one can't affect the checks of
        // the next.
        TempDir dir;
        const ExtractionRun run = Extract(dir, c.file, false);
        EXPECT_EQ(run.result, 0);
        // The compile hook was never called: a refused collection doesn't reach the compiler.
        EXPECT_TRUE(run.userBank.empty());
        ASSERT_FALSE(run.messages.empty());
        EXPECT_NE(run.messages[0].find(c.message), std::string::npos) << run.messages[0];
        // The working files must be gone after a failure as well as after a success.
        for (const char* ext : {"94K", "NSX", "CMX", "94L"})
            EXPECT_FALSE(std::filesystem::exists(dir.File(std::string("out.") + ext))) << ext;
    }
}

TEST(DlsExtraction, ScanDlsOfAFileThatIsNotDlsIsMinusThree) {
    TempDir dir;
    WriteFile(dir.File("x.dls"), NotDls());
    // ScanDls can be called on an extractor with no hook set.
    DlsExtractor extractor({});
    EXPECT_EQ(extractor.ScanDls(dir.File("x.dls")), kScanNotDls);
    // A file that can't be opened gives another code than one that opens but isn't DLS, so callers
    // can tell the two apart.
    EXPECT_EQ(extractor.ScanDls(dir.File("missing.dls")), kScanCannotOpen);
}

TEST(DlsExtraction, SkipsABrokenOrRepeatedInstrumentAndGoesOn) {
    TempDir dir;
    TestCollection tc = SmallCollection(false);
    testing::TestInstrument broken = tc.instruments[0];
    // Only the program changes; the copy keeps bank 1, which is why the message below speaks of
    // pgm 9 bank 1.
    broken.program = 9;
    broken.regions[0].cue = 7;
    tc.instruments.push_back(broken);
    // The first of two instruments with the same program and bank is kept, and the repeat is
    // reported and skipped.
    tc.instruments.push_back(tc.instruments[0]);  // program 3 bank 1 once more
    const ExtractionRun run = Extract(dir, BuildDls(tc), false);
    ASSERT_EQ(run.result, 1);
    ASSERT_EQ(run.messages.size(), 2u);
    // rfind with position 0 can only match at the start, so this demands that the message begins
    // with the text.
    EXPECT_EQ(run.messages[0].rfind("extraction of pgm 9 bank 1 Failed !\n", 0), 0u) << run.messages[0];
    EXPECT_NE(run.messages[0].find("links to wave 7"), std::string::npos) << run.messages[0];
    EXPECT_NE(run.messages[1].find("pgm 3 bank 1"), std::string::npos) << run.messages[1];
    const UserBank bank = ReadBank(run.userBank);
    // The same three as in the plain small collection: two drum keys and p3b1. Neither of the
    // added instruments left anything behind.
    EXPECT_EQ(bank.instruments.size(), 3u);
    std::size_t assignments = 0;
    for (const ListStatement& s : Statements(bank.list))
        assignments += s.keyword == kKeywordIns && s.named ? 1 : 0;
    // A repeat that slipped through would show as a second assignment even if it added no
    // instrument chunk.
    EXPECT_EQ(assignments, 1u);
}

TEST(DlsExtraction, LayeredInstrumentsAreReducedAndOnlyPlayedWavesStored) {
    TempDir dir;
    TestCollection tc = SmallCollection(false);
    // Program 5: 4 key ranges x 26 velocity layers, each layer on its own wave (2 to 5
    // the loudest, 6 to 105 the softer ones): 104 regions.
    tc.waves.push_back(testing::SawWave(0, 16, "empty"));         // wave 2, loudest of keys 0-31
    // 77 samples more than the 262123 that a page can take, so the wave has to be cut.
    tc.waves.push_back(testing::SawWave(262200, 16, "long"));     // wave 3, longer than a page
    // These are waves 4 to 105 and bring the collection to 106, the total in the summary note
    // below.
    for (int w = 0; w < 102; ++w)
        tc.waves.push_back(testing::SawWave(20, 16, "w"));
    testing::TestInstrument layered;
    layered.name = "Layered";
    layered.program = 5;
    for (int layer = 0; layer < 26; ++layer)
        for (int range = 0; range < 4; ++range) {
            testing::TestRegion r;
            r.keyLow = static_cast<std::uint16_t>(32 * range);
            r.keyHigh = static_cast<std::uint16_t>(32 * range + 31);
            // Layers are five velocities wide: layer 0 covers 0 to 4 and layer 24 covers 120 to
            // 124. Layer 25 covers the remaining 125 to 127.
            r.velocityLow = static_cast<std::uint16_t>(layer * 5);
            r.velocityHigh = static_cast<std::uint16_t>(layer == 25 ? 127 : layer * 5 + 4);
            // Layers 0 to 24 give layer * 4 + range from 0 to 99, so waves 6 to 105 are used once
            // each. The loudest layer takes waves 2 to 5, among them the empty and the overlong
            // one, so both survive the reduction.
            r.cue = layer == 25 ? 2 + range : 6 + (layer * 4 + range) % 100;
            layered.regions.push_back(r);
        }
    // Program 6: 101 single keys on one wave each, which no step can reduce.
    testing::TestInstrument distinct;
    distinct.name = "Distinct";
    distinct.program = 6;
    // One region above the limit of 100. The key ranges don't overlap and have no velocity layers,
    // so keeping the loudest layer removes nothing.
    for (int key = 0; key < 101; ++key) {
        testing::TestRegion r;
        r.keyLow = r.keyHigh = static_cast<std::uint16_t>(key);
        // Waves 6 to 105 serve keys 0 to 99; key 100 comes back to wave 6.
        r.cue = 6 + key % 100;
        distinct.regions.push_back(r);
    }
    tc.instruments.push_back(layered);
    tc.instruments.push_back(distinct);
    const ExtractionRun run = Extract(dir, BuildDls(tc), true);
    ASSERT_EQ(run.result, 1) << (run.messages.empty() ? "" : run.messages[0]);
    ASSERT_TRUE(run.compiled);
    // Only the dropped program 6 is a message. What was changed but kept, such as program 5, goes
    // to the notes.
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0].rfind("extraction of pgm 6 bank 0 Failed !\ninstrument of 101 regions, still 101 after "
                                    "reduction; a bank instrument has at most 100",
                                    0),
              0u)
        << run.messages[0];
    const std::vector<std::string> notes = {
        "warning: pgm 5 bank 0 reduced from 104 to 4 regions (a bank instrument has at most 100): the loudest "
        "velocity layer of each key kept",
        "warning: wave wav2 (\"empty\") holds no sample; stored as 8 samples of silence",
        "warning: wave wav3 (\"long\") of 262200 samples is longer than a sample page; cut to 262123 samples, loops "
        "clamped to its end",
        "converted: 2 instruments (1 reduced to fit, 1 dropped), 1 drum sets, 6 of 106 waves stored (100 used by no "
        "kept instrument left out), 1 cut to a sample page, 1 empty",
    };
    // The notes are compared whole, so their wording, order and counts are all fixed here. The 2
    // instruments of the summary are programs 3 and 5; the dropped one is counted apart.
    EXPECT_EQ(run.notes, notes);
    // Stored: the piano's, the kit's and the four loudest layers' waves.
    const UserBank bank = ReadBank(run.userBank);
    std::vector<std::string> names;
    // Index names are padded with spaces, so cutting at the first space gives back the bare wave
    // name.
    for (const WaveIndexEntry& w : bank.waves)
        names.push_back(w.name.substr(0, w.name.find(' ')));
    EXPECT_EQ(names, (std::vector<std::string>{"wav0", "wav1", "wav2", "wav3", "wav4", "wav5"}));
    const Bytes compiled = ReadFileBytes(dir.File("out.94b"));
    CompiledBank cb;
    std::string error;
    ASSERT_TRUE(CheckCompiledBank(compiled.data(), compiled.size(), "out.94b", cb, error)) << error;
    ASSERT_EQ(cb.instruments.size(), 2u);
    // Program 5 follows program 3, and the dropped program 6 isn't in the compiled bank.
    EXPECT_EQ(cb.instruments[1].program, 5);
}

// Table sharing on a collection whose instruments fill several parameter pages, every
// region with an envelope of its own, so that a page's shared tables are a good part of
// it when it fills.
TEST(DlsExtraction, OptimisedCompileCountsThePendingTablesOfEveryPage) {
    TempDir dir;
    TestCollection tc;
    // One short wave serves all 3000 regions, so that the bank's size comes from its parameters.
    tc.waves = {testing::SawWave(64)};
    for (std::uint32_t program = 0; program < 30; ++program) {
        testing::TestInstrument instrument;
        instrument.program = program;
        // 100 regions are as many as a bank instrument may have; one more would set off the
        // reduction tested above.
        for (int key = 0; key < 100; ++key) {
            testing::TestRegion r;
            r.keyLow = r.keyHigh = static_cast<std::uint16_t>(key);
            // Envelopes of different attack, decay, sustain and release times for both
            // generators: 0.25 ms to 32 s.
            const std::int32_t n = static_cast<std::int32_t>(program * 100 + key);
            // DLS time cents in 16.16 fixed point, 1200 to an octave, with 0 meaning one second.
            // Step 0 gives -14400, or 2^-12 s, and step 96 gives 0. The smallest product, -14400 *
            // 65536, still fits 32 bits.
            const auto time = [](std::int32_t step) { return (step * 150 - 14400) * 65536; };
            for (std::uint16_t eg : {0x200, 0x300}) {
                // The two generators' destinations don't begin at the same distance from their
                // base, so the attack's number is chosen for each; decay, release and sustain then
                // follow at +1, +3 and +4 in both.
                const std::uint16_t first = eg == 0x200 ? 0x206 : 0x30A;
                // For program 1, key 0, n is 100: the attack gets step 3, the decay step 1 + 7 =
                // 8, the release step 7 + 3 = 10, and the sustain 39 * 16 = 624 tenths of a
                // percent.
                r.connections.push_back({0, 0, first, 0, time(n % 97)});
                r.connections.push_back({0, 0, static_cast<std::uint16_t>(first + 1), 0, time(n / 97 % 89 + 7)});
                r.connections.push_back({0, 0, static_cast<std::uint16_t>(first + 3), 0, time(n / 13 % 83 + 3)});
                r.connections.push_back({0, 0, static_cast<std::uint16_t>(first + 4), 0, (n % 61) * 16 * 65536});
            }
            instrument.regions.push_back(r);
        }
        tc.instruments.push_back(instrument);
    }
    WriteFile(dir.File("pages.dls"), BuildDls(tc));
    const testing::JobRun run = testing::RunJob(dir, "pages.dls", "pages.94b", true);
    ASSERT_EQ(run.result, JobResult::Succeeded) << run.FirstMessage();
    ASSERT_TRUE(run.checked) << run.checkError;
    EXPECT_EQ(run.bank.instruments.size(), 30u);
    // With a single page no page would ever fill up, and the test would pass without touching what
    // it is for.
    EXPECT_GE(run.bank.ParameterPages(), 2u);
}

TEST(DlsExtraction, StopRequestEndsTheExtraction) {
    // One run for each stage, stopped at the first progress text that equals `at`.
    for (const char* at : {"0 Drum Sets extraction", "Scanning file...", "Samples extraction", "Compiling"}) {
        SCOPED_TRACE(at);
        TempDir dir;
        WriteFile(dir.File("in.dls"), BuildDls(SmallCollection(false)));
        bool compiled = false;
        ExtractionHooks hooks;
        hooks.progress = [at](const std::string& t, std::uint32_t) { return t == at; };
        // The assignment is also the return value: it records that the hook was called and reports
        // success.
        hooks.compile = [&](ByteSource&, const std::string&, std::size_t) { return compiled = true; };
        DlsExtractor extractor(hooks);
        EXPECT_EQ(extractor.Xtractbank(dir.File("in.dls"), dir.File("out.94b")), 0);
        // This holds for "Compiling" too, so that text has to be announced, and its answer heeded,
        // before the hook is called.
        EXPECT_FALSE(compiled);
        // The result is 0 as for a failure; Stopped is what tells a stop from an error.
        EXPECT_TRUE(extractor.Stopped());
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.94K")));
    }
}

// The fit: a collection too big for the memory given keeps its pitch and loops when its
// waves go to half rate, and its loudness when they go to 8 bits.
namespace fit {

constexpr double kPi = 3.14159265358979323846;
// Memory that the card keeps for itself, 524,288 bytes, or the "0.5 MB" of the message in the last
// fit test. It counts towards the memory given but isn't available to the bank.
constexpr std::uint64_t kKeptByCard = 0x80000;
// 131,072 bytes. The small banks of these tests need one such page for their parameters.
constexpr std::uint64_t kOneParameterPage = 0x20000;

// A sine at 44,100 Hz. The amplitude must stay within 16 bits, since the rounded value is cast
// without clamping. A `loopLength` of 0 leaves the wave without sample information, hence without
// a loop.
testing::TestWave Sine(double frequency, std::uint32_t count, double amplitude, std::uint32_t loopStart,
                       std::uint32_t loopLength) {
    testing::TestWave wave;
    wave.name = "sine";
    for (std::uint32_t i = 0; i < count; ++i)
        wave.samples16.push_back(
            static_cast<std::int16_t>(std::lround(amplitude * std::sin(2.0 * kPi * frequency * i / 44100.0))));
    if (loopLength != 0) {
        wave.hasSampleInfo = true;
        wave.sampleInfo.loopCount = 1;
        wave.sampleInfo.loopStart = loopStart;
        wave.sampleInfo.loopLength = loopLength;
    }
    return wave;
}

// The smallest collection that can be extracted: one instrument with one default region on one
// wave.
TestCollection OneWave(const testing::TestWave& wave) {
    TestCollection c;
    c.waves = {wave};
    testing::TestInstrument instrument;
    instrument.regions = {testing::TestRegion()};
    c.instruments = {instrument};
    return c;
}

struct StoredWave {
    WaveIndexEntry entry;
    std::uint32_t rate = 0;
    std::vector<std::int16_t> samples;  // without the silent tail
};

// `count` is the length of the original wave and caps what is read. An unlooped wave kept at full
// length so loses its tail, but one that was halved is shorter than `count` and comes back with
// its tail.
StoredWave StoredWaveOf(const Bytes& userBank, std::uint32_t count) {
    const UserBank bank = ReadBank(userBank);
    StoredWave stored;
    EXPECT_FALSE(bank.waves.empty());
    // EXPECT doesn't end the function, so an empty bank has to be caught here before waves[0] is
    // used.
    if (bank.waves.empty())
        return stored;
    stored.entry = bank.waves[0];
    const Bytes file = WaveFileOf(userBank, stored.entry);
    MemorySource source(file);
    WaveData data;
    EXPECT_TRUE(ReadWaveFile(source, WaveKind::Wav, "wav0.wav", data, nullptr));
    const std::uint8_t* fmt = FindTag(file.data(), file.size(), "fmt ");
    // The rate lies 12 bytes after the "fmt " tag: 8 of id and length, 2 of format and 2 of
    // channel count.
    ReadU32(file.data(), file.size(), static_cast<std::size_t>(fmt - file.data()) + 12, stored.rate);
    for (std::uint32_t i = 0; i < count && i < data.sampleCount; ++i) {
        std::uint16_t s = 0;
        ReadU16(file.data(), file.size(), data.SampleOffset(i), s);
        stored.samples.push_back(static_cast<std::int16_t>(s));
    }
    return stored;
}

// The voice fields of the instrument's one region, read after its marker word.
struct Voice {
    std::uint8_t attenuation = 0;
    int rootCents = 0;  // the region's pitch relative to key 60 at 44,100 Hz
    bool eightBit = false;
    // Both ends belong to the loop, so its length is loopEnd - loopStart + 1.
    std::uint32_t loopStart = 0, loopEnd = 0;
};

Voice VoiceOf(const Bytes& userBank) {
    const UserBank bank = ReadBank(userBank);
    Voice voice;
    EXPECT_EQ(bank.instruments.size(), 1u);
    // The first region's voice.
    const std::uint8_t* begin = userBank.data() + bank.instruments[0].offset;
    // The search for the marker starts at the "MINS" tag, so that equal bytes earlier in the
    // instrument's chunk can't be taken for it.
    const std::uint8_t* mins = FindTag(begin, userBank.size() - bank.instruments[0].offset, "MINS");
    const std::uint8_t marker[2] = {0xEC, 0xB5};
    const std::uint8_t* end = userBank.data() + userBank.size();
    const std::uint8_t* at = std::search(mins, end, marker, marker + 2) + 2 + 4;  // the marker, the constant
    voice.attenuation = static_cast<std::uint8_t>(at[3] & 0x7F);
    const std::uint32_t pitch = LoadU32(at + 4);
    // Bit 31 is the sign, bits 24 to 30 the octaves, bits 17 to 23 the steps of 10 cents. The sign
    // applies to the octaves alone and the steps are always added: one octave down with 20 steps
    // is -1200 + 200 = -1000 cents.
    const int octaves = static_cast<int>((pitch >> 24) & 0x7F) * ((pitch & 0x80000000u) ? -1 : 1);
    voice.rootCents = octaves * 1200 + static_cast<int>((pitch >> 17) & 0x7F) * 10;
    voice.eightBit = ((LoadU16(at + 8) >> 13) & 3) == 3;
    const std::uint8_t* loop = at + 10;
    // An 18-bit number in pieces: the two lowest bits are the top of loop[3], the next eight are
    // loop[0] and the highest eight loop[1]. Bytes 0x88, 0x13 and 0 give 544 + 19456 = 20000.
    voice.loopStart = static_cast<std::uint32_t>(loop[0]) << 2 | static_cast<std::uint32_t>(loop[1]) << 10 | loop[3] >> 6;
    // The end is 18 bits wide as well, but lies in one piece at the top of its word.
    voice.loopEnd = LoadU32(loop + 8) >> 14;
    return voice;
}

// Cycles per sample, from the rising zero crossings (interpolated) away from the ends.
double CyclesPerSample(const std::vector<std::int16_t>& x) {
    double first = -1, last = -1;
    int crossings = 0;
    // 100 samples at either end are left out, which also keeps the silent tail out of the count.
    // Adding to `i`, not subtracting from the unsigned size, makes a short vector simply skip the
    // loop.
    for (std::size_t i = 100; i + 100 < x.size(); ++i)
        if (x[i] < 0 && x[i + 1] >= 0) {
            // The crossing lies on the straight line between the two samples: -100 followed by 300
            // gives i + 0.25. The divisor can't be 0, as one sample is negative and the other
            // isn't.
            const double at = static_cast<double>(i) + static_cast<double>(-x[i]) / (x[i + 1] - x[i]);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    // N crossings enclose N - 1 whole cycles. With fewer than two there is no distance to measure
    // and the result is 0.
    return crossings > 1 ? (crossings - 1) / (last - first) : 0.0;
}

// The pitch heard at key 60, from the samples and the region's tuning together. A 441 Hz sine has
// 0.01 cycles per sample; halved it has 0.02, which reads as 882 Hz, and a root 1200 cents higher
// brings it back to 441.
double KeySixtyHz(const StoredWave& wave, const Voice& voice) {
    return CyclesPerSample(wave.samples) * 44100.0 * std::pow(2.0, -voice.rootCents / 1200.0);
}

// Bytes that a 16-bit wave takes in the compiled bank: its samples, the 8 that may be read after
// them and 16 words more. For 30000 samples that is 60048.
std::uint64_t ImageOf(std::uint32_t samples16) { return 2ull * (16 + samples16 + 8); }

} // namespace fit

TEST(DlsExtractionFit, AHalvedWaveKeepsItsPitchAndItsLoop) {
    struct Case {
        double frequency;
        std::uint32_t loopStart, loopLength;  // 0: no loop
        std::uint32_t rate;                   // of the halved wave
    };
    // 300 Hz is 147 samples a period: a loop of 21 periods has an odd length, and the
    // ratio becomes 1544 / 3087 so that the loop keeps whole samples.
    const Case cases[] = {{300.0, 20000, 3087, 22057}, {441.0, 20000, 2000, 22050}, {1000.0, 0, 0, 22050}};
    for (const Case& c : cases) {
        TempDir dir;
        const std::uint32_t count = 30000;
        const Bytes dls = BuildDls(fit::OneWave(fit::Sine(c.frequency, count, 20000, c.loopStart, c.loopLength)));
        // The run without a limit is the reference. Its bank is held in `before`, so the second
        // run may overwrite the files in the same directory.
        const ExtractionRun before = Extract(dir, dls, false);
        ASSERT_EQ(before.result, 1);
        // Room for the parameters and half the wave, not for the whole of it.
        const std::uint64_t memory = fit::kKeptByCard + fit::kOneParameterPage + fit::ImageOf(count) * 3 / 4;
        // The wave gets 45036 bytes: too few for its 60048, enough for the 30048 of half as many
        // samples.
        const ExtractionRun after = Extract(dir, dls, true, memory);
        ASSERT_EQ(after.result, 1) << (after.messages.empty() ? "" : after.messages[0]);
        EXPECT_TRUE(after.messages.empty());

        const fit::StoredWave original = fit::StoredWaveOf(before.userBank, count);
        const fit::StoredWave halved = fit::StoredWaveOf(after.userBank, count);
        EXPECT_EQ(halved.rate, c.rate) << c.frequency;
        // The wave stays in 16 bits: halving alone was enough, and the 8-bit form wasn't needed.
        EXPECT_EQ(halved.entry.width, 16);
        // The wave (with the silent tail of an unlooped one) at the new rate.
        const double ratio = halved.rate / 44100.0;
        // 300 Hz gives about 15005 samples, not 15000, because its ratio is a little over one
        // half.
        EXPECT_NEAR(static_cast<double>(halved.samples.size()), count * ratio + (c.loopLength != 0 ? 0 : 8), 2.0);
        const fit::Voice was = fit::VoiceOf(before.userBank), is = fit::VoiceOf(after.userBank);
        // The root moves by exactly an octave even for the ratio 1544 / 3087, whose excess of
        // about 0.56 cents is finer than a 10-cent step and is left to the tolerance below.
        EXPECT_EQ(is.rootCents - was.rootCents, 1200) << c.frequency;
        // Key 60 plays the same note, within the 10-cent step of the chip's tuning.
        const double cents = 1200.0 * std::log2(fit::KeySixtyHz(halved, is) / fit::KeySixtyHz(original, was));
        EXPECT_LT(std::fabs(cents), 5.0) << c.frequency;
        EXPECT_NEAR(fit::KeySixtyHz(halved, is), c.frequency, c.frequency * 0.003);
        if (c.loopLength != 0) {
            // The loop holds the same whole number of periods.
            const double periods = (is.loopEnd - is.loopStart + 1) * fit::CyclesPerSample(halved.samples);
            const double wasPeriods = (was.loopEnd - was.loopStart + 1) * fit::CyclesPerSample(original.samples);
            EXPECT_NEAR(periods, wasPeriods, 0.01) << c.frequency;
            EXPECT_NEAR(periods, std::round(periods), 0.01) << c.frequency;
            EXPECT_NEAR(is.loopStart, was.loopStart * ratio, 1.5);
        }
        EXPECT_TRUE(std::any_of(after.notes.begin(), after.notes.end(), [](const std::string& n) {
            // The cut-off "22" matches both rates of the cases, 22050 and 22057.
            return n.find("fit: wave wav0 (\"sine\"): 44100 Hz -> 22") == 0;
        }));
        // The bank compiled in what was given.
        EXPECT_LE(std::filesystem::file_size(dir.File("out.94b")), memory - fit::kKeptByCard);
    }
}

TEST(DlsExtractionFit, EightBitWavesAreRaisedAndTheirRegionsMadeQuieter) {
    TempDir dir;
    // 15 kHz lies above the halved rate's Nyquist frequency: the wave is not halved but
    // stored in 8 bits, raised by 5 steps of 6 dB (its peak is 1000).
    // Two of them, on two key ranges, so that their 8-bit lanes share a page's words.
    const std::uint32_t count = 30000;
    TestCollection tc = fit::OneWave(fit::Sine(15000.0, count, 1000, 0, 0));
    // Copying an element of the same vector is fine here, as push_back must cope with an argument
    // from inside the vector; the same goes for the region below.
    tc.waves.push_back(tc.waves[0]);
    tc.instruments[0].regions[0].keyHigh = 63;
    tc.instruments[0].regions.push_back(tc.instruments[0].regions[0]);
    tc.instruments[0].regions[1].keyLow = 64;
    tc.instruments[0].regions[1].keyHigh = 127;
    tc.instruments[0].regions[1].cue = 1;
    const Bytes dls = BuildDls(tc);
    // Room for one and a half 16-bit waves where there are two, so they can't both stay as they
    // are.
    const std::uint64_t memory = fit::kKeptByCard + fit::kOneParameterPage + fit::ImageOf(count) * 3 / 2;
    const ExtractionRun before = Extract(dir, dls, false);
    const ExtractionRun after = Extract(dir, dls, true, memory);
    ASSERT_EQ(after.result, 1) << (after.messages.empty() ? "" : after.messages[0]);
    const fit::StoredWave stored = fit::StoredWaveOf(after.userBank, count);
    EXPECT_EQ(stored.entry.width, 8);
    EXPECT_EQ(stored.rate, 44100u);
    // Nothing was resampled. The cap in StoredWaveOf drops the tail, so the count is exactly the
    // original's.
    ASSERT_EQ(stored.samples.size(), count);
    const fit::StoredWave original = fit::StoredWaveOf(before.userBank, count);
    int peak = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The user bank still holds 16-bit words; a wave meant for 8 bits has an empty low byte.
        ASSERT_EQ(stored.samples[i] % 256, 0) << i;
        // Rounded to the nearest 8-bit value of 32 times the sample.
        ASSERT_LE(std::abs(stored.samples[i] - 32 * original.samples[i]), 128) << i;
        peak = std::max(peak, std::abs(static_cast<int>(stored.samples[i])));
    }
    // 1000 * 32 is 32000, just within 16 bits; a sixth step would double it beyond them.
    EXPECT_GT(peak, 31000);
    const fit::Voice was = fit::VoiceOf(before.userBank), is = fit::VoiceOf(after.userBank);
    EXPECT_TRUE(is.eightBit);
    EXPECT_FALSE(was.eightBit);
    // The table is indexed in dB: five steps of 6 dB raise the wave by 30, and the region is
    // attenuated by the same 30, so the loudness heard doesn't change.
    EXPECT_EQ(is.attenuation, AttenuationTable()[30]);
    EXPECT_EQ(was.attenuation, AttenuationTable()[0]);
    for (const char* wave : {"wav0", "wav1"})
        EXPECT_TRUE(std::any_of(after.notes.begin(), after.notes.end(), [&](const std::string& n) {
            return n == std::string("fit: wave ") + wave + " (\"sine\"): stored in 8 bits, raised 30 dB (its regions 30 dB quieter)";
        })) << wave;
}

TEST(DlsExtractionFit, ABankThatFitsIsLeftAsItIs) {
    TempDir dir;
    const Bytes dls = BuildDls(SmallCollection(false));
    const ExtractionRun plain = Extract(dir, dls, true);
    // Read before the second run, which writes to the same path.
    const Bytes bank = ReadFileBytes(dir.File("out.94b"));
    const ExtractionRun fitted = Extract(dir, dls, true, 64ull << 20);
    ASSERT_EQ(fitted.result, 1);
    EXPECT_EQ(fitted.userBank, plain.userBank);
    EXPECT_EQ(ReadFileBytes(dir.File("out.94b")), bank);
    // Equal notes also mean that no "fit:" line was added for a bank that needed no change.
    EXPECT_EQ(fitted.notes, plain.notes);
}

TEST(DlsExtractionFit, TooBigWithoutLeaveToChangeFailsWithItsNeedAndNoMessage) {
    TempDir dir;
    const std::uint32_t count = 30000;
    const Bytes dls = BuildDls(fit::OneWave(fit::Sine(300.0, count, 20000, 0, 0)));
    // Half the wave's image is missing, and `fitWaves` is false, so the extraction may not change
    // the wave to make up for it.
    const std::uint64_t memory = fit::kKeptByCard + fit::kOneParameterPage + fit::ImageOf(count) / 2;
    std::uint64_t needed = 0;
    const ExtractionRun run = Extract(dir, dls, true, memory, false, &needed);
    EXPECT_EQ(run.result, 0);
    // Lack of memory isn't reported as an error here: the caller gets the figure from NeededMemory
    // and can decide what to do.
    EXPECT_TRUE(run.messages.empty());
    EXPECT_TRUE(run.userBank.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.94b")));
    // The need is the total on the card, 524288 + 131072 + 60048 = 715408 bytes, and so compares
    // directly with `fitMemory`.
    EXPECT_EQ(needed, fit::kKeptByCard + fit::kOneParameterPage + fit::ImageOf(count));
    ASSERT_FALSE(run.notes.empty());
    EXPECT_EQ(run.notes.back().rfind("fit: the bank needs", 0), 0u);
    for (const char* name : {"out.94K", "out.NSX", "out.CMX", "out.94L"})
        EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
}

TEST(DlsExtractionFit, ABankThatCannotFitSaysSo) {
    TempDir dir;
    const Bytes dls = BuildDls(fit::OneWave(fit::Sine(300.0, 30000, 20000, 0, 0)));
    // Less than the parameters and what the card keeps.
    const ExtractionRun run = Extract(dir, dls, true, fit::kKeptByCard);
    EXPECT_EQ(run.result, 0);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_NE(run.messages[0].find("cannot be made to fit 0.5 MB"), std::string::npos) << run.messages[0];
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.94b")));
}

// The user bank the compiler reads holds the collection's samples where they lie and what
// the extraction writes in memory, or beyond its memory budget in a working file beside
// the output, removed at the end: the same bytes either way.
TEST(DlsExtraction, TheUserBankBeyondItsMemoryBudgetGoesThroughAWorkingFile) {
    struct Case {
        const char* what;
        Bytes dls;
        std::uint64_t fitMemory;
    };
    const std::uint32_t count = 30000;
    const Case cases[] = {
        {"waves as in the collection", BuildDls(SmallCollection(false)), 0},
        {"a wave the fit halved", BuildDls(fit::OneWave(fit::Sine(441.0, count, 20000, 20000, 2000))),
         fit::kKeptByCard + fit::kOneParameterPage + fit::ImageOf(count) * 3 / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes userBanks[2], compiled[2];
        // Each starts as the opposite of what is expected, so a hook that never ran can't pass for
        // the right answer.
        bool spilled[2] = {true, false};
        for (int i = 0; i < 2; ++i) {
            TempDir dir;
            WriteFile(dir.File("in.dls"), c.dls);
            CompileJob job;
            job.Settings().workDirectory = DirectoryOf(dir.File("x"));
            ExtractionHooks hooks;
            // The first run has the memory to hold what it writes; a budget of 0 forces the second
            // through the working file.
            hooks.memoryBudget = i == 0 ? kPieceMemory : 0;
            hooks.fitMemory = c.fitMemory;
            hooks.fitWaves = true;
            hooks.messages = [](const std::string& t) { ADD_FAILURE() << t; };
            hooks.compile = [&](ByteSource& bank, const std::string& output, std::size_t instruments) {
                // Checked inside the hook because the working file exists only while the bank is
                // being read; after Xtractbank it is gone in both runs.
                spilled[i] = std::filesystem::exists(dir.File("out.94K.tmp"));
                return ReadAll(bank, userBanks[i]) && job.Convert(bank, output, true, 0, instruments);
            };
            DlsExtractor extractor(hooks);
            ASSERT_EQ(extractor.Xtractbank(dir.File("in.dls"), dir.File("out.94b")), 1);
            compiled[i] = ReadFileBytes(dir.File("out.94b"));
            EXPECT_FALSE(std::filesystem::exists(dir.File("out.94K.tmp")));
            EXPECT_FALSE(std::filesystem::exists(dir.File("out.94K")));
        }
        EXPECT_FALSE(spilled[0]);
        EXPECT_TRUE(spilled[1]);
        // Without this, two empty banks would count as equal below.
        EXPECT_FALSE(userBanks[0].empty());
        EXPECT_EQ(userBanks[1], userBanks[0]);
        EXPECT_EQ(compiled[1], compiled[0]);
    }
}

// Kept, the user bank is the file the compiler read.
TEST(DlsExtraction, AKeptUserBankIsTheOneCompiled) {
    TempDir dir;
    WriteFile(dir.File("in.dls"), BuildDls(SmallCollection(true)));
    CompileJob job;
    job.Settings().workDirectory = DirectoryOf(dir.File("x"));
    Bytes compiled;
    ExtractionHooks hooks;
    hooks.keepBank = true;
    hooks.compile = [&](ByteSource& bank, const std::string& output, std::size_t instruments) {
        // The hook keeps its own copy of the bytes handed to the compiler, to compare with the
        // file that stays.
        return ReadAll(bank, compiled) && job.Convert(bank, output, true, 0, instruments);
    };
    DlsExtractor extractor(hooks);
    ASSERT_EQ(extractor.Xtractbank(dir.File("in.dls"), dir.File("out.94b")), 1);
    // keepBank leaves out.94K in place, where the other tests require it to be removed.
    EXPECT_EQ(ReadFileBytes(dir.File("out.94K")), compiled);
    // Only the finished file may remain, with no partial one beside it.
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.94K.part")));
}

} // namespace
} // namespace toolkit::dls
