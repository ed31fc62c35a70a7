// The growing instrument and wave tables of a list converter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "format/IndexTables.h"

namespace toolkit {
namespace {

// Fills instrument and wave tables that the caller allocates, with a separate count of the records
// in use. An add first looks for the name: a match is reported as same or different, otherwise a
// record is appended at the count. The functions get no capacity, so a special result tells the
// caller to enlarge the table before the next add. Wave records also merge their ranges, and a
// comparison function orders them by length.
TEST(InstrumentTable, AddsLooksUpAndAsksToGrow) {
    std::vector<InstrumentRecord> table(kInstrumentTableGrowth);
    std::uint32_t count = 0;
    EXPECT_EQ(AddInstrumentName("Piano", 10, table.data(), &count, 0), kIndexAdded);
    EXPECT_STREQ(table[0].name, "Piano        94i");
    // The offset 99 is ignored when the name is already known: the record keeps the 0 it was added
    // with, as checked below.
    EXPECT_EQ(AddInstrumentName("Piano", 10, table.data(), &count, 99), kIndexSame);
    EXPECT_EQ(AddInstrumentName("Piano", 11, table.data(), &count, 99), kIndexDiffers);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(table[0].offset, 0u);
    EXPECT_EQ(AddInstrumentName("FourteenChars!", 1, table.data(), &count, 0), kIndexBadName);
    EXPECT_EQ(AddInstrumentName("", 1, table.data(), &count, 0), kIndexBadName);
    EXPECT_EQ(AddInstrumentName(nullptr, 1, table.data(), &count, 0), kIndexBadName);
    EXPECT_EQ(count, 1u);

    // Adds 98 more names, which brings the count to 99, one short of the growth step.
    for (int i = 1; i < 99; ++i)
        ASSERT_EQ(AddInstrumentName(("i" + std::to_string(i)).c_str(), i, table.data(), &count, i), kIndexAdded);
    // The grow result still means success: the hundredth record is already stored at index 99, and
    // only the next add needs more room.
    EXPECT_EQ(AddInstrumentName("hundredth", 5, table.data(), &count, 500), kIndexAddedGrow);
    EXPECT_EQ(count, 100u);
    EXPECT_EQ(table[99].checkSum, 5u);
    EXPECT_EQ(table[99].offset, 500u);
}

TEST(WaveTable, SameWidthWidensOtherWidthAddsASecondRecord) {
    std::vector<WaveRecord> table(kWaveTableGrowth);
    std::uint32_t count = 0;
    std::vector<std::string> messages;
    MessageSink sink = [&](const std::string& t) { messages.push_back(t); };
    const char* name = "piano        wav";

    EXPECT_EQ(AddWave(name, 10, 100, 16, 7, table.data(), &count, 64, sink), kIndexAdded);
    EXPECT_EQ(table[0].refCount, 1u);
    // Ranges merge into their union. From 10..100, the range 5..50 lowers first to 5, then 20..200
    // raises last to 200. Each match adds a reference, while the offset stays the 64 of the first
    // add.
    EXPECT_EQ(AddWave(name, 5, 50, 16, 7, table.data(), &count, 0, sink), kIndexSame);
    EXPECT_EQ(AddWave(name, 20, 200, 16, 7, table.data(), &count, 0, sink), kIndexSame);
    EXPECT_EQ(table[0].first, 5u);
    EXPECT_EQ(table[0].last, 200u);
    EXPECT_EQ(table[0].refCount, 3u);
    EXPECT_EQ(table[0].offset, 64u);
    EXPECT_EQ(AddWave(name, 0, 1, 16, 8, table.data(), &count, 0, sink), kIndexDiffers);
    EXPECT_TRUE(messages.empty());

    // Name and width together identify a record, so 8 bits under a known 16-bit name appends a
    // second one and sends the advice.
    EXPECT_EQ(AddWave(name, 0, 300, 8, 7, table.data(), &count, 128, sink), kIndexAdded);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(table[1].width, 8u);
    EXPECT_EQ(messages, (std::vector<std::string>{"Pcm piano        wav is used with 8 bits wide and 16 bits wide. "
                                                  "You 'd better use it 16 bits only!"}));
    // Both widths now have their own record: no second message.
    EXPECT_EQ(AddWave(name, 0, 400, 8, 7, table.data(), &count, 0, sink), kIndexSame);
    // The range grew in the second record, so the lookup went past the 16-bit record of the same
    // name.
    EXPECT_EQ(table[1].last, 400u);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(AddWave("name of twenty chars", 0, 1, 16, 0, table.data(), &count, 0, sink), kIndexBadName);
}

TEST(WaveTable, AsksToGrowEvery200) {
    // Room for both growth steps, because the loop carries on after a grow result without
    // resizing.
    std::vector<WaveRecord> table(2 * kWaveTableGrowth);
    std::uint32_t count = 0;
    int grows = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string name = "w" + std::to_string(i);
        // A null sink will do here: the names w0 to w399 are distinct, so no width conflict
        // arises.
        const int result = AddWave(name.c_str(), 0, 1, 16, 0, table.data(), &count, 0, nullptr);
        grows += result == kIndexAddedGrow;
        ASSERT_TRUE(result == kIndexAdded || result == kIndexAddedGrow);
        // The signal depends on the count alone: it comes at i = 199 and i = 399, although the
        // vector has had room for 400 from the start.
        EXPECT_EQ(result == kIndexAddedGrow, (i + 1) % 200 == 0) << i;
    }
    EXPECT_EQ(grows, 2);
}

TEST(WaveTable, SortsLongestFirst) {
    std::vector<WaveRecord> table(4);
    // The lengths are 10, 1000, 50 and 1000. The tie is deliberate; qsort may order it either way,
    // so the first two places are checked by length only.
    const std::uint32_t ranges[][2] = {{0, 10}, {5, 1005}, {100, 150}, {0, 1000}};
    for (std::size_t i = 0; i < 4; ++i) {
        table[i].first = ranges[i][0];
        table[i].last = ranges[i][1];
    }
    std::qsort(table.data(), table.size(), sizeof(WaveRecord), [](const void* a, const void* b) {
        return CompareWaveLength(*static_cast<const WaveRecord*>(a), *static_cast<const WaveRecord*>(b));
    });
    EXPECT_EQ(table[0].last - table[0].first, 1000u);
    EXPECT_EQ(table[1].last - table[1].first, 1000u);
    EXPECT_EQ(table[2].last, 150u);
    EXPECT_EQ(table[3].last, 10u);
    // Here last is 0 and first is 10, and a plain unsigned subtraction would wrap to 4294967286
    // and sort it first. The result 1 places it after the record of length 10.
    WaveRecord backwards{};
    backwards.first = 10;
    EXPECT_EQ(CompareWaveLength(backwards, table[3]), 1);
    EXPECT_EQ(CompareWaveLength(table[0], table[1]), 0);
}

} // namespace
} // namespace toolkit
