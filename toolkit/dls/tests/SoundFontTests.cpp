// SoundFont 2 collections: the checked reader on files built here, the conversion's rules,
// and the real Fluid R3 GS set read both as a SoundFont and as the DLS made from it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

#include "common/Text.h"
#include "compiler/CompileJob.h"
#include "dls/Articulation.h"
#include "dls/Extraction.h"
#include "dls/JobExtraction.h"
#include "dls/SoundFontConversion.h"
#include "dls/tests/JobRun.h"
#include "dls/tests/SoundFontBuilder.h"
#include "format/Bank94b.h"
#include "tests/TestFiles.h"

#ifndef QUADREL_SF2_FIXTURE
#error QUADREL_SF2_FIXTURE names the real SoundFont
#endif

using namespace common;

namespace toolkit::sf2 {
namespace {

using dls::testing::JobRun;
using dls::testing::RunJob;
using testing::Gen;
using testing::Range;
using testing::Saw;
using testing::TestFont;
using testing::TestInstrumentHeader;
using testing::TestPreset;
using testing::TestZone;
using toolkit::testing::ReadFileBytes;
using toolkit::testing::TempDir;
using toolkit::testing::WriteFile;

// A piano preset over an instrument of two key zones with a global zone, and a drum kit.
TestFont SmallFont() {
    // RefusesWhatDoesNotAddUp patches this font by position, in both the records and the order of
    // generators in a zone, and the conversion tests expect numbers worked out from it. A value or
    // an order changed here has to be followed through the tests below.
    TestFont f;
    f.samples = {Saw(100, "low"), Saw(80, "high"), Saw(40, "kick")};
    // The builder takes loop points counted from the sample's own first point, and the conversion
    // test expects them back in that form: start 10 and length 90 - 10 = 80.
    f.samples[0].loopStart = 10;
    f.samples[0].loopEnd = 90;
    f.samples[1].pitch = 72;
    f.samples[1].correction = -12;
    TestInstrumentHeader piano;
    piano.name = "Piano";
    // The first zone names no sample, which makes it the instrument's global zone: its generators
    // are defaults for the zones after it. The lower keys so take attenuation 30 from it, while
    // the upper zone replaces that value with its own 50.
    piano.zones = {
        {{Gen(kInitialAttenuation, 30), Gen(kSampleModes, 1), Gen(kAttackVolEnv, -1200)}},
        {{Range(kKeyRange, 0, 59), Gen(kSampleId, 0)}},
        {{Range(kKeyRange, 60, 127), Gen(kInitialAttenuation, 50), Gen(kOverridingRootKey, 70), Gen(kSampleId, 1)}},
    };
    TestInstrumentHeader kick;
    kick.name = "Kick";
    // The sample generator stands last in the zone, as the SoundFont order of generators requires;
    // the case with a missing sample reaches it through back().
    kick.zones = {{{Range(kKeyRange, 35, 36), Gen(kExclusiveClass, 2), Gen(kSampleId, 2)}}};
    f.instruments = {piano, kick};
    TestPreset grand;
    grand.name = "Grand";
    grand.preset = 1;
    grand.bank = 8;
    // The first zone names no instrument and is the preset's global zone. Preset generators add to
    // those of the instrument instead of replacing them, so attenuation 10 makes 30 into 40 and 50
    // into 60.
    grand.zones = {{{Gen(kCoarseTune, 1)}}, {{Range(kKeyRange, 40, 100), Gen(kInitialAttenuation, 10), Gen(kInstrument, 0)}}};
    TestPreset kit;
    kit.name = "Kit";
    // The preset number stays at its default, which the messages of the ROM test show as program
    // 0.
    kit.bank = 128;
    kit.zones = {{{Gen(kPan, -250), Gen(kInstrument, 1)}}};
    f.presets = {grand, kit};
    return f;
}

TEST(SoundFontReader, ReadsTheTablesOfASmallFont) {
    const Bytes file = testing::BuildSoundFont(SmallFont());
    MemorySource source(file, "small.sf2");
    SoundFont font;
    std::string error;
    // Set to the opposite of the expected answer, so that the check below proves that the reader
    // clears the flag itself.
    bool notSoundFont = true;
    ASSERT_TRUE(ReadSoundFont(source, font, error, notSoundFont)) << error;
    EXPECT_FALSE(notSoundFont);
    EXPECT_EQ(font.versionMajor, 2);
    ASSERT_EQ(font.presets.size(), 2u);
    EXPECT_EQ(font.presets[0].name, "Grand");
    EXPECT_EQ(font.presets[0].bank, 8);
    ASSERT_EQ(font.presets[0].zones.size(), 2u);
    // Three generators: the key range, the attenuation and the instrument.
    EXPECT_EQ(font.presets[0].zones[1].generators.size(), 3u);
    ASSERT_EQ(font.instruments.size(), 2u);
    EXPECT_EQ(font.instruments[0].zones.size(), 3u);
    ASSERT_EQ(font.samples.size(), 3u);
    // Each sample is followed by 46 points of padding in the built file. The first one has 100
    // points, so the second starts at 100 + 46 = 146 and ends at 146 + 80 = 226.
    EXPECT_EQ(font.samples[1].start, 146u);
    EXPECT_EQ(font.samples[1].end, 226u);
    EXPECT_EQ(font.samples[1].pitchCorrection, -12);
    // The total counts the padding of the last sample as well: 220 points of sound and 138 of
    // padding make 358.
    EXPECT_EQ(font.samplePoints, 100u + 80u + 40u + 3u * 46u);
    EXPECT_FALSE(font.has24BitSamples);
}

// Each case breaks one thing in an otherwise good font, either before the tables are built or in
// the finished chunk bytes, where damage can be done that the builder's own types can't express.
// The expected text is the part of the message that names the broken rule, so a refusal for
// another reason fails the case.
TEST(SoundFontReader, RefusesWhatDoesNotAddUp) {
    struct Case {
        const char* what;
        std::function<void(TestFont&)> font;              // a change to the font, or
        std::function<void(testing::FontParts&)> parts;   // to the chunks built from it
        const char* error;
    };
    // Writes a little-endian word at a byte offset in a raw table. In the preset case below, a
    // "phdr" record has 38 bytes with its bag index at byte 24, so 38 + 24 reaches the second
    // preset's bag index.
    const auto setU16 = [](Bytes& b, std::size_t at, std::uint16_t v) {
        b[at] = static_cast<std::uint8_t>(v);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    // The counts in the messages leave out the terminal records: two instruments have the indices
    // 0 and 1, so 2 is already refused as "record 2 of 2". Cutting "shdr" to 46 bytes leaves a
    // single record, and cutting "smpl" to 200 bytes leaves 100 points of 16 bits, just the first
    // sample.
    const Case cases[] = {
        {"version 3", [](TestFont& f) { f.versionMajor = 3; }, nullptr, "version 3.04"},
        {"generators cut", nullptr, [](testing::FontParts& p) { p.pgen.pop_back(); }, "whole number of 4-byte"},
        {"no terminal sample", nullptr, [](testing::FontParts& p) { p.shdr.resize(46); }, "terminal record"},
        {"bags backwards", nullptr,
         [&](testing::FontParts& p) {
             // A bag record has 4 bytes and begins with its generator index. These two writes make
             // bag 1 start at generator 9 and bag 2 at generator 1, so the first of them would
             // have a negative length.
             setU16(p.ibag, 4, 9);
             setU16(p.ibag, 8, 1);
         },
         "out of order or past its table"},
        {"preset bag past the bags", nullptr, [&](testing::FontParts& p) { setU16(p.phdr, 38 + 24, 40); },
         "past the bags"},
        {"instrument that does not exist", [](TestFont& f) { f.presets[1].zones[0].generators.back().amount = 2; },
         nullptr, "names record 2 of 2"},
        {"sample that does not exist", [](TestFont& f) { f.instruments[1].zones[0].generators.back().amount = 3; },
         nullptr, "names record 3 of 3"},
        {"key range out of order",
         [](TestFont& f) { f.instruments[1].zones[0].generators[0] = Range(kKeyRange, 50, 40); }, nullptr,
         "key range of 50 to 40"},
        {"sample past smpl", nullptr, [](testing::FontParts& p) { p.smpl.resize(200); }, "lies outside \"smpl\""},
        {"link to no sample",
         [](TestFont& f) {
             // The type has to change along with the link, so that the sample is one half of a
             // stereo pair, for which the link has a meaning.
             f.samples[2].type = kLeftSample;
             f.samples[2].link = 7;
         },
         nullptr, "links to sample 7 of 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new font for every case keeps one change from leaking into the next.
        TestFont font = SmallFont();
        if (c.font)
            c.font(font);
        testing::FontParts parts = testing::BuildParts(font);
        if (c.parts)
            c.parts(parts);
        // The file is put together after both kinds of change, so its chunk lengths agree with the
        // altered tables and the reader gets as far as the rule under test.
        const Bytes file = parts.Build();
        MemorySource source(file, "bad.sf2");
        SoundFont read;
        std::string error;
        bool notSoundFont = true;
        EXPECT_FALSE(ReadSoundFont(source, read, error, notSoundFont));
        EXPECT_FALSE(notSoundFont);
        // rfind with position 0 can match only at the start, so this asks for the file name as a
        // prefix of the message.
        EXPECT_EQ(error.rfind("bad.sf2: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // A well-formed RIFF file of another form is a different outcome from a damaged SoundFont: the
    // read fails too, but with the flag set. The flag starts as false here for the same reason
    // that it starts as true above.
    const Bytes wave = dls::testing::RiffListBytes("RIFF", "WAVE", {});
    MemorySource other(wave, "x.wav");
    SoundFont read;
    std::string error;
    bool notSoundFont = false;
    EXPECT_FALSE(ReadSoundFont(other, read, error, notSoundFont));
    EXPECT_TRUE(notSoundFont);
}

// Builds, reads and converts a font in one step, appending the conversion's messages in the order
// they come. The file bytes and the source end with the call, and the tests look just at the
// tables and regions that come back.
dls::Collection Convert(const TestFont& font, std::vector<dls::Instrument>& instruments,
                        std::vector<std::string>& messages) {
    const Bytes file = testing::BuildSoundFont(font);
    MemorySource source(file, "small.sf2");
    SoundFont read;
    std::string error;
    bool notSoundFont = false;
    // This has to be EXPECT, as a googletest ASSERT returns without a value and can't be used in a
    // function that returns one.
    EXPECT_TRUE(ReadSoundFont(source, read, error, notSoundFont)) << error;
    dls::Collection collection;
    ConvertSoundFont(read, collection, instruments, [&](const std::string& t) { messages.push_back(t); });
    return collection;
}

TEST(SoundFontConversion, ZonesFollowTheSoundFontRules) {
    std::vector<dls::Instrument> instruments;
    std::vector<std::string> messages;
    const dls::Collection c = Convert(SmallFont(), instruments, messages);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(c.instruments.size(), 2u);
    ASSERT_EQ(c.waves.size(), 3u);
    EXPECT_EQ(c.cueWaves, (std::vector<std::uint32_t>{0, 1, 2}));
    // Bank 8 keeps its MSB; bank 128 is the drum kit, keys 35 and 36.
    EXPECT_FALSE(c.instruments[0].IsDrum());
    EXPECT_EQ(c.instruments[0].BankNumber(), 8u);
    EXPECT_EQ(c.instruments[0].program, 1u);
    EXPECT_TRUE(c.instruments[1].IsDrum());
    EXPECT_EQ(c.instruments[1].lowKey, 35);
    EXPECT_EQ(c.instruments[1].highKey, 36);

    // For a converted SoundFont, listOffset is the index into the instruments vector that the
    // conversion filled, not a position in a file.
    const dls::Instrument& grand = instruments[c.instruments[0].listOffset];
    ASSERT_EQ(grand.regions.size(), 2u);
    // The preset's key range 40-100 meets the zones' 0-59 and 60-127.
    EXPECT_EQ(grand.regions[0].keyLow, 40);
    EXPECT_EQ(grand.regions[0].keyHigh, 59);
    EXPECT_EQ(grand.regions[1].keyLow, 60);
    EXPECT_EQ(grand.regions[1].keyHigh, 100);
    // Global attenuation 3 dB + the preset's 1 dB; the second zone's own 5 dB + 1 dB.
    EXPECT_EQ(grand.regions[0].sampleInfo.gain, -40 * 65536);
    // Attenuation counts in tenths of a decibel and becomes a negative gain in 16.16 fixed point:
    // 50 + 10 = 60 gives -60 * 65536.
    EXPECT_EQ(grand.regions[1].sampleInfo.gain, -60 * 65536);
    // The preset's global coarse tune adds a semitone; the root key is overridden to 70;
    // the sample's own correction stays.
    EXPECT_EQ(grand.regions[0].sampleInfo.unityNote, 60);
    // Fine tune is in cents, so the coarse tune of one semitone shows up as 100 with the unity
    // note left alone.
    EXPECT_EQ(grand.regions[0].sampleInfo.fineTune, 100);
    EXPECT_EQ(grand.regions[1].sampleInfo.unityNote, 70);
    EXPECT_EQ(grand.regions[1].sampleInfo.fineTune, 100 - 12);
    // Sample modes 1 from the global zone: the sample's loop, relative to its start.
    EXPECT_EQ(grand.regions[0].sampleInfo.loopCount, 1u);
    EXPECT_EQ(grand.regions[0].sampleInfo.loopStart, 10u);
    // The loop is held as a start and a length, while the font gives a start and an end.
    EXPECT_EQ(grand.regions[0].sampleInfo.loopLength, 80u);
    const dls::Articulation a = dls::RegionArticulation(grand, grand.regions[0]);
    EXPECT_EQ(a.eg1.attack, -1200 * 65536);
    // No zone of the piano or its preset sets a pan, and that has to stay distinct from a pan of
    // 0.
    EXPECT_FALSE(a.hasPan);

    const dls::Instrument& kit = instruments[c.instruments[1].listOffset];
    ASSERT_EQ(kit.regions.size(), 1u);
    EXPECT_EQ(kit.regions[0].keyGroup, 2);
    // The kit's zone has no sample modes generator, so the sample plays without a loop.
    EXPECT_EQ(kit.regions[0].sampleInfo.loopCount, 0u);
    const dls::Articulation k = dls::RegionArticulation(kit, kit.regions[0]);
    EXPECT_TRUE(k.hasPan);
    // The pan comes from the preset zone alone; added to the instrument's default of 0 it stays
    // -250.
    EXPECT_EQ(k.pan, -250 * 65536);
}

TEST(SoundFontConversion, RomSamplesAndOddPresetsAreLeftOutWithAMessage) {
    TestFont font = SmallFont();
    // The kit plays nothing but this sample, so losing it empties the whole kit, while bank 200
    // removes the other preset. That is why no instrument is left.
    font.samples[2].type = kRomSample | kMonoSample;
    font.presets[0].bank = 200;
    std::vector<dls::Instrument> instruments;
    std::vector<std::string> messages;
    const dls::Collection c = Convert(font, instruments, messages);
    EXPECT_TRUE(c.instruments.empty());
    // An ASSERT, as the lines below index the vector. The order is checked too: the preset outside
    // the banks first, then the sample, then the kit that has lost its only sample.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NE(messages[0].find("\"Grand\" (bank 200, program 1) is outside banks 0-128"), std::string::npos);
    EXPECT_NE(messages[1].find("sample \"kick\" lies in the sound card ROM"), std::string::npos) << messages[1];
    EXPECT_NE(messages[2].find("\"Kit\" (bank 128, program 0) plays no sample"), std::string::npos);
}

// The same set read as a SoundFont and as the DLS collection made from it: programs, drum
// keys, key and velocity ranges, waves and tuning agree region by region.
TEST(SoundFontConversion, TheRealSetMatchesItsDlsConversion) {
    const Bytes sf2 = ReadFileBytes(QUADREL_SF2_FIXTURE);
    const Bytes dlsFile = ReadFileBytes(QUADREL_DLS_FIXTURE);
    MemorySource sf2Source(sf2, "FluidR3_GS.sf2");
    MemorySource dlsSource(dlsFile, "FluidR3_GS.dls");
    SoundFont font;
    std::string error;
    bool notSoundFont = false;
    ASSERT_TRUE(ReadSoundFont(sf2Source, font, error, notSoundFont)) << error;
    dls::Collection fromSf2;
    std::vector<dls::Instrument> sf2Instruments;
    // The null sink drops the messages; this test compares only the results.
    ConvertSoundFont(font, fromSf2, sf2Instruments, nullptr);
    dls::Collection fromDls;
    ASSERT_EQ(dls::ScanCollection(dlsSource, fromDls, nullptr), dls::kScanOk);

    ASSERT_EQ(fromSf2.instruments.size(), fromDls.instruments.size());
    std::size_t regions = 0;
    for (std::size_t i = 0; i < fromDls.instruments.size(); ++i) {
        const dls::InstrumentRecord& d = fromDls.instruments[i];
        // Instruments are paired by program, drum flag and bank, not by index, so the two
        // collections may list them in different orders. Regions are paired by index, so their
        // order has to agree.
        const auto s = std::find_if(fromSf2.instruments.begin(), fromSf2.instruments.end(),
                                    [&](const dls::InstrumentRecord& r) {
                                        return r.program == d.program && r.IsDrum() == d.IsDrum() &&
                                               r.BankNumber() == d.BankNumber();
                                    });
        ASSERT_NE(s, fromSf2.instruments.end()) << "program " << d.program << " bank " << d.BankNumber();
        SCOPED_TRACE(d.name);
        if (d.IsDrum()) {
            EXPECT_EQ(s->lowKey, d.lowKey);
            EXPECT_EQ(s->highKey, d.highKey);
        }
        dls::Instrument dlsInstrument;
        // Here listOffset is handed to the DLS reader together with its source, whereas on the
        // SoundFont side it is an index into sf2Instruments.
        ASSERT_TRUE(dls::ReadInstrument(dlsSource, d.listOffset, static_cast<std::uint32_t>(fromDls.cueWaves.size()),
                                        dlsInstrument, error))
            << error;
        const dls::Instrument& sf2Instrument = sf2Instruments[s->listOffset];
        // An ASSERT, since the loop indexes both region lists with one counter.
        ASSERT_EQ(sf2Instrument.regions.size(), dlsInstrument.regions.size());
        for (std::size_t r = 0; r < dlsInstrument.regions.size(); ++r) {
            const dls::Region& a = sf2Instrument.regions[r];
            const dls::Region& b = dlsInstrument.regions[r];
            SCOPED_TRACE(r);
            EXPECT_EQ(a.keyLow, b.keyLow);
            EXPECT_EQ(a.keyHigh, b.keyHigh);
            EXPECT_EQ(a.velocityLow, b.velocityLow);
            EXPECT_EQ(a.velocityHigh, b.velocityHigh);
            // A region's cue isn't a wave index itself: it selects an entry of cueWaves, which
            // holds the index into waves.
            const dls::WaveRecord& wa = fromSf2.waves[fromSf2.cueWaves[a.cue]];
            const dls::WaveRecord& wb = fromDls.waves[fromDls.cueWaves[b.cue]];
            EXPECT_EQ(wa.sampleCount, wb.sampleCount);
            EXPECT_EQ(wa.sampleRate, wb.sampleRate);
            const dls::SampleInfo& ia = a.sampleInfo;
            // A DLS region may leave out its own sample information, and then that of its wave
            // applies.
            const dls::SampleInfo& ib = b.hasSampleInfo ? b.sampleInfo : wb.sampleInfo;
            // Folds note and fine tune into one number of cents, as the two files may split the
            // same tuning differently: note 60 with fine tune 100 and note 59 with 0 both give
            // 5900. Differences of up to 5 cents are accepted.
            const int centsA = ia.unityNote * 100 - ia.fineTune, centsB = ib.unityNote * 100 - ib.fineTune;
            EXPECT_LE(std::abs(centsA - centsB), 5) << ia.unityNote << "/" << ia.fineTune << " against "
                                                    << ib.unityNote << "/" << ib.fineTune;
            EXPECT_EQ(ia.loopCount, ib.loopCount);
            // A difference in the loop counts is already reported above; start and length mean
            // something only when both sides have a loop.
            if (ia.loopCount != 0 && ib.loopCount != 0) {
                EXPECT_EQ(ia.loopStart, ib.loopStart);
                EXPECT_EQ(ia.loopLength, ib.loopLength);
            }
            ++regions;
        }
    }
    // Makes sure that the loops did compare something, as two empty collections would pass every
    // check before this one.
    EXPECT_GT(regions, 100u);
}

TEST(SoundFontExtraction, ASoundFontConvertsThroughTheJob) {
    TempDir dir;
    WriteFile(dir.File("gs.sf2"), ReadFileBytes(QUADREL_SF2_FIXTURE));
    const JobRun run = RunJob(dir, "gs.sf2", "gs.94b");
    ASSERT_EQ(run.result, JobResult::Succeeded) << run.FirstMessage();
    // The streamed text is evaluated only when the check fails, and then the list has at least one
    // message, so index 0 exists.
    EXPECT_TRUE(run.messages.empty()) << run.messages[0];
    ASSERT_TRUE(run.checked) << run.checkError;
    EXPECT_EQ(run.bank.instruments.size(), 32u);
    EXPECT_EQ(run.bank.drums.size(), 1u);
}

// An RMI file carrying a DLS collection takes the DLS road; one without gives the bank
// manager's text.
TEST(RmiExtraction, TheCollectionInsideAnRmiIsConverted) {
    const Bytes dlsFile = ReadFileBytes(QUADREL_DLS_FIXTURE);
    // Twenty bytes of 0x90 are no real MIDI file. The case with a collection still has to succeed,
    // so the conversion mustn't depend on what this chunk holds. The even length needs no RIFF pad
    // byte.
    const Bytes midi = dls::testing::RiffChunkBytes("data", Bytes(20, 0x90));
    Bytes rmi = dls::testing::RiffListBytes("RIFF", "RMID", {midi});
    // Rebuilds the RMI with the DLS file as one more chunk. The first 12 bytes, "RIFF", the length
    // and "RMID", are dropped because the length changes; the DLS file is a RIFF chunk itself and
    // can be appended whole.
    const auto withCollection = [&]() {
        Bytes out(rmi.begin() + 12, rmi.end());
        out.insert(out.end(), dlsFile.begin(), dlsFile.end());
        Bytes file = {'R', 'I', 'F', 'F'};
        // A RIFF length covers the 4-byte form type as well as the chunks, hence the 4 added to
        // the size.
        PutU32(file, static_cast<std::uint32_t>(out.size() + 4));
        file.insert(file.end(), {'R', 'M', 'I', 'D'});
        file.insert(file.end(), out.begin(), out.end());
        return file;
    };
    struct Case {
        const char* what;
        Bytes file;
        bool ok;
        const char* message;
    };
    // The last case lacks both chunks and expects the message about "data", which fixes the order
    // in which the two are looked for.
    const Case cases[] = {
        {"with a collection", withCollection(), true, nullptr},
        {"MIDI only", rmi, false, "Can't open \"drsb\" chunk! Exiting..."},
        {"no MIDI", dls::testing::RiffListBytes("RIFF", "RMID", {}), false, "Can't open \"data\" chunk! Exiting..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, so that a bank written by an earlier one can't be found
        // by the check that no output exists.
        TempDir dir;
        WriteFile(dir.File("song.rmi"), c.file);
        const JobRun run = RunJob(dir, "song.rmi", "song.94b");
        EXPECT_EQ(run.result == JobResult::Succeeded, c.ok);
        if (c.ok) {
            EXPECT_TRUE(run.checked) << run.checkError;
            EXPECT_EQ(run.bank.instruments.size(), 32u);
        } else {
            // An ASSERT, because the next line reads the first message.
            ASSERT_FALSE(run.messages.empty());
            EXPECT_EQ(run.messages[0], c.message);
            EXPECT_FALSE(std::filesystem::exists(dir.File("song.94b")));
        }
    }
}

} // namespace
} // namespace toolkit::sf2
