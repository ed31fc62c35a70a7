// The ".94i" instrument file: building one, and finding its records by tag search.
#include <gtest/gtest.h>

#include "format/Chunk.h"
#include "format/Instrument94i.h"

using namespace common;

namespace toolkit {
namespace {

// Builds instrument files from wave references, keyboard tables and parameter bytes, then scans
// them back by searching for record tags. The helpers supply the common content, and one wave name
// starts with the letters of a tag to test that search. Scans run on a whole file, on its data
// alone and on damaged chunks, where the error must name the file, the record and the offset.
std::vector<WaveReference> TwoWaves() {
    return {{"SAMPLE1      wav", 0, 1000, 16, 0}, {"MINSTREL     smp", 10, 20, 8, 1}};
}

// The tables differ in number and in key count, so a scan that mixed them up would fail the
// checks.
std::vector<KeyboardTable> TwoTables() {
    return {{0, 0, {{1, 10}, {100, 20}}}, {0, 1, {{1, 5}, {60, 6}, {127, 7}}}};
}

TEST(InstrumentFile, BuildsTheChunkLayout) {
    const Bytes mins = {1, 2, 3, 4};
    const Bytes file = BuildInstrumentFile({TwoWaves()[0]}, {}, mins);
    // .94I header, SLIS header, one SAMP record, empty KLIS, MINS.
    ASSERT_EQ(file.size(), 8u + 8u + 36u + 8u + 8u + 4u);
    EXPECT_TRUE(IdEquals(file.data(), ".94I"));
    std::uint32_t length = 0;
    ASSERT_TRUE(ReadU32(file.data(), file.size(), 4, length));
    // The length leaves out the 8 bytes of tag and length themselves: 72 bytes in all give 64.
    EXPECT_EQ(length, file.size() - 8);
    EXPECT_TRUE(IdEquals(file.data() + 8, "SLIS"));
    // The record starts at 16, right after the 8-byte SLIS header at 8, so it is nested in that
    // list. Its own length follows at 20 and its data at 24.
    EXPECT_TRUE(IdEquals(file.data() + 16, "SAMP"));
    std::uint32_t record = 0;
    ReadU32(file.data(), file.size(), 20, record);
    EXPECT_EQ(record, kSampRecordSize);
    // The name fills 16 bytes, then come first and last in four bytes each, little-endian: 1000 is
    // 0x3E8, stored as E8 03 00 00. Width 16 and number 0 take the last four, which makes 28.
    const Bytes expectedRecord = {'S', 'A', 'M', 'P', 'L', 'E', '1', ' ', ' ', ' ', ' ', ' ', ' ', 'w', 'a', 'v',
                                  0, 0, 0, 0, 0xE8, 0x03, 0, 0, 16, 0, 0, 0};
    EXPECT_EQ(Bytes(file.begin() + 24, file.begin() + 52), expectedRecord);
}

TEST(InstrumentFile, ScanFindsRecordsWhateverTheirNames) {
    // A scan that went on searching inside the parameters would take these letters for a record of
    // 0xFFFFFFFF bytes and fail.
    const Bytes mins = {'S', 'A', 'M', 'P', 0xFF, 0xFF, 0xFF, 0xFF, 9, 9};  // tag letters inside the parameters
    const Bytes file = BuildInstrumentFile(TwoWaves(), TwoTables(), mins);
    std::size_t dataOffset = 0;
    std::uint32_t dataLength = 0;
    ASSERT_TRUE(InstrumentFileData(file.data(), file.size(), dataOffset, dataLength));
    EXPECT_EQ(dataOffset, 8u);

    // Scanning the whole file (as a ".94k" chunk carries it, header included) and only
    // its data give the same records.
    for (std::size_t skip : {std::size_t{0}, dataOffset}) {
        InstrumentScan scan;
        std::string error;
        // Pointer and size move by the same skip, so both passes end at the same byte.
        ASSERT_TRUE(ScanInstrument(file.data() + skip, file.size() - skip, "piano.94i", scan, error)) << error;
        // Exactly two waves, and MINSTREL read as a name, show that the bytes of a record are
        // stepped over and not searched for tags.
        ASSERT_EQ(scan.waves.size(), 2u);
        EXPECT_EQ(scan.waves[0].name, "SAMPLE1      wav");
        EXPECT_EQ(scan.waves[0].last, 1000u);
        EXPECT_EQ(scan.waves[1].name, "MINSTREL     smp");
        EXPECT_EQ(scan.waves[1].width, 8u);
        EXPECT_EQ(scan.waves[1].number, 1u);
        ASSERT_EQ(scan.tables.size(), 2u);
        EXPECT_EQ(scan.tables[1].table, 1u);
        ASSERT_EQ(scan.tables[1].keys.size(), 3u);
        EXPECT_EQ(scan.tables[1].keys[1], (std::pair<std::uint8_t, std::uint8_t>(60, 6)));
        ASSERT_TRUE(scan.hasMins);
        EXPECT_EQ(scan.minsLength, mins.size());
        // minsOffset counts from the pointer given to the scan, so skip is added to get back to a
        // position in the file.
        EXPECT_EQ(Bytes(file.begin() + static_cast<std::ptrdiff_t>(skip + scan.minsOffset),
                        file.begin() + static_cast<std::ptrdiff_t>(skip + scan.minsOffset + mins.size())),
                  mins);
    }
}

TEST(InstrumentFile, MissingMinsIsReportedByTheFlag) {
    Bytes data;
    Bytes record;
    PutWaveReference(record, TwoWaves()[0]);
    PutChunk(data, "SAMP", record);
    InstrumentScan scan;
    std::string error;
    // Missing parameters are no error for the scan, so a caller has to test hasMins before using
    // the offset and length.
    ASSERT_TRUE(ScanInstrument(data.data(), data.size(), "x.94i", scan, error));
    EXPECT_EQ(scan.waves.size(), 1u);
    EXPECT_FALSE(scan.hasMins);
}

TEST(InstrumentFile, BadRecordsAreRefusedWithTheirOffset) {
    // length is what the header claims and present is how many bytes really follow, so the two can
    // disagree. The two leading x bytes put the tag at offset 2, which the messages must report.
    auto chunk = [](const char* id, std::uint32_t length, std::size_t present) {
        Bytes out = {'x', 'x'};
        PutChunkHeader(out, id, length);
        out.resize(out.size() + present, 0);
        return out;
    };
    struct Case { const char* what; Bytes data; const char* error; };
    // With 27 bytes claimed and present, only the fixed size is wrong; with 28 claimed and 20
    // present, only the end is. The MINS length 0xFFFFFFFF would wrap if added to an offset in 32
    // bits. The last case has two of the four length bytes.
    const Case cases[] = {
        {"SAMP of 27 bytes", chunk("SAMP", 27, 27), "bad.94i: SAMP record at offset 2 is not 28 bytes long"},
        {"SAMP cut", chunk("SAMP", 28, 20), "bad.94i: SAMP record at offset 2 runs past the end of the data"},
        {"KBDT of 9 bytes", chunk("KBDT", 9, 9), "bad.94i: KBDT record at offset 2 is neither 8 nor 10 bytes long"},
        {"MINS longer than the data", chunk("MINS", 0xFFFFFFFFu, 4),
         "bad.94i: MINS record at offset 2 runs past the end of the data"},
        {"tag at the very end", Bytes{'x', 'M', 'I', 'N', 'S', 1, 0}, "bad.94i: MINS record at offset 1 is cut"},
    };
    for (const Case& c : cases) {
        InstrumentScan scan;
        std::string error;
        EXPECT_FALSE(ScanInstrument(c.data.data(), c.data.size(), "bad.94i", scan, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    // The header claims 10 bytes but 3 follow. The second call passes only 6 bytes, less than the
    // header itself.
    const Bytes cutFile = {'.', '9', '4', 'I', 10, 0, 0, 0, 1, 2, 3};
    std::size_t offset = 0;
    std::uint32_t length = 0;
    EXPECT_FALSE(InstrumentFileData(cutFile.data(), cutFile.size(), offset, length));
    EXPECT_FALSE(InstrumentFileData(cutFile.data(), 6, offset, length));
}

} // namespace
} // namespace toolkit
