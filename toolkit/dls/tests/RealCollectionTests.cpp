// A real General MIDI collection (Fluid R3 GS, DLS level 2) converted end to end, and
// the extraction as the compiler's job runs it.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/Text.h"
#include "compiler/CompileJob.h"
#include "dls/DlsCollection.h"
#include "dls/Extraction.h"
#include "dls/JobExtraction.h"
#include "dls/tests/JobRun.h"
#include "format/Bank94b.h"
#include "format/Bank94k.h"
#include "tests/TestFiles.h"

using namespace common;

#ifndef QUADREL_DLS_FIXTURE
#error QUADREL_DLS_FIXTURE names the real collection
#endif

namespace toolkit::dls {
namespace {

using toolkit::testing::ReadFileBytes;
using toolkit::testing::TempDir;
using toolkit::testing::WriteFile;

// Kind-0 words point inside their page; kind-3 fields hold sample addresses inside the
// sample image, the start never after the loop end of the same voice.
void CheckRelocations(const Bytes& file, const CompiledBank& bank) {
    // Sizes and offsets in the bank are in bytes, while the page limits below are in 16-bit words,
    // hence the halving here and of r.offset.
    const std::uint32_t paraWords = bank.paraSize / 2;
    std::size_t samples = 0;
    for (const Relocation& r : bank.relocations) {
        std::uint16_t low = 0, high = 0;
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(ReadU16(file.data(), file.size(), bank.paraOffset + r.offset, low));
        const std::uint32_t word = r.offset / 2;
        if (r.kind == kRelocParameter) {
            // The division rounds down to the first word of the page. The last page may be short,
            // so its limit is what remains: with pages of 1000 words, word 2500 of 2600 gives page
            // start 2000 and limit 600.
            const std::uint32_t pageStart = word / kParameterPageWords * kParameterPageWords;
            const std::uint32_t pageWords = std::min(kParameterPageWords, paraWords - pageStart);
            EXPECT_LT(low, pageWords) << "pointer at word " << word;
            continue;
        }
        ASSERT_EQ(r.kind, kRelocSample);
        ASSERT_TRUE(ReadU16(file.data(), file.size(), bank.paraOffset + r.offset + 2, high));
        // The address is the upper 18 bits of the two words, low word first; the 14 bits below it
        // are shifted out. High 1 and low 0x4000 make 0x14000, which is address 5.
        const std::uint32_t address = (static_cast<std::uint32_t>(high) << 16 | low) >> 14;
        // Only the low seven bits are the page number, so the rest must be masked off before the
        // comparison.
        const std::uint32_t page = r.page & 0x7F;
        EXPECT_LT(page, bank.SamplePages());
        // Page and address together give a word index into the whole sample image, which also
        // catches an address past the end of a short last page.
        EXPECT_LT(page * kSamplePageWords + address, bank.sampSize / 2) << "field at word " << word;
        ++samples;
    }
    // Without this, a bank with no sample relocations would pass the loop unchecked.
    EXPECT_GT(samples, 0u);
}

// The collection is scanned directly first, and those counts are then held against both the
// intermediate user bank and the compiled bank.
TEST(DlsRealCollection, FluidGsConvertsIntoAValidBank) {
    TempDir dir;
    const Bytes dls = ReadFileBytes(QUADREL_DLS_FIXTURE);
    ASSERT_GT(dls.size(), 1000000u);
    WriteFile(dir.File("fluidgs.dls"), dls);

    MemorySource source(dls, "fluidgs.dls");
    Collection collection;
    ASSERT_EQ(ScanCollection(source, collection, nullptr), kScanOk);
    std::size_t melodic = 0, drums = 0, drumKeys = 0;
    for (const InstrumentRecord& r : collection.instruments) {
        if (!r.IsDrum()) {
            ++melodic;
            continue;
        }
        ++drums;
        Instrument kit;
        std::string error;
        // The scan's record only locates the instrument; its regions, needed for the key split,
        // are read from listOffset.
        ASSERT_TRUE(ReadInstrument(source, r.listOffset, static_cast<std::uint32_t>(collection.cueWaves.size()), kit,
                                   error))
            << error;
        // The sum is the upper bound for the drum instruments of the user bank further down.
        drumKeys += SplitDrumKeys(kit, r.lowKey, r.highKey).size();
    }
    // These counts belong to this one fixture and must change with it.
    EXPECT_EQ(collection.instruments.size(), 33u);
    EXPECT_EQ(melodic, 32u);
    EXPECT_EQ(drums, 1u);
    EXPECT_EQ(collection.waves.size(), 48u);

    std::vector<std::string> messages;
    Bytes userBank;
    CompileJob job;
    job.Settings().workDirectory = DirectoryOf(dir.File("x"));
    job.SetMessages([&](const std::string& t) { messages.push_back(t); });
    ExtractionHooks hooks;
    hooks.messages = [&](const std::string& t) { messages.push_back(t); };
    // The hook keeps a copy of the intermediate bank before compiling it, since the test looks at
    // both stages. A failed read skips the conversion and is reported as a failed compile.
    hooks.compile = [&](ByteSource& bank, const std::string& output, std::size_t instruments) {
        return ReadAll(bank, userBank) && job.Convert(bank, output, true, 0, instruments);
    };
    DlsExtractor extractor(hooks);
    ASSERT_EQ(extractor.Xtractbank(dir.File("fluidgs.dls"), dir.File("fluidgs.94b")), 1)
        << (messages.empty() ? "" : messages[0]);
    // The streamed part is evaluated only when the check fails, so messages[0] exists whenever it
    // is read.
    EXPECT_TRUE(messages.empty()) << messages[0];

    MemorySource userSource(userBank, "fluidgs.94K");
    UserBank user;
    ASSERT_TRUE(ReadUserBank(userSource, user, nullptr));
    EXPECT_EQ(user.waves.size(), collection.waves.size());
    std::size_t drumInstruments = 0;
    // Drum instruments are told apart by a leading 'd' alone, so a melodic entry starting with
    // that letter would upset both counts.
    for (const InstrumentIndexEntry& e : user.instruments)
        drumInstruments += e.name[0] == 'd' ? 1 : 0;
    EXPECT_EQ(user.instruments.size() - drumInstruments, melodic);
    EXPECT_GT(drumInstruments, 0u);
    // Fewer instruments than split keys are accepted, more are not.
    EXPECT_LE(drumInstruments, drumKeys);

    const Bytes compiled = ReadFileBytes(dir.File("fluidgs.94b"));
    CompiledBank bank;
    std::string error;
    ASSERT_TRUE(CheckCompiledBank(compiled.data(), compiled.size(), "fluidgs.94b", bank, error)) << error;
    // Seven letters of the file name plus one blank fill eight characters.
    EXPECT_EQ(bank.name, "fluidgs ");
    EXPECT_EQ(bank.flag, 127);
    EXPECT_EQ(bank.instruments.size(), melodic);
    EXPECT_EQ(bank.drums.size(), drums);
    // Starting at 1 keeps i - 1 valid and skips an empty list; equal neighbouring programs are
    // allowed.
    for (std::size_t i = 1; i < bank.instruments.size(); ++i)
        EXPECT_LE(bank.instruments[i - 1].program, bank.instruments[i].program);
    EXPECT_TRUE(bank.hasSamples);
    // Every wave is stored, 16 bits a sample, with its 8-sample tail.
    std::uint64_t sampleWords = 0;
    // A wave of 1000 samples counts as 1008 words. The sum is a lower bound, so extra space in the
    // image does not fail the test.
    for (const WaveRecord& w : collection.waves)
        sampleWords += w.sampleCount + 8;
    EXPECT_GE(bank.sampSize / 2, sampleWords);
    CheckRelocations(compiled, bank);
}

TEST(DlsRealCollection, JobRunsTheExtractionForADlsInput) {
    TempDir dir;
    WriteFile(dir.File("bank.dls"), ReadFileBytes(QUADREL_DLS_FIXTURE));
    const testing::JobRun run = testing::RunJob(dir, "bank.dls", "bank.94b");
    EXPECT_EQ(run.result, JobResult::Succeeded) << run.FirstMessage();
    EXPECT_TRUE(run.checked) << run.checkError;
    // Progress texts are looked for anywhere in the list; their order is not checked.
    EXPECT_NE(std::find(run.progress.begin(), run.progress.end(), "Samples extraction"), run.progress.end());
    EXPECT_NE(std::find(run.progress.begin(), run.progress.end(), "Ready"), run.progress.end());
}

} // namespace
} // namespace toolkit::dls
