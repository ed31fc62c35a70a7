// The virtual card's memory and the layout it starts with.
#include <gtest/gtest.h>

#include <vector>

#include "card/CardMemory.h"
#include "cardmodel/MemoryMap.h"
#include "cardmodel/MidiMap.h"

using namespace card;
using namespace cardmodel;

namespace {

std::vector<uint16_t> ReadAll(const CardMemory& memory, uint32_t address, uint32_t count) {
    std::vector<uint16_t> words(count);
    EXPECT_TRUE(memory.Read(address, count, words.data()));
    return words;
}

} // namespace

TEST(CardMemory, InitialMapDescribesTheTablesInAddressOrder) {
    const CardMemory memory(kDefaultPages);
    EXPECT_EQ(memory.Size(), 64u * 0x10000);
    const MemoryMap map = MemoryMap::FromWords(ReadAll(memory, kMapAddress, kMapWords).data());
    const MapEntry expected[] = {
        {kTypeMemorySize, 0x400000}, {kTypeReserved, 0},        {kTypeMapTable, kMapAddress},
        {kTypeMidiMap, 0x1100},      {kTypeMidiMapExtension, 0x1294}, {kTypeControlTable, 0x3000},
        {kTypeFree, 0x3040},         {kTypeEnd, 0x400000},
    };
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(map[i], expected[i]) << "entry " << i;
    EXPECT_EQ(map.EndIndex(), 7u);
    // The memory size word, high half of entry 0's address, is the page count.
    EXPECT_EQ(ReadAll(memory, kMapAddress + 2, 1)[0], 64);
    // The map's block holds the map and the empty bank table.
    EXPECT_GE(kMidiMapAddress - kMapAddress, kMapWords + kBankTableWords);
    for (uint16_t w : ReadAll(memory, kMapAddress + kMapWords, kBankTableWords))
        EXPECT_EQ(w, 0);
}

// The empty table has its length in word 0, sixteen zeros, 128 program pointers from word 17,
// three end marks from word 145 and two words per program from word 148: 148 + 2 * 128 = 404
// words.
TEST(CardMemory, EmptyMidiMapFillsItsBlockExactly) {
    const CardMemory memory(4);
    const std::vector<uint16_t> table = ReadAll(memory, kMidiMapAddress, kEmptyMidiMapWords);
    EXPECT_EQ(table[0], kEmptyMidiMapWords);
    EXPECT_EQ(kMidiMapExtensionAddress - kMidiMapAddress, kEmptyMidiMapWords);
    for (size_t i = 1; i <= 16; ++i)
        EXPECT_EQ(table[i], 0) << i;
    // Drumsets, backup drumsets, then the extra terminator.
    EXPECT_EQ(table[145], 0xFFFF);
    EXPECT_EQ(table[146], 0xFFFF);
    EXPECT_EQ(table[147], 0xFFFF);
    for (size_t program = 0; program < 128; ++program) {
        const size_t position = 148 + 2 * program;
        // Pointers are absolute card addresses: program 0 points to 0x1100 + 148 = 0x1194, program
        // 127 to 0x1292.
        EXPECT_EQ(table[17 + program], static_cast<uint16_t>(kMidiMapAddress + position)) << program;
        EXPECT_EQ(table[position], 0xFFFF);
        EXPECT_EQ(table[position + 1], 0xFFFF);
    }
}

TEST(CardMemory, PageCountFollowsTheSize) {
    for (uint32_t pages : {1u, 2u, 64u, kMaxPages}) {
        const CardMemory memory(pages);
        EXPECT_EQ(memory.Size(), pages * 0x10000);
        const MemoryMap map = MemoryMap::FromWords(ReadAll(memory, kMapAddress, kMapWords).data());
        EXPECT_EQ(map.MemorySize(), pages * 0x10000);
        // The end entry carries the first address past memory, so it has to move with the page
        // count.
        EXPECT_EQ(map[map.EndIndex()].address, pages * 0x10000);
    }
    // Page counts out of range are brought to the nearest allowed one and not refused.
    EXPECT_EQ(CardMemory(0).Pages(), 1u);
    EXPECT_EQ(CardMemory(kMaxPages + 1).Pages(), kMaxPages);
}

TEST(CardMemory, AccessBeyondMemoryIsRefusedWhole) {
    CardMemory memory(1);
    std::vector<uint16_t> words(0x20, 0xABCD);
    struct Case { uint32_t address; uint32_t count; bool fits; };
    // The card has 0x10000 words. 0xFFE0 + 0x20 ends exactly there and fits, and so does an empty
    // access at the very end. 0xFFFFFFF0 + 0x20 would come to 0x10 in 32 bits and look valid.
    const Case cases[] = {
        {0xFFE0, 0x20, true}, {0xFFF0, 0x20, false}, {0x10000, 0, true}, {0x10000, 1, false},
        {0xFFFFFFF0, 0x20, false},  // would wrap around in 32 bits
    };
    for (const Case& c : cases) {
        // The first case fills the very words that the later ones expect to find zero.
        memory.Reset();
        EXPECT_EQ(memory.Write(c.address, c.count, words.data()), c.fits) << std::hex << c.address;
        std::vector<uint16_t> back(0x20, 0);
        EXPECT_EQ(memory.Read(c.address, c.count, back.data()), c.fits);
        if (!c.fits) {
            // Even the 16 words from 0xFFF0 that lie inside memory must stay untouched.
            EXPECT_EQ(ReadAll(memory, 0xFFE0, 0x20), std::vector<uint16_t>(0x20, 0)) << "nothing written";
        }
    }
}
