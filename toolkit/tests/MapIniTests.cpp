// "map.ini": the exact line formats and reading them back.
#include <gtest/gtest.h>

#include "format/MapIni.h"

namespace toolkit {
namespace {

// Checks the text of the header, entry and total lines, reads such text back into entries, and
// then feeds damaged maps to the parser. Fields are separated by tabs and addresses are
// hexadecimal. The size column is not a field of the entry: it follows from the address range and
// the lane. The parser still checks it, so a bad size refuses the map.
TEST(MapIni, WritesTheExactFormats) {
    EXPECT_EQ(MapIniHeader(), "name       \tpage\tstart \tend  \tRemoved\th/l\tsize(Ko)\n");
    // 0x810 - 0x10 is 2048 addresses of two bytes each, hence 4.0 Ko.
    MapEntry wave16{"piano.wav", 1, 0x10, 0x810, 4, kLane16Bit, false};
    EXPECT_EQ(FormatMapLine(wave16), "piano.wav   \t1\t00010\t00810\t0004\t2\t 4.0\n");
    // 0x400 is 1024 addresses, but an 8-bit lane holds one byte at each, hence 1.0 Ko.
    MapEntry wave8{"hat.smp", 0, 0x20, 0x420, 0, kLaneHigh, false};
    EXPECT_EQ(FormatMapLine(wave8), "hat.smp     \t0\t00020\t00420\t0000\t1\t 1.0\n");
    // The final true changes the format: start is written as a bare 0 instead of five digits. Two
    // bytes for each of 0x5FFFF addresses come to 767.998, shown as 768.0.
    MapEntry longWave{"choir.wav", 0, 0, 0x5FFFF, 0, kLane16Bit, true};
    EXPECT_EQ(FormatMapLine(longWave), "choir.wav   \t0\t0\t5ffff\t0000\t2\t768.0\n");
    EXPECT_EQ(FormatMapTotal(773.5), "\ntotal size : 773.500000");
}

TEST(MapIni, ReadsBackWhatWasWritten) {
    const std::vector<MapEntry> written = {
        {"choir.wav", 0, 0, 0x5FFFF, 0, kLane16Bit, true},
        {"piano.wav", 1, 0x10, 0x810, 4, kLane16Bit, false},
        {"hat.smp", 1, 0x820, 0xC20, 0x1f, kLaneLow, false},
    };
    std::string text = MapIniHeader();
    for (const MapEntry& e : written)
        text += FormatMapLine(e);
    text += FormatMapTotal(777.0);
    std::vector<MapEntry> read;
    std::string error;
    ASSERT_TRUE(ParseMapIni(text, read, error)) << error;
    ASSERT_EQ(read.size(), 3u);
    // The last flag of the entry is left out of the comparison.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read[i].fileName, written[i].fileName);
        EXPECT_EQ(read[i].page, written[i].page);
        EXPECT_EQ(read[i].start, written[i].start);
        EXPECT_EQ(read[i].end, written[i].end);
        EXPECT_EQ(read[i].removed, written[i].removed);
        EXPECT_EQ(read[i].lane, written[i].lane);
    }
    // Stops the test on null, because the next line dereferences the result.
    ASSERT_NE(FindMapEntry(read, "hat.smp"), nullptr);
    EXPECT_EQ(FindMapEntry(read, "hat.smp")->start, 0x820u);
    // Names are matched with regard to case.
    EXPECT_EQ(FindMapEntry(read, "HAT.SMP"), nullptr);
    // A map cut off before its total line still reads.
    ASSERT_TRUE(ParseMapIni(MapIniHeader() + FormatMapLine(written[1]), read, error));
    // The vector still held three entries from before, so parsing replaces its contents and does
    // not append.
    EXPECT_EQ(read.size(), 1u);
}

TEST(MapIni, RefusesMapsThatDoNotRead) {
    const std::string header = MapIniHeader();
    struct Case { const char* what; std::string text; const char* error; };
    // Entries are numbered from 1 in the messages. 1ffffffff needs more than 32 bits, and a minus
    // sign is refused instead of wrapping to a large address. The name with a zero byte needs the
    // explicit length 22, as the literal would otherwise end at that byte; the message shows it as
    // a question mark.
    const Case cases[] = {
        {"empty", "", "map.ini: header line missing"},
        {"entry cut", header + "a.wav\t0\t10\n", "map.ini: entry 1 (a.wav) is cut"},
        {"page not hex", header + "a.wav\tzz\t10\t20\t0\t2\t1.0\n", "map.ini: entry 1 (a.wav) does not read"},
        {"lane 3", header + "a.wav\t0\t10\t20\t0\t3\t1.0\n", "map.ini: entry 1 (a.wav) does not read"},
        {"address too large", header + "a.wav\t0\t1ffffffff\t20\t0\t2\t1.0\n", "map.ini: entry 1 (a.wav) does not read"},
        {"negative", header + "a.wav\t0\t-1\t20\t0\t2\t1.0\n", "map.ini: entry 1 (a.wav) does not read"},
        {"control character in the name", header + std::string("a\0b.wav\t0\t1\t20\t0\t2\t1.0\n", 22),
         "map.ini: entry 1 (a?b.wav) does not read"},
        {"size not a number", header + "a.wav\t0\t1\t20\t0\t2\tbig\n", "map.ini: entry 1 (a.wav) does not read"},
    };
    for (const Case& c : cases) {
        std::vector<MapEntry> entries;
        std::string error;
        EXPECT_FALSE(ParseMapIni(c.text, entries, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

} // namespace
} // namespace toolkit
