// memAlloc, memFree and genControlRead through the real DLL against the virtual card.
#include <gtest/gtest.h>

#include <vector>

#include "PendrelHarness.h"
#include "cardmodel/DeviceRequests.h"
#include "cardmodel/MemoryMap.h"

using namespace common;
using namespace cardmodel;

namespace {


// The helpers read and write the map straight in the card's memory, so what the DLL did is checked
// without relying on the DLL's own reads. An entry gives a block's type and start address, and the
// block runs up to the address of the next entry.
class CardMemoryMap : public ::testing::Test {
protected:
    void SetUp() override { Card().Reset(); }

    static std::vector<MapEntry> MapEntries() {
        uint16_t words[kMapWords];
        EXPECT_TRUE(Card().ReadWords(kMap, kMapWords, words));
        const MemoryMap map = MemoryMap::FromWords(words);
        std::vector<MapEntry> entries;
        // The end entry is included in the result. The second condition keeps the loop inside the
        // table if no end entry is found.
        for (size_t i = 0; i <= map.EndIndex() && i < kMapEntries; ++i)
            entries.push_back(map[i]);
        return entries;
    }
    // The whole map is replaced, with zero entries after the given ones, and the journal is
    // cleared last so that tests see only the DLL's requests. A failed ASSERT here leaves this
    // helper only; the calling test goes on.
    static void PutMap(std::initializer_list<MapEntry> entries) {
        MemoryMap map;
        size_t i = 0;
        for (const MapEntry& e : entries)
            map[i++] = e;
        uint16_t words[kMapWords];
        map.ToWords(words);
        ASSERT_TRUE(Card().WriteWords(kMap, kMapWords, words));
        Card().ClearJournal();
    }
    // The bank table follows the map directly, so one read covers both and a comparison also
    // catches stray writes into the bank table.
    static std::vector<uint16_t> MapWords() {
        std::vector<uint16_t> words(kMapWords + kBankTableWords);
        EXPECT_TRUE(Card().ReadWords(kMap, static_cast<uint32_t>(words.size()), words.data()));
        return words;
    }

    const PendrelApi& api = Api();
    CBoxWatcher boxes;
    // The initial card's entries up to its control table.
    const std::vector<MapEntry> head_ = {
        {kTypeMemorySize, 0x400000}, {kTypeReserved, 0}, {kTypeMapTable, kMap}, {kTypeMidiMap, 0x1100},
        {kTypeMidiMapExtension, 0x1294}, {kTypeControlTable, 0x3000},
    };
    std::vector<MapEntry> WithHead(std::initializer_list<MapEntry> rest) const {
        std::vector<MapEntry> entries = head_;
        entries.insert(entries.end(), rest);
        return entries;
    }
};

} // namespace

TEST_F(CardMemoryMap, AllocationsAreClaimedInTheCardsMap) {
    // The block takes the front of the free space and leaves the rest free from 0x3040 + 0x100 =
    // 0x3140.
    EXPECT_EQ(api.memAlloc(0x100, kTypeStreamWave), 0x3040u);  // head of the first page's free part
    EXPECT_EQ(MapEntries(), WithHead({{kTypeStreamWave, 0x3040}, {kTypeFree, 0x3140}, {kTypeEnd, 0x400000}}));

    // Taking a page out of the middle splits the free block in two: 0x3140 to 0x10000 stays free
    // before it, and 0x20000 to 0x400000 after it.
    EXPECT_EQ(api.memAlloc(0x10000, kTypeStaticWave), 0x10000u);  // a whole page from the middle
    EXPECT_EQ(MapEntries(), WithHead({{kTypeStreamWave, 0x3040}, {kTypeFree, 0x3140}, {kTypeStaticWave, 0x10000},
                                      {kTypeFree, 0x20000}, {kTypeEnd, 0x400000}}));

    // The map is read whole with the bank table and written back whole.
    const auto reads = RequestsOf(kRequestReadBlock);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(LoadU32(reads.front().input.data() + 8), kMapWords + kBankTableWords);
    const auto writes = RequestsOf(kRequestWriteBlock);
    // There is one write for each of the two allocations. In the block requests the address is at
    // offset 4 and the word count at offset 8.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(LoadU32(writes.back().input.data() + 4), kMap);
    EXPECT_EQ(LoadU32(writes.back().input.data() + 8), kMapWords);
}

TEST_F(CardMemoryMap, TheWorkedExampleBlock) {
    // The free block runs from 0x18000 to 0x30000. A stream block of 0x10000 placed at 0x18000
    // would cross the page boundary at 0x20000, so it goes to 0x20000 and ends exactly at 0x30000.
    // One of 0x8000 fits exactly between 0x18000 and 0x20000.
    const std::initializer_list<MapEntry> map = {{kTypeMemorySize, 0x400000}, {kTypeReserved, 0},
                                                 {kTypeMapTable, kMap},       {kTypeFree, 0x18000},
                                                 {kTypeStreamWave, 0x30000},  {kTypeEnd, 0x400000}};
    PutMap(map);
    EXPECT_EQ(api.memAlloc(0x10000, kTypeStreamWave), 0x20000u);
    // The first allocation changed the map, so it is put back to give the second one the same
    // starting point.
    PutMap(map);
    EXPECT_EQ(api.memAlloc(0x8000, kTypeStreamWave), 0x18000u);
}

TEST_F(CardMemoryMap, SizeLimitsAreCheckedBeforeAnyRequest) {
    struct Case { DWORD size; WORD type; };
    // The first three sizes are one word over the limit of their type: 0x10000 for stream waves
    // and 0x210, 0x40000 for 0x211. Size 0 is refused, and so are the end and free types, which
    // mark the map itself and not a block in use.
    const Case refused[] = {
        {0x10001, kTypeStreamWave}, {0x40001, 0x211}, {0x10001, 0x210}, {0, kTypeStreamWave}, {0x10, kTypeEnd},
        {0x10, kTypeFree},
    };
    for (const Case& c : refused)
        EXPECT_EQ(api.memAlloc(c.size, c.type), 0u) << std::hex << c.size << " " << c.type;
    EXPECT_TRUE(Card().Journal().empty());
    // The shortest candidate that holds it runs from the free block's start to 0x20000.
    EXPECT_EQ(api.memAlloc(0x10001, kTypeStaticWave), 0x3040u);
    // Among the whole windows the last one, at the free block's end, sorts first.
    EXPECT_EQ(api.memAlloc(0x40000, 0x211), 0x3C0000u);
}

TEST_F(CardMemoryMap, BlocksAboveAWindowTakeTheFirstLongerFreeBlock) {
    // 0x50000 is longer than a window of 0x40000, so the block simply starts where the free space
    // does and ends at 0x3040 + 0x50000 = 0x53040.
    EXPECT_EQ(api.memAlloc(0x50000, kTypeStaticWave), 0x3040u);
    EXPECT_EQ(MapEntries(), WithHead({{kTypeStaticWave, 0x3040}, {kTypeFree, 0x53040}, {kTypeEnd, 0x400000}}));
    EXPECT_EQ(api.memAlloc(0x400000, kTypeStaticWave), 0u);
}

TEST_F(CardMemoryMap, AFailedWriteBackLeavesTheMapUnchanged) {
    const std::vector<uint16_t> before = MapWords();
    // A write is tried ten times before the call gives up. The ten injected failures are therefore
    // used up by this one allocation, and the next memAlloc below succeeds.
    Card().FailNext(kRequestWriteBlock, 10, ERROR_IO_DEVICE);
    EXPECT_EQ(api.memAlloc(0x100, kTypeStreamWave), 0u);
    EXPECT_EQ(RequestsOf(kRequestWriteBlock).size(), 10u);
    EXPECT_EQ(MapWords(), before);

    const DWORD block = api.memAlloc(0x100, kTypeStreamWave);
    ASSERT_NE(block, 0u);
    const std::vector<uint16_t> allocated = MapWords();
    Card().FailNext(kRequestWriteBlock, 10, ERROR_IO_DEVICE);
    EXPECT_EQ(api.memFree(block), 1);
    EXPECT_EQ(MapWords(), allocated);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(CardMemoryMap, UnreadableMapsFailWithoutWrites) {
    // The address request is not retried, so two failures serve one memAlloc and one memFree.
    // Block reads are tried ten times, hence 20 failures for the second pair of calls.
    Card().FailNext(kRequestGetMapAddress, 2, ERROR_IO_DEVICE);
    EXPECT_EQ(api.memAlloc(0x100, kTypeStreamWave), 0u);
    EXPECT_EQ(api.memFree(0x3040), 5);
    Card().FailNext(kRequestReadBlock, 20, ERROR_IO_DEVICE);
    EXPECT_EQ(api.memAlloc(0x100, kTypeStreamWave), 0u);
    EXPECT_EQ(api.memFree(0x3040), 5);
    EXPECT_TRUE(RequestsOf(kRequestWriteBlock).empty());
}

TEST_F(CardMemoryMap, FreedBlocksMergeBack) {
    const DWORD a = api.memAlloc(0x100, kTypeStreamWave);
    const DWORD b = api.memAlloc(0x100, kTypeStaticWave);
    const DWORD c = api.memAlloc(0x100, kTypeStreamWave);
    ASSERT_EQ(a, 0x3040u);
    ASSERT_EQ(b, 0x3140u);
    ASSERT_EQ(c, 0x3240u);
    // Both neighbours are in use, so the entry only changes its type and the number of entries
    // stays the same.
    EXPECT_EQ(api.memFree(b), 0);
    EXPECT_EQ(MapEntries(), WithHead({{kTypeStreamWave, 0x3040}, {kTypeFree, 0x3140}, {kTypeStreamWave, 0x3240},
                                      {kTypeFree, 0x3340}, {kTypeEnd, 0x400000}}));
    EXPECT_EQ(api.memFree(c), 0);  // between two free blocks: both neighbours merge
    EXPECT_EQ(MapEntries(), WithHead({{kTypeStreamWave, 0x3040}, {kTypeFree, 0x3140}, {kTypeEnd, 0x400000}}));
    // The block is first in the free area and merges with the free block after it, which brings
    // back the map of a reset card.
    EXPECT_EQ(api.memFree(a), 0);
    EXPECT_EQ(MapEntries(), WithHead({{kTypeFree, 0x3040}, {kTypeEnd, 0x400000}}));
}

TEST_F(CardMemoryMap, BlocksThatAreNeverFreed) {
    const std::vector<uint16_t> before = MapWords();
    // An address has to be the start of a block that may be freed. 0x3041 lies inside the free
    // block with no entry of its own, and 0x400000 is the end entry.
    for (DWORD address : {0x3000u /* control table */, 0u /* system reserved */, 0x3041u, 0x400000u})
        EXPECT_EQ(api.memFree(address), 3) << std::hex << address;
    EXPECT_EQ(MapWords(), before);
    EXPECT_TRUE(RequestsOf(kRequestWriteBlock).empty());
}

TEST_F(CardMemoryMap, ControlTableIsReadByteByByte) {
    EXPECT_EQ(api.mpuMessage(0x05, std::vector<BYTE>{0x55}.data(), 1), 0);
    EXPECT_EQ(api.mpuMessage(0x7F, std::vector<BYTE>{0x7E}.data(), 1), 0);
    // Control n is byte n of the table, with the even control in the low byte of its word. Word 10
    // therefore holds control 20 in its low byte, 0xB2, and control 21 in its high byte, 0xA1.
    const uint16_t word = 0xA1B2;
    ASSERT_TRUE(Card().WriteWords(0x3000 + 10, 1, &word));  // controls 20 and 21

    // The 0xEE fill shows up any byte that was not written, since untouched controls must read as
    // 0. Control number 0xFF asks for all 128.
    std::vector<BYTE> all(128, 0xEE);
    EXPECT_EQ(api.genControlRead(all.data(), 0xFF), 0);
    for (size_t i = 0; i < 128; ++i) {
        const BYTE expected = i == 5 ? 0x55 : i == 0x7F ? 0x7E : i == 20 ? 0xB2 : i == 21 ? 0xA1 : 0;
        EXPECT_EQ(all[i], expected) << i;
    }
    BYTE one[2] = {0xEE, 0xEE};
    EXPECT_EQ(api.genControlRead(one, 21), 0);
    EXPECT_EQ(one[0], 0xA1);
    EXPECT_EQ(one[1], 0xEE);  // one byte only
}

TEST_F(CardMemoryMap, ControlTableRefusals) {
    BYTE bytes[128] = {};
    Card().ClearJournal();
    // Valid numbers are 0 to 0x7F, and 0xFF for the whole table. Anything else, or a null buffer,
    // gives 7 without a request.
    EXPECT_EQ(api.genControlRead(bytes, 0x80), 7);
    EXPECT_EQ(api.genControlRead(bytes, 0xFE), 7);
    EXPECT_EQ(api.genControlRead(nullptr, 0), 7);
    EXPECT_TRUE(Card().Journal().empty());

    Card().FailNext(kRequestGetMapAddress, 1, ERROR_IO_DEVICE);
    EXPECT_EQ(api.genControlRead(bytes, 0), 5);
    Card().FailNext(kRequestReadBlock, 10, ERROR_IO_DEVICE, 1);  // the map reads, the table does not
    EXPECT_EQ(api.genControlRead(bytes, 0), 5);

    // This map is readable but has no control table entry, which gives 6 and not the 5 of a failed
    // read.
    PutMap({{kTypeMemorySize, 0x400000}, {kTypeReserved, 0}, {kTypeMapTable, kMap}, {kTypeFree, 0x3000},
            {kTypeEnd, 0x400000}});
    EXPECT_EQ(api.genControlRead(bytes, 0), 6);
}

TEST_F(CardMemoryMap, EveryAllocationIsABlockOfItsOwn) {
    const DWORD a = api.memAlloc(0x100, kTypeStreamWave);
    const DWORD b = api.memAlloc(0x100, kTypeStreamWave);
    ASSERT_EQ(a, 0x3040u);
    ASSERT_EQ(b, 0x3140u);
    // Side by side and of one type, yet two entries: freeing one leaves the other.
    EXPECT_EQ(MapEntries(), WithHead({{kTypeStreamWave, 0x3040}, {kTypeStreamWave, 0x3140}, {kTypeFree, 0x3240},
                                      {kTypeEnd, 0x400000}}));
    // The block after it is still in use, so nothing merges yet. Freeing `b` next joins three free
    // entries into one.
    EXPECT_EQ(api.memFree(a), 0);
    EXPECT_EQ(MapEntries(), WithHead({{kTypeFree, 0x3040}, {kTypeStreamWave, 0x3140}, {kTypeFree, 0x3240},
                                      {kTypeEnd, 0x400000}}));
    EXPECT_EQ(api.memFree(b), 0);
    EXPECT_EQ(MapEntries(), WithHead({{kTypeFree, 0x3040}, {kTypeEnd, 0x400000}}));
}

TEST_F(CardMemoryMap, TheCardsOwnTablesAreNeverFreed) {
    const std::vector<uint16_t> before = MapWords();
    for (DWORD address : {kMap /* memory map */, 0x1100u /* MIDI mapping table */, 0x1294u /* its extension */})
        EXPECT_EQ(api.memFree(address), 3) << std::hex << address;
    EXPECT_EQ(MapWords(), before);
    EXPECT_TRUE(RequestsOf(kRequestWriteBlock).empty());
    // The map's own address is never handed out.
    EXPECT_EQ(api.memAlloc(0x100, kTypeStreamWave), 0x3040u);
}
