// The instrument and wave check sums of the ".94k" indexes, bit for bit.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "format/CheckSum.h"

using namespace common;

namespace toolkit {
namespace {

// The parentheses pick the constructor taking a count and a value; braces would mean a list of two
// bytes.
Bytes Repeat(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// {1, 2, 3} gives 1 + 2, without the last byte. {0x80, 0x01} gives -128, which is 0xFFFFFF80 as an
// unsigned 32-bit value. Of 2000 ones 1999 are added, and as 200 bytes were counted by then, the
// fives after that block add nothing.
TEST(InstrumentCheckSum, MatchesTheBlockRules) {
    Bytes ffFirst = Repeat(2000, 1);
    ffFirst[1] = 0xFF;
    Bytes oneByte = Repeat(2000, 0);
    oneByte[0] = 3;
    struct Case { const char* what; Bytes file; std::uint32_t sum; };
    const Case cases[] = {
        {"the last byte taken is not added", Bytes{1, 2, 3}, 3},
        {"bytes are added as signed", Bytes{0x80, 0x01}, 0xFFFFFF80u},
        {"zeros are added but not counted", Bytes{0, 0, 4, 0}, 4},
        // 0xFF ends the first block after one count; the next block goes on from it:
        // -1 for the 0xFF, then 299 twos.
        {"0xFF skips the rest of its block", Join(ffFirst, Repeat(300, 2)), 1 - 1 + 2 * 299},
        {"200 counted bytes end after their block", Join(Repeat(2000, 1), Repeat(100, 5)), 1999},
        {"a full block then the end of the file", oneByte, 3},
    };
    for (const Case& c : cases) {
        MemorySource source(c.file);
        EXPECT_EQ(InstrumentCheckSum(source), std::optional<std::uint32_t>(c.sum)) << c.what;
    }
}

// No bytes means no sum here, whereas WaveCheckSum gives 0 for the same input.
TEST(InstrumentCheckSum, EmptyFileFails) {
    MemorySource source(Bytes{});
    EXPECT_EQ(InstrumentCheckSum(source), std::nullopt);
}

// The 300th non-zero byte is still added: 400 bytes of 200 give 300 * 200 = 60000. Zeros do not
// use up the limit, so the ones behind 5000 zeros are still summed, and 300 of the 301 count.
TEST(WaveCheckSum, SumsUnsignedBytesUpToThe300thNonZero) {
    struct Case { const char* what; Bytes file; std::uint32_t sum; };
    const Case cases[] = {
        {"whole short file", Bytes{1, 2, 3}, 6},
        {"leading zeros", Bytes{0, 0, 5}, 5},
        {"unsigned bytes", Repeat(10, 0xFF), 2550},
        {"stops at the 300th non-zero byte", Repeat(400, 200), 300 * 200},
        {"zeros between do not count", Join(Repeat(5000, 0), Repeat(301, 1)), 300},
        {"empty file", Bytes{}, 0},
    };
    for (const Case& c : cases) {
        MemorySource source(c.file);
        EXPECT_EQ(WaveCheckSum(source), c.sum) << c.what;
    }
}

TEST(CheckSums, ReadFilesOnDisk) {
    testing::TempDir dir;
    testing::WriteFile(dir.File("a.94i"), Join(Repeat(2000, 1), Repeat(10, 1)));
    testing::WriteFile(dir.File("a.wav"), Repeat(1000, 2));
    FileSource instrument;
    FileSource wave;
    ASSERT_TRUE(instrument.Open(dir.File("a.94i")));
    ASSERT_TRUE(wave.Open(dir.File("a.wav")));
    // The first 2000-byte block gives 1999 and the ten ones after it add nothing. The wave stops
    // at 300 twos, which make 600.
    EXPECT_EQ(InstrumentCheckSum(instrument), std::optional<std::uint32_t>(1999));
    EXPECT_EQ(WaveCheckSum(wave), 600u);
}

} // namespace
} // namespace toolkit
