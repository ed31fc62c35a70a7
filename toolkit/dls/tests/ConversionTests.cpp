// The conversions of DLS values into chip parameters, their tables, and the voice block
// layout as the compiler reads it back.
#include <gtest/gtest.h>

#include <algorithm>

#include "compiler/VoiceLayout.h"
#include "dls/Articulation.h"
#include "dls/Conversions.h"
#include "dls/VoiceBlock.h"
#include "dls/WaveFile.h"
#include "format/Instrument94i.h"

using namespace common;

namespace toolkit::dls {
namespace {

// Gives a value in 16.16 fixed point, the form of the DLS scales here: 1200 becomes 78,643,200. An
// argument must stay below 32,768 in size to fit 32 bits. The pan tests use it too, with tenths of
// a percent in place of cents, so that -500 is -50 %.
constexpr std::int32_t Cents(double c) { return static_cast<std::int32_t>(c * 65536); }

// The time in seconds is 2^(cents / 1200), and the scale adds its share n / 128 to the cents
// first. With a scale of -1200 and n = 64 that is -600 cents, so 1000 × 2^-0.5 = 707 ms. A sum too
// large for the result must be held at the top and may not wrap round.
TEST(DlsConversions, TimesInMilliseconds) {
    struct Case {
        std::int32_t tc, scale;
        int n;
        std::uint32_t ms;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, 1000},                          // 2^0 s
        {Cents(1200), 0, 0, 2000},                // one octave of time
        {Cents(-1200), 0, 0, 500},
        {kNoTime, 0, 0, 0},                       // the absent time
        {Cents(0), Cents(1200), 128, 2000},       // key scaling at n = 128 adds its scale
        {Cents(0), Cents(-1200), 64, 707},        // half of it: 1000 / sqrt 2
        {0x7FFFFFFF, 0x7FFFFFFF, 127, 0xFFFFFFFFu},  // beyond 32 bits is held
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeToMilliseconds(c.tc, c.scale, c.n), c.ms) << c.tc << " " << c.scale << " " << c.n;
}

// The index grows with 1 - base / time, so it nears 8192 as the time grows without end. Entry 6144
// leaves a quarter, which is four times the base: two octaves of 6 steps, or 12.
TEST(DlsConversions, DecayTableFollowsItsFormula) {
    const auto& table = DecayRateTable();
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[4096], 6);  // twice the base time: one octave of 6 steps
    EXPECT_EQ(table[6144], 12);
    EXPECT_EQ(table[8192], kDecayForever);
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
    EXPECT_EQ(DecayRate(0), 0);
    EXPECT_EQ(DecayRate(50), 0);    // shorter than the base time
    EXPECT_EQ(DecayRate(109), 0);
    EXPECT_EQ(DecayRate(218), 6);   // i = (1 − 108.866 / 218) × 8192 + 0.5 = 4101
    EXPECT_EQ(DecayRate(0xFFFFFFFFu), kDecayForever);  // i rounds up to 8192
    // The longest finite decay: i = 8191, which stands for 8192 times the base time, 13 octaves of
    // 6 steps. Much longer times round up to entry 8192 and never decay.
    EXPECT_EQ(DecayRate(1000000), 78);
}

// Entries double every six steps, as 69, 75 and 81 show. The lookup takes the first entry that is
// not below the value worked out from the time, which is why the table must be sorted. A time of 0
// gets a rate of its own, since the formula divides by the time.
TEST(DlsConversions, AttackTableFollowsItsFormula) {
    const auto& table = AttackRateTable();
    EXPECT_EQ(table[75], 32768u);   // sweeps in 5.115 ms
    EXPECT_EQ(table[81], 65536u);
    EXPECT_EQ(table[69], 16384u);
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
    EXPECT_EQ(AttackRate(5), 76);   // a = 5.115 / 5 × 32768 + 0.5 = 33524: entry 75 is below it
    EXPECT_EQ(AttackRate(10), 70);
    EXPECT_EQ(AttackRate(0), kAttackInstant);
    EXPECT_EQ(AttackRate(100000), 0);
}

TEST(DlsConversions, KeyScaledDecaySlopes) {
    // No key scaling: the same rate everywhere, flat table.
    KeyScaling flat = DecayKeyScaling(Cents(1200), 0);
    EXPECT_EQ(flat.lowSlope, 0);
    EXPECT_EQ(flat.highSlope, 0);
    EXPECT_TRUE(std::all_of(flat.table.begin(), flat.table.end(), [](std::int8_t v) { return v == 0; }));
    // Decay shortening with the key: longer below 60, shorter above.
    KeyScaling s = DecayKeyScaling(Cents(2400), Cents(-4800));
    // The scale counts key / 128, so at key 60 it adds -2250 cents and leaves 150, about 1.09 s.
    // Key 36 leaves 1050 cents, about 1.83 s, and key 84 leaves -750, about 0.65 s.
    const int m = DecayRate(TimeToMilliseconds(Cents(2400), Cents(-4800), 60));
    const int v36 = DecayRate(TimeToMilliseconds(Cents(2400), Cents(-4800), 36));
    const int v84 = DecayRate(TimeToMilliseconds(Cents(2400), Cents(-4800), 84));
    // Both must hold before the slopes are worked out: a rate below m at key 84 also means that m
    // is not zero, and m is a divisor further down.
    ASSERT_GT(v36, m);
    ASSERT_LT(v84, m);
    EXPECT_EQ(s.rateAt60, m);
    // Each slope is a share of the room left on its side of the rate at key 60: up to 127 for
    // longer decays, down to 0 for shorter ones, in 128ths. The cast cuts towards zero, so the
    // half is added to the positive slope and taken from the negative one.
    EXPECT_EQ(s.lowSlope, static_cast<int>((v36 - m) * 128.0 / (127 - m) + 0.5));
    EXPECT_EQ(s.highSlope, static_cast<int>((v84 - m) * 128.0 / m - 0.5));
    EXPECT_EQ(s.table[60], 0);
    // The table holds offsets from key 60, and a slope is reached in full 24 keys away from it.
    // Beyond that the offsets go on growing, as key 100 shows.
    EXPECT_EQ(s.table[36], s.lowSlope);
    EXPECT_EQ(s.table[84], s.highSlope);
    EXPECT_LT(s.table[100], s.table[84]);
}

TEST(DlsConversions, LfoGainPanAndRootKey) {
    EXPECT_EQ(LfoRate(-55791972), 0);   // 5 Hz
    EXPECT_EQ(LfoRate(0), 1);
    EXPECT_EQ(LfoRate(Cents(1050)), 17);
    EXPECT_EQ(LfoRate(0x7FFFFFFF), 63);
    EXPECT_EQ(LfoDelay(0), 0);
    EXPECT_EQ(LfoDelay(100), 5);
    EXPECT_EQ(LfoDelay(10000), 127);

    // Gains count 655,360 to the decibel and are negative when they attenuate. Levels have the
    // opposite sign, so -6 dB becomes 6 and a boost of 3 dB becomes -3.
    EXPECT_EQ(GainLevel(kMinus96Db), 96);
    EXPECT_EQ(GainLevel(-655360 * 6), 6);
    EXPECT_EQ(GainLevel(655360 * 3), -3);
    EXPECT_EQ(GainLevel(-327680), 1);  // half a dB rounds away from zero
    EXPECT_EQ(AttenuationTable()[48], 64);
    EXPECT_EQ(BoostTable()[5], 127);

    const PanLevels centre = PanToLevels(0), left = PanToLevels(Cents(-500)), right = PanToLevels(Cents(500));
    EXPECT_EQ(left.index, 0);
    EXPECT_EQ(left.left, 31);
    EXPECT_EQ(left.right, 0);
    EXPECT_EQ(right.index, 31);
    EXPECT_EQ(right.right, 31);
    // 32 steps have no middle: the centre is one step right of it.
    EXPECT_EQ(centre.index, 16);
    EXPECT_EQ(centre.left + 1, centre.right);
    EXPECT_EQ(PanToLevels(Cents(-900)).index, 0);  // held at −50 %

    struct Root {
        int unity, fine;
        std::uint32_t rate;
        int octaves, tenths;
    };
    // The pitch is the unity note's distance from 60 less the fine tune and less the rate's
    // distance from 44,100 Hz, split into whole octaves and a remainder that is never negative. A
    // fine tune of 50 gives -5 tenths, written as -1 octave and 115. For the last row, 70 tenths
    // less 14.7 for 48,000 Hz leave 55.
    for (const Root& r : std::vector<Root>{{60, 0, 44100, 0, 0},
                                           {72, 0, 44100, 1, 0},
                                           {48, 0, 44100, -1, 0},
                                           {61, 0, 44100, 0, 10},
                                           {60, 50, 44100, -1, 115},
                                           {60, 0, 22050, 1, 0},
                                           {67, 0, 48000, 0, 55}}) {
        const RootPitch p = RootKeyPitch(r.unity, r.fine, r.rate);
        EXPECT_EQ(p.octaves, r.octaves) << r.unity << " " << r.fine << " " << r.rate;
        EXPECT_EQ(p.tenths, r.tenths) << r.unity << " " << r.fine << " " << r.rate;
    }
}

TEST(DlsArticulation, KeepsTheListedConnectionsAndRegionOverrides) {
    Instrument instrument;
    // Each entry is source, control, destination, transform and scale. The last two must leave no
    // trace: 0x999 is no destination that is kept, and the final entry has a control that tremolo
    // depth does not take.
    instrument.connections = {{0, 0, 0x206, 0, 111}, {2, 0, 0x206, 0, 222}, {1, 0x81, 0x003, 0, 333},
                              {0, 0, 0x004, 0, 444}, {3, 0, 0x30B, 0, 555}, {0, 0, 0x999, 0, 1},
                              {1, 0x82, 0x001, 0, 9}};
    Region plain, own;
    own.hasArticulation = true;
    own.connections = {{0, 0, 0x209, 0, 777}};
    const Articulation a = RegionArticulation(instrument, plain);
    EXPECT_EQ(a.eg1.attack, 111);
    EXPECT_EQ(a.eg1.velocityToAttack, 222);
    EXPECT_EQ(a.vibratoByWheel, 333);
    EXPECT_TRUE(a.hasPan);
    EXPECT_EQ(a.pan, 444);
    EXPECT_EQ(a.eg2.keyToDecay, 555);
    EXPECT_EQ(a.tremoloDepth, 0);
    // One connection in the region is enough to drop the instrument's whole set. What the region
    // leaves out falls back to defaults: no attack time, an LFO at 5 Hz and a sustain of
    // 65,536,000, which is 1000 in 16.16 or 100 %.
    const Articulation b = RegionArticulation(instrument, own);
    EXPECT_EQ(b.eg1.release, 777);
    EXPECT_EQ(b.eg1.attack, kNoTime);  // the region's articulation replaces the instrument's
    EXPECT_FALSE(b.hasPan);
    EXPECT_EQ(b.lfoFrequency, -55791972);
    EXPECT_EQ(b.eg1.sustain, 65536000);
}

// Splits the bytes into 16-bit words, the unit in which the parsed layout counts. An odd last byte
// is dropped, and the loop's bound keeps each read inside the data.
std::vector<std::uint16_t> Words(const Bytes& bytes) {
    std::vector<std::uint16_t> words(bytes.size() / 2);
    for (std::size_t i = 0; i < words.size(); ++i)
        ReadU16(bytes.data(), bytes.size(), 2 * i, words[i]);
    return words;
}

TEST(DlsVoiceBlock, LayoutIsWhatTheCompilerReads) {
    WaveRecord wave;
    wave.sampleCount = 1000;
    wave.sampleRate = 44100;
    wave.bitsPerSample = 16;
    Region low, high;
    low.keyHigh = 59;
    low.hasSampleInfo = true;
    low.sampleInfo.loopCount = 1;
    low.sampleInfo.loopStart = 100;
    low.sampleInfo.loopLength = 400;
    high.keyLow = 60;
    Instrument instrument;
    instrument.connections = {{0, 0, 0x207, 0, Cents(1200)}, {3, 0, 0x207, 0, Cents(-2400)},
                              {1, 0, 0x001, 0, -655360 * 6}, {0, 0, 0x004, 0, Cents(250)}};
    std::vector<VoiceRegion> regions(2);
    // The entries point at the regions and the wave, so these must outlive the build. The 4 is the
    // wave's pool index and comes back in the name "wav4".
    regions[0] = {&low, RegionArticulation(instrument, low), &wave, 4};
    regions[1] = {&high, RegionArticulation(instrument, high), &wave, 4};
    Bytes file;
    std::string error;
    ASSERT_TRUE(BuildDlsInstrument(regions, file, error)) << error;

    std::size_t offset = 0;
    std::uint32_t length = 0;
    ASSERT_TRUE(InstrumentFileData(file.data(), file.size(), offset, length));
    InstrumentScan scan;
    ASSERT_TRUE(ScanInstrument(file.data() + offset, length, "x.94i", scan, error)) << error;
    ASSERT_EQ(scan.waves.size(), 2u);
    EXPECT_EQ(scan.waves[1].name, "wav4         wav");
    // 1000 samples and eight more after them, numbered from 0. A voice without a loop circles in
    // those eight.
    EXPECT_EQ(scan.waves[1].last, 1007u);
    EXPECT_EQ(scan.waves[1].number, 1);
    ASSERT_EQ(scan.tables.size(), 2u);  // one key-scaled decay per region
    EXPECT_EQ(scan.tables[0].keys.size(), 2u);
    EXPECT_EQ(scan.tables[0].keys[0].first, 1);  // lowest key 0 is written as 1
    ASSERT_TRUE(scan.hasMins);

    // The scan counts its offsets from the start of the instrument data and not of the file, so
    // the data's own offset is added.
    const Bytes minsBytes(file.begin() + static_cast<std::ptrdiff_t>(offset + scan.minsOffset),
                          file.begin() + static_cast<std::ptrdiff_t>(offset + scan.minsOffset + scan.minsLength));
    const std::vector<std::uint16_t> mins = Words(minsBytes);
    MinsLayout layout;
    ASSERT_TRUE(ParseMins(mins, layout, error)) << error;
    ASSERT_EQ(layout.splits.size(), 2u);
    ASSERT_EQ(layout.blocks.size(), 2u);
    EXPECT_EQ(layout.splits[0].pointer, 7);  // 3 × 2 regions + 1
    EXPECT_EQ(layout.splits[0].start, 0);
    // The low byte is the velocity and the high byte the key. The next split starts at 59 and not
    // 60: a start names the key before its first, except at key 0. The 0x80 on the second stop
    // marks the last split.
    EXPECT_EQ(layout.splits[0].stop, 127 | 59 << 8);
    EXPECT_EQ(layout.splits[1].start, 59 << 8);
    EXPECT_EQ(layout.splits[1].stop, 127 | (127 | 0x80) << 8);
    const VoiceParameters v0 = ComputeVoice(regions[0]), v1 = ComputeVoice(regions[1]);
    // Pointers count words from 1. The two splits take six words, so the first block has pointer
    // 7, and its 67 words put the second at 74.
    EXPECT_EQ(layout.splits[1].pointer, 7 + v0.Words());
    EXPECT_EQ(mins.size(), 6 + v0.Words() + v1.Words());
    for (std::size_t b = 0; b < 2; ++b) {
        const VoiceBlock& block = layout.blocks[b];
        EXPECT_EQ(block.algorithm, kVoiceAlgorithm);
        // Routing, one keyboard table, three envelopes, one LFO (tremolo).
        ASSERT_EQ(block.pointers.size(), 6u);
        EXPECT_EQ(block.pointers[1].kind, TableKind::Keyboard);
        // One word for each group of four keys: 60 keys make 15, and the 68 from 60 to 127 make
        // 17.
        EXPECT_EQ(block.pointers[1].tableEnd - block.pointers[1].target, b == 0 ? 15u : 17u);
        EXPECT_EQ(mins[block.voiceBegin], 0xB5EC);
        EXPECT_NE(mins[block.voiceBegin + kVoiceFlagsWord] & kTremoloWordBit, 0);
        const std::vector<std::uint32_t> fields = block.SampleFields(mins);
        // A position takes two words, the low one first. The loop end keeps its sample number
        // above 14 lower bits, hence the shift: 100 + 400 - 1 = 499 for the looped region.
        const std::uint32_t start = mins[fields[0]] | mins[fields[0] + 1] << 16;
        const std::uint32_t loopEnd = mins[fields[1]] | mins[fields[1] + 1] << 16;
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(loopEnd >> 14, b == 0 ? 499u : 1007u);
    }
    EXPECT_TRUE(v0.tremolo);
    EXPECT_EQ(v0.loopStart, 100u);
    EXPECT_EQ(v1.loopStart, 1000u);  // no loop: the silent tail
    EXPECT_EQ(v0.Words(), (15u + 1) * 1 + 3 + 47 + 1);  // keys 0-59: 15 groups of four
}

// All the entries share one region and one wave. As 100 of them build, the refusal of 101 can come
// only from the count. An empty list is refused as well.
TEST(DlsVoiceBlock, RegionCountIsWhatABankInstrumentHolds) {
    WaveRecord wave;
    wave.sampleCount = 10;
    wave.sampleRate = 44100;
    wave.bitsPerSample = 8;
    Region region;
    Bytes file;
    std::string error;
    EXPECT_TRUE(BuildDlsInstrument(std::vector<VoiceRegion>(100, VoiceRegion{&region, Articulation{}, &wave, 0}),
                                   file, error))
        << error;
    EXPECT_FALSE(BuildDlsInstrument(std::vector<VoiceRegion>(101, VoiceRegion{&region, Articulation{}, &wave, 0}),
                                    file, error));
    EXPECT_NE(error.find("at most 100"), std::string::npos) << error;
    EXPECT_FALSE(BuildDlsInstrument({}, file, error));
}

} // namespace
} // namespace toolkit::dls
