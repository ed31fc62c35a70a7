// The byte-order module: fields in wire order, checked reads, and the reader's failure
// rule that every decoder of outside data relies on.
#include <gtest/gtest.h>

#include <string>

#include "common/ByteOrder.h"

using namespace common;

// The values are chosen so that the bytes count upwards in wire order; a swapped pair or a wrong
// width breaks the run.
TEST(ByteOrder, FieldsAreLowByteFirst) {
    Bytes out;
    PutU8(out, 0x01);
    PutU16(out, 0x0302);
    PutU32(out, 0x07060504);
    PutText(out, "ab", 3, ' ');
    const uint16_t words[] = {0x0908, 0x0B0A};
    PutWords(out, words, 2);
    EXPECT_EQ(out, (Bytes{1, 2, 3, 4, 5, 6, 7, 'a', 'b', ' ', 8, 9, 10, 11}));

    // Offsets follow from the widths written: the 16-bit value starts at 1, the 32-bit one at 3,
    // the text at 7 and the words at 10.
    EXPECT_EQ(LoadU16(out.data() + 1), 0x0302);
    EXPECT_EQ(LoadU32(out.data() + 3), 0x07060504u);
    uint16_t back[2];
    LoadWords(out.data() + 10, 2, back);
    EXPECT_EQ(back[0], 0x0908);
    EXPECT_EQ(back[1], 0x0B0A);

    uint8_t place[6] = {};
    StoreU16(place, 0xBBAA);
    StoreU32(place + 2, 0xFFEEDDCC);
    EXPECT_EQ(Bytes(place, place + 6), (Bytes{0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}));
    EXPECT_EQ(U32Fields({1, 0x100}), (Bytes{1, 0, 0, 0, 0, 1, 0, 0}));
}

TEST(ByteOrder, CheckedReadsRefuseWhatRunsPastTheBuffer) {
    const Bytes data = {1, 2, 3, 4, 5};
    // In five bytes the last 16-bit value starts at 3 and the last 32-bit one at 1. With
    // size_t(-1), offset + count would wrap to a small number and seem to fit, so the check has to
    // compare by subtraction.
    struct Case { size_t offset; bool u16, u32; };
    const Case cases[] = {{0, true, true}, {1, true, true}, {2, true, false}, {3, true, false},
                          {4, false, false}, {5, false, false}, {size_t(-1), false, false}};
    for (const Case& c : cases) {
        uint16_t w = 0xEEEE;
        uint32_t d = 0xEEEEEEEE;
        EXPECT_EQ(ReadU16(data.data(), data.size(), c.offset, w), c.u16) << c.offset;
        EXPECT_EQ(ReadU32(data.data(), data.size(), c.offset, d), c.u32) << c.offset;
        if (!c.u32) {
            EXPECT_EQ(d, 0xEEEEEEEEu) << "a refused read leaves the value";
        }
    }
    std::string text;
    // 3 + 2 ends exactly at the buffer's size, which still fits; one byte more does not.
    EXPECT_TRUE(ReadText(data.data(), data.size(), 3, 2, text));
    EXPECT_EQ(text, std::string("\x04\x05"));
    EXPECT_FALSE(ReadText(data.data(), data.size(), 3, 3, text));
}

TEST(ByteReader, ReadsInOrderAndEndsExactly) {
    const Bytes data = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 'x', 'y', 9};
    ByteReader in(data.data(), data.size());
    uint16_t w = 0;
    uint32_t d = 0;
    std::string text;
    const uint8_t* rest = nullptr;
    // The three reads take 2 + 4 + 2 bytes and leave one of the nine.
    ASSERT_TRUE(in.U16(w) && in.U32(d) && in.Text(2, text));
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(d, 0x12345678u);
    EXPECT_EQ(text, "xy");
    EXPECT_FALSE(in.AtEnd());
    EXPECT_EQ(in.Remaining(), 1u);
    // Bytes gives a pointer into data rather than a copy, so data must outlive its use.
    ASSERT_TRUE(in.Bytes(1, rest));
    EXPECT_EQ(*rest, 9);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(in.Ok());
}

TEST(ByteReader, RestCopiesWhatIsLeftAndStays) {
    const Bytes data = {1, 2, 3, 4};
    ByteReader in(data.data(), data.size());
    EXPECT_EQ(in.Rest(), data);
    ASSERT_TRUE(in.Skip(1));
    EXPECT_EQ(in.Rest(), (Bytes{2, 3, 4}));
    EXPECT_EQ(in.Position(), 1u);
    ASSERT_TRUE(in.Skip(3));
    EXPECT_EQ(in.Rest(), Bytes{});
    // A null buffer counts as size 0, so Rest returns an empty vector instead of copying 16 bytes
    // from null.
    EXPECT_EQ(ByteReader(nullptr, 16).Rest(), Bytes{});
}

TEST(ByteReader, OneFailedReadFailsEveryLaterOne) {
    const Bytes data = {1, 2, 3};
    ByteReader in(data.data(), data.size());
    uint32_t d = 0;
    uint8_t b = 0;
    // Four bytes are wanted and three are there. The failure is remembered in the reader, which is
    // what fails the smaller reads below.
    EXPECT_FALSE(in.U32(d));
    EXPECT_EQ(in.Position(), 0u) << "the cursor stays where the failed read began";
    EXPECT_FALSE(in.U8(b)) << "though a byte is left";
    EXPECT_FALSE(in.Ok());
    // Skipping nothing would fit anywhere, so this false can come only from the remembered
    // failure.
    EXPECT_FALSE(in.Skip(0));
    EXPECT_FALSE(in.AtEnd());

    ByteReader none(nullptr, 16);
    EXPECT_EQ(none.Remaining(), 0u) << "no data is an empty buffer whatever its size";
    // An empty reader is at its end from the start, because no read has failed yet.
    EXPECT_TRUE(none.AtEnd());
    const uint8_t* p = nullptr;
    EXPECT_FALSE(none.Bytes(1, p));
}
