// The capabilities record as its readers see it, and what the filler writes read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "MapFixture.h"
#include "cardmodel/BankCaps.h"

using namespace cardmodel;

namespace {

// Writes the low byte first at offset `at`. The vector isn't grown, so four bytes must already be
// there.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Builds a record by hand, so that the parser is checked against a layout spelled out here and not
// against FillBankCaps. The 0xCC fill stays in bytes 9 to 11 of a record, which the parser has to
// ignore.
std::vector<uint8_t> Caps(uint32_t total, uint32_t freeBytes, std::vector<std::pair<const char*, uint32_t>> banks) {
    std::vector<uint8_t> b(kBankCapsBytes, 0xCC);
    PutU32(b, 0, total);
    PutU32(b, 4, freeBytes);
    PutU32(b, 8, static_cast<uint32_t>(banks.size()));
    for (size_t i = 0; i < banks.size(); ++i) {
        const size_t r = 12 + i * kBankRecordBytes;
        std::memset(&b[r], 0, 9);
        // At most eight characters are copied, so the ninth byte stays zero even for a full-length
        // name.
        std::memcpy(&b[r], banks[i].first, std::min<size_t>(8, std::strlen(banks[i].first)));
        PutU32(b, r + 12, 10 + static_cast<uint32_t>(i));
        PutU32(b, r + 16, 123456);
        PutU32(b, r + 20, banks[i].second);
    }
    return b;
}

} // namespace

TEST(BankCaps, RecordsGoToTheirSlots) {
    // The second number of a pair is the slot. "bad" claims slot 9, which doesn't exist: the parse
    // still succeeds and that record lands nowhere. "drums" is the second record, so its priority
    // is 10 + 1.
    const auto bytes = Caps(4000000, 1000000, {{"GMGSBANK", 0}, {"drums", 5}, {"bad", 9}});
    SCardCaps caps;
    ASSERT_TRUE(ParseBankCaps(bytes.data(), bytes.size(), &caps));
    EXPECT_EQ(caps.soundMemory, 4000000u);
    EXPECT_EQ(caps.slots[0].name, "GMGSBANK");  // eight characters, no terminator needed
    EXPECT_EQ(caps.slots[5].name, "drums");
    EXPECT_EQ(caps.slots[5].priority, 11u);
    EXPECT_EQ(caps.slots[5].slot, 5);
    for (int s : {1, 2, 3, 4, 6, 7})
        EXPECT_EQ(caps.slots[s].slot, -1) << s;
}

TEST(BankCaps, RefusesShortRecordsAndTooManyBanks) {
    auto bytes = Caps(1, 1, {});
    SCardCaps caps;
    EXPECT_FALSE(ParseBankCaps(bytes.data(), bytes.size() - 1, &caps));
    // Nine banks is one more than the slots 0 to 7 can hold.
    PutU32(bytes, 8, 9);
    EXPECT_FALSE(ParseBankCaps(bytes.data(), bytes.size(), &caps));
    EXPECT_FALSE(ParseBankCaps(nullptr, 0, &caps));
}

TEST(BankCaps, WhatTheFillerWritesTheReaderReadsBack) {
    // A block's length is the distance to the next entry's address, so 0x0310 and 0x0311 are
    // 0x10000 words each.
    const MemoryMap map = MakeMap({{kTypeMemorySize, 0x100000}, {kTypeFree, 0x3040}, {0x0310, 0x10000},
                                   {0x0311, 0x20000}, {kTypeFree, 0x30000}, {kTypeEnd, 0x100000}});
    BankTable banks{};
    // Each half of the name has its first character in the lowest byte.
    banks[3] = {0x5453'4554, 0x4B4E'4142, 42};  // "TESTBANK"
    uint8_t record[kBankCapsBytes];
    FillBankCaps(map, banks, record);
    SCardCaps caps;
    ASSERT_TRUE(ParseBankCaps(record, sizeof record, &caps));
    // Map addresses count words and the record counts bytes, hence the factor of two.
    EXPECT_EQ(caps.freeMemory, 2u * ((0x10000 - 0x3040) + (0x100000 - 0x30000)));
    EXPECT_EQ(caps.slots[3].name, "TESTBANK");
    EXPECT_EQ(caps.slots[3].priority, 42u);
    EXPECT_EQ(caps.slots[3].size, 2u * 0x20000);
    EXPECT_EQ(caps.slots[3].slot, 3);

    FillFailedBankCaps(record);
    EXPECT_FALSE(ParseBankCaps(record, sizeof record, &caps)) << "a failed record claims -1 banks";
}
