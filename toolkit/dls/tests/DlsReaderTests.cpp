// The DLS reader: collection tables, negative codes for each failing step, regions and
// articulations of level 1 and level 2 instruments.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "dls/DlsCollection.h"
#include "format/Riff.h"
#include "dls/tests/DlsBuilder.h"

using namespace common;

namespace toolkit::dls {
namespace {

using testing::BuildDls;
using testing::SmallCollection;
using testing::TestCollection;

// Offset of the first occurrence of a 4-character tag.
std::size_t TagOffset(const Bytes& data, const char* tag) {
    const auto it = std::search(data.begin(), data.end(), tag, tag + 4);
    EXPECT_NE(it, data.end()) << tag;
    return static_cast<std::size_t>(it - data.begin());
}

// The length and data stay, so the chunk can still be stepped over but is no longer found under
// its tag.
void Rename(Bytes& data, const char* tag, const char* to) {
    std::copy(to, to + 4, data.begin() + static_cast<std::ptrdiff_t>(TagOffset(data, tag)));
}

// Changes only the length field, four bytes after the tag. The data and the lengths of the
// enclosing lists stay, so the reader looks for the next chunk at a wrong place.
void SetLength(Bytes& data, const char* tag, std::uint32_t length) {
    StoreU32(data.data() + TagOffset(data, tag) + 4, length);
}

// Runs the scan over bytes in memory and returns its code. The source is named "test.dls" so that
// tests can look for that name in a message. Without a vector the messages are dropped.
int Scan(const Bytes& file, Collection& collection, std::vector<std::string>* messages = nullptr) {
    MemorySource source(file, "test.dls");
    return ScanCollection(source, collection, [&](const std::string& text) {
        if (messages != nullptr)
            messages->push_back(text);
    });
}

TEST(DlsScan, ReadsTheTablesOfBothLevels) {
    for (bool level2 : {false, true}) {
        SCOPED_TRACE(level2 ? "level 2" : "level 1");
        const Bytes file = BuildDls(SmallCollection(level2));
        Collection c;
        ASSERT_EQ(Scan(file, c), kScanOk);
        EXPECT_EQ(c.instrumentCount, 2u);
        EXPECT_EQ(c.versionHigh, 0x00010002u);
        EXPECT_EQ(c.versionLow, 0x00030004u);
        ASSERT_EQ(c.instruments.size(), 2u);
        EXPECT_EQ(c.instruments[0].name, "Piano");
        EXPECT_EQ(c.instruments[0].program, 3u);
        EXPECT_EQ(c.instruments[0].bank, 1u);
        EXPECT_FALSE(c.instruments[0].IsDrum());
        EXPECT_EQ(c.instruments[0].regionCount, 1u);
        // The bank is the bank word moved down by eight bits, so the drum flag goes from bit 31 to
        // bit 23 and stays in the number.
        EXPECT_EQ(c.instruments[1].bank, 0x800000u);
        EXPECT_TRUE(c.instruments[1].IsDrum());
        // The key range covers every region, whatever their order.
        EXPECT_EQ(c.instruments[1].lowKey, 36);
        EXPECT_EQ(c.instruments[1].highKey, 38);
        ASSERT_EQ(c.waves.size(), 2u);
        EXPECT_EQ(c.waves[0].name, "piano c4");
        EXPECT_EQ(c.waves[0].sampleCount, 100u);
        EXPECT_EQ(c.waves[0].bitsPerSample, 16);
        EXPECT_EQ(c.waves[0].sampleRate, 44100u);
        EXPECT_EQ(c.waves[1].sampleCount, 50u);
        EXPECT_EQ(c.waves[1].bitsPerSample, 8);
        // The second sample of the 8-bit saw is 1 × 4. Finding it here shows that the data offset
        // points at the first sample and not at the chunk's header.
        EXPECT_EQ(file[c.waves[1].dataOffset + 1], 4);
        EXPECT_EQ(c.cueWaves, (std::vector<std::uint32_t>{0, 1}));
        // The stored offsets must lead to the list headers themselves, since ReadInstrument later
        // starts from such an offset without a new scan.
        RiffChunk list;
        std::string error;
        MemorySource source(file);
        ASSERT_TRUE(ReadRiffChunk(source, c.instruments[1].listOffset, file.size(), list, error));
        EXPECT_TRUE(list.IsList("ins "));
        ASSERT_TRUE(ReadRiffChunk(source, c.waves[1].listOffset, file.size(), list, error));
        EXPECT_TRUE(list.IsList("wave"));
    }
}

TEST(DlsScan, BankWordKeepsTheMsbAndTheDrumFlagOnly) {
    TestCollection tc = SmallCollection(false);
    // Only bits 8 to 14 may survive with the drum flag clear, which gives 127. The program loses
    // its bit 8 in the same way: 0x105 becomes 5.
    tc.instruments[0].bankWord = 0x7F00 | 0x12 | 0x00FF0000;  // MSB 127, LSB and reserved bits set
    tc.instruments[0].program = 0x105;
    Collection c;
    ASSERT_EQ(Scan(BuildDls(tc), c), kScanOk);
    EXPECT_EQ(c.instruments[0].bank, 127u);
    EXPECT_FALSE(c.instruments[0].IsDrum());
    EXPECT_EQ(c.instruments[0].program, 5u);
}

// One way to damage a good file, and the code the scan must then return. The function changes the
// bytes in place and may shorten them.
struct BadFile {
    const char* what;
    std::function<void(Bytes&)> spoil;
    int code;
};

TEST(DlsScan, EachBrokenStepHasItsCode) {
    const Bytes good = BuildDls(SmallCollection(true));
    // Distances count from a tag: 4 is the length and 8 the first data byte. In "ptbl" the count
    // is at 12 and the second cue at 20. A "colh" of length 2 gives the code of an unreadable
    // chunk and not that of a bad header: the next header is then read from the middle of the
    // data, and its length runs past the file.
    const std::vector<BadFile> cases = {
        {"empty file", [](Bytes& f) { f.clear(); }, kScanNoFirstChunk},
        {"RIFF longer than the file", [](Bytes& f) { f.resize(f.size() - 10); }, kScanNoFirstChunk},
        {"not RIFF", [](Bytes& f) { Rename(f, "RIFF", "RIFX"); }, kScanNotDls},
        {"RIFF of another form", [](Bytes& f) { Rename(f, "DLS ", "WAVE"); }, kScanNotDls},
        {"no colh", [](Bytes& f) { Rename(f, "colh", "xolh"); }, kScanBadHeader},
        {"short colh", [](Bytes& f) { SetLength(f, "colh", 2); }, kScanNoFirstChunk},
        {"no instrument list", [](Bytes& f) { Rename(f, "lins", "xins"); }, kScanNoInstrumentList},
        {"no insh", [](Bytes& f) { Rename(f, "insh", "xnsh"); }, kScanBadInstrument},
        {"drum region without rgnh",
         [](Bytes& f) {
             // An instrument's name is written after its regions, so the kit's name lies behind
             // the region headers of both instruments. TagOffset compares only its first four
             // letters.
             const std::size_t kit = TagOffset(f, "Standard");
             const auto it = std::find_end(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(kit), "rgnh", "rgnh" + 4);
             std::copy_n("xgnh", 4, it);
         },
         kScanBadRegionHeader},
        {"colh counts more", [](Bytes& f) { StoreU32(f.data() + TagOffset(f, "colh") + 8, 3); }, kScanInstrumentCount},
        {"short vers",
         [](Bytes& f) {
             // An empty "vers", then an empty chunk in the place of its data.
             const std::size_t at = TagOffset(f, "vers");
             // The two version words take eight bytes, exactly a chunk header. With the filler in
             // their place the walk still reaches the instrument list, so only the version can be
             // at fault.
             StoreU32(f.data() + at + 4, 0);
             std::copy_n("JUNK\0\0\0\0", 8, f.begin() + static_cast<std::ptrdiff_t>(at + 8));
         },
         kScanBadVersion},
        {"no wave pool", [](Bytes& f) { Rename(f, "wvpl", "xvpl"); }, kScanNoWavePool},
        {"no fmt", [](Bytes& f) { Rename(f, "fmt ", "xmt "); }, kScanBadWaveFormat},
        {"no data", [](Bytes& f) { Rename(f, "data", "xata"); }, kScanNoWaveData},
        {"stereo", [](Bytes& f) { f[TagOffset(f, "fmt ") + 10] = 2; }, kScanUnsupportedWave},
        {"24 bits", [](Bytes& f) { f[TagOffset(f, "fmt ") + 22] = 24; }, kScanUnsupportedWave},
        {"not PCM", [](Bytes& f) { f[TagOffset(f, "fmt ") + 8] = 3; }, kScanUnsupportedWave},
        {"no ptbl", [](Bytes& f) { Rename(f, "ptbl", "xtbl"); }, kScanBadCueTable},
        {"cue count beyond the table", [](Bytes& f) { StoreU32(f.data() + TagOffset(f, "ptbl") + 12, 5000); },
         kScanBadCueTable},
        {"cue into a wave", [](Bytes& f) { StoreU32(f.data() + TagOffset(f, "ptbl") + 20, 3); }, kScanBadCueTable},
        {"cue beyond the pool", [](Bytes& f) { StoreU32(f.data() + TagOffset(f, "ptbl") + 20, 0xFFFFFFF0u); },
         kScanBadCueTable},
    };
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.what);
        // Each case starts from a fresh copy, so that no damage carries over to the next one.
        Bytes file = good;
        bad.spoil(file);
        Collection c;
        std::vector<std::string> messages;
        EXPECT_EQ(Scan(file, c, &messages), bad.code);
        // A failing scan reports once, at the step that failed, and the message names the source.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("test.dls"), std::string::npos) << messages[0];
    }
}

// Without instruments the stored count is 0 and agrees with the empty list, so the scan gets past
// the instruments and stops at the pool.
TEST(DlsScan, EmptyPoolIsRefused) {
    TestCollection tc;
    Collection c;
    std::vector<std::string> messages;
    EXPECT_EQ(Scan(BuildDls(tc), c, &messages), kScanEmptyWavePool);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("no wave"), std::string::npos);
}

TEST(DlsScan, HeaderMessagesAreTheSuiteTexts) {
    Bytes file = BuildDls(SmallCollection(false));
    Rename(file, "colh", "xolh");
    Collection c;
    std::vector<std::string> messages;
    Scan(file, c, &messages);
    ASSERT_EQ(messages.size(), 1u);
    // A search that may match only at position 0, so the message must begin with this text; what
    // follows is free.
    EXPECT_EQ(messages[0].rfind("could not read header", 0), 0u);
}

TEST(DlsInstrumentReader, RegionsAndArticulationOfBothLevels) {
    for (bool level2 : {false, true}) {
        SCOPED_TRACE(level2 ? "level 2" : "level 1");
        TestCollection tc = SmallCollection(level2);
        // Gives the first drum region, key 38, a list of its own and leaves the second without
        // one. The reader must keep the two apart.
        tc.instruments[1].regions[0].connections = {{2, 0, 0x001, 0, -100}, {0, 0, 0x004, 0, 7}};
        const Bytes file = BuildDls(tc);
        Collection c;
        ASSERT_EQ(Scan(file, c), kScanOk);
        MemorySource source(file);
        Instrument piano, kit;
        std::string error;
        // The 2 is the number of cues, against which each region's wave link is checked.
        ASSERT_TRUE(ReadInstrument(source, c.instruments[0].listOffset, 2, piano, error)) << error;
        EXPECT_EQ(piano.name, "Piano");
        ASSERT_EQ(piano.regions.size(), 1u);
        EXPECT_TRUE(piano.regions[0].hasSampleInfo);
        EXPECT_EQ(piano.regions[0].sampleInfo.loopStart, 10u);
        EXPECT_EQ(piano.regions[0].sampleInfo.loopLength, 80u);
        // The attack connection belongs to the instrument, so the region must not claim an
        // articulation.
        EXPECT_FALSE(piano.regions[0].hasArticulation);
        ASSERT_EQ(piano.connections.size(), 1u);
        EXPECT_EQ(piano.connections[0].destination, 0x206);
        EXPECT_EQ(piano.connections[0].scale, -1200 * 65536);

        ASSERT_TRUE(ReadInstrument(source, c.instruments[1].listOffset, 2, kit, error)) << error;
        ASSERT_EQ(kit.regions.size(), 2u);
        EXPECT_EQ(kit.regions[0].keyLow, 38);
        EXPECT_EQ(kit.regions[0].keyGroup, 1);
        EXPECT_EQ(kit.regions[0].cue, 1u);
        EXPECT_TRUE(kit.regions[0].hasArticulation);
        ASSERT_EQ(kit.regions[0].connections.size(), 2u);
        EXPECT_EQ(kit.regions[0].connections[0].source, 2);
        EXPECT_EQ(kit.regions[0].connections[0].scale, -100);
        EXPECT_FALSE(kit.regions[0].hasSampleInfo);
        EXPECT_FALSE(kit.regions[1].hasArticulation);
    }
}

TEST(DlsInstrumentReader, RefusesWhatDoesNotAddUp) {
    struct Case {
        const char* what;
        std::function<void(TestCollection&)> change;
        std::uint32_t cues;
    };
    // Each change leaves the chunks well formed, so the scan accepts the file and only
    // ReadInstrument can find the contradiction. Link 2 is the first beyond two cues, and 128 the
    // first key beyond the range.
    const std::vector<Case> cases = {
        {"insh counts another region", [](TestCollection& tc) { tc.instruments[0].regionCountDelta = 1; }, 2},
        {"wave link beyond the cues", [](TestCollection& tc) { tc.instruments[0].regions[0].cue = 2; }, 2},
        {"keys out of order",
         [](TestCollection& tc) {
             tc.instruments[0].regions[0].keyLow = 70;
             tc.instruments[0].regions[0].keyHigh = 60;
         },
         2},
        {"key above 127", [](TestCollection& tc) { tc.instruments[0].regions[0].keyHigh = 128; }, 2},
        {"velocity above 127", [](TestCollection& tc) { tc.instruments[0].regions[0].velocityHigh = 200; }, 2},
        {"no regions", [](TestCollection& tc) { tc.instruments[0].regions.clear(); }, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        TestCollection tc = SmallCollection(true);
        test.change(tc);
        const Bytes file = BuildDls(tc);
        Collection c;
        ASSERT_EQ(Scan(file, c), kScanOk);
        MemorySource source(file, "test.dls");
        Instrument instrument;
        std::string error;
        EXPECT_FALSE(ReadInstrument(source, c.instruments[0].listOffset, test.cues, instrument, error));
        EXPECT_NE(error.find("test.dls"), std::string::npos) << error;
    }
}

TEST(DlsInstrumentReader, RefusesCutChunks) {
    // The true lengths in this file are 20 for "art2", 36 for "wsmp", 12 for "wlnk" and 14 for
    // "rgnh". Each value cuts into fields that the reader needs, except the large one, which
    // reaches far past the end of the file.
    const std::vector<std::pair<const char*, std::uint32_t>> cases = {
        {"art2", 4}, {"art2", 0x7FFFFFF0}, {"wsmp", 12}, {"wlnk", 8}, {"rgnh", 6}};
    for (const auto& [tag, length] : cases) {
        SCOPED_TRACE(tag);
        TestCollection tc = SmallCollection(true);
        // Puts an articulation list into the first region, so that the first "art2" in the file
        // belongs to the instrument read below.
        tc.instruments[0].regions[0].connections = {{0, 0, 0x209, 0, 5}};
        Bytes file = BuildDls(tc);
        Collection c;
        // The scan must see the intact file, as it supplies the list offset. The damage comes
        // afterwards and changes one length in place, so the offset still holds.
        ASSERT_EQ(Scan(file, c), kScanOk);
        SetLength(file, tag, length);
        MemorySource source(file);
        Instrument instrument;
        std::string error;
        EXPECT_FALSE(ReadInstrument(source, c.instruments[0].listOffset, 2, instrument, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(DlsInstrumentReader, ArticulationCountMustFitItsChunk) {
    TestCollection tc = SmallCollection(false);
    tc.instruments[0].connections = {{0, 0, 0x209, 0, 5}};
    Bytes file = BuildDls(tc);
    Collection c;
    ASSERT_EQ(Scan(file, c), kScanOk);
    // At 12 bytes each these would need 6,442,450,944 bytes. A product cut to 32 bits would be
    // 2,147,483,648, so the check has to hold for counts whose size does not fit 32 bits.
    StoreU32(file.data() + TagOffset(file, "art1") + 12, 0x20000000);  // connections
    MemorySource source(file);
    Instrument instrument;
    std::string error;
    EXPECT_FALSE(ReadInstrument(source, c.instruments[0].listOffset, 2, instrument, error));
    EXPECT_NE(error.find("connections"), std::string::npos) << error;
}

} // namespace
} // namespace toolkit::dls
