// Placement rules of the allocator on the portable map: candidates, best and first fit,
// claims and frees.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "MapFixture.h"
#include "cardmodel/Allocator.h"
#include "cardmodel/MemoryMap.h"

using namespace cardmodel;

namespace {

// A map of `size` words whose only free block is [s, t].
MemoryMap MapWithFreeBlock(uint32_t s, uint32_t t, uint32_t size) {
    // A free block that reaches the memory size is closed by the end marker alone.
    if (t + 1 == size)
        return MakeMap({{kTypeMemorySize, size}, {kTypeReserved, 0}, {kTypeFree, s}, {kTypeEnd, size}});
    // Otherwise a used block must follow, as an entry's end is the next entry's address: for
    // [0x18000, 0x2FFFF] it starts at 0x30000.
    return MakeMap({{kTypeMemorySize, size}, {kTypeReserved, 0}, {kTypeFree, s}, {kTypeStreamWave, t + 1},
                    {kTypeEnd, size}});
}

// Flags of a candidate in the tables below: S when it is marked as touching the start of its free
// block, E when marked as touching the end, _ for neither.
constexpr bool S = true, E = true, _ = false;

} // namespace

// Pins the exact list and its order before sorting. Pages are 0x10000 words and windows 0x40000; a
// candidate may span pages but must stay inside one window.
TEST(Candidates, FreeBlocksAreCutAtPagesAndWindows) {
    struct Case { const char* name; uint32_t s, t; std::vector<Candidate> expected; };
    // The first window starts at 0x3040, so its head piece is 0x10000 - 0x3040 = 0xCFC0 words.
    // Head runs grow page by page, alternating with the single pages, and the runs that reach the
    // window's end at 0x40000 come last.
    std::vector<Candidate> wholeCard = {
        {0x3040, 0xCFC0, S, _},   {0x10000, 0x10000, _, _}, {0x3040, 0x1CFC0, S, _}, {0x20000, 0x10000, _, _},
        {0x3040, 0x2CFC0, S, _},  {0x30000, 0x10000, _, _}, {0x3040, 0x3CFC0, S, _}, {0x20000, 0x20000, _, _},
        {0x10000, 0x30000, _, _},
    };
    // Each of the 15 further windows lies wholly inside the block and is expected as one
    // candidate. Just the last, at 0x3C0000, reaches the block's end and carries that flag.
    for (uint32_t w = 0x40000; w < 0x400000; w += 0x40000)
        wholeCard.push_back({w, 0x40000, _, w == 0x3C0000});
    // Three expectations are easy to break. A full single page stays unflagged even where it ends
    // with its block, as 0x20000 does in the worked example. In the one-window case, runs of
    // several pages touch one end of the block, so 0x50000 with 0x20000 words is absent. With a
    // tail behind whole windows, the page at 0x80000 is listed twice.
    const Case cases[] = {
        {"the worked example", 0x18000, 0x2FFFF,
         {{0x18000, 0x8000, S, _}, {0x20000, 0x10000, _, _}, {0x18000, 0x18000, S, E}}},
        {"within one page", 0x3040, 0xFFFF, {{0x3040, 0xCFC0, S, E}}},
        {"one window, page aligned", 0x40000, 0x7FFFF,
         {{0x40000, 0x10000, S, _}, {0x50000, 0x10000, _, _}, {0x40000, 0x20000, S, _}, {0x60000, 0x10000, _, _},
          {0x40000, 0x30000, S, _}, {0x70000, 0x10000, _, _}, {0x40000, 0x40000, S, E}, {0x60000, 0x20000, _, E},
          {0x50000, 0x30000, _, E}}},
        {"across windows with a tail", 0x28000, 0x97FFF,
         {{0x28000, 0x8000, S, _}, {0x30000, 0x10000, _, _}, {0x28000, 0x18000, S, _}, {0x40000, 0x40000, _, _},
          {0x80000, 0x10000, _, _}, {0x80000, 0x10000, _, _}, {0x90000, 0x8000, _, E}}},
        {"two pages, the second partly", 0xF000, 0x10FFF, {{0xF000, 0x1000, S, _}, {0x10000, 0x1000, _, E}}},
        {"the initial card's free block", 0x3040, 0x3FFFFF, wholeCard},
    };
    for (const Case& c : cases) {
        const MemoryMap map = MapWithFreeBlock(c.s, c.t, 0x400000);
        const std::vector<Candidate> got = BuildCandidates(map);
        // Must be fatal, because the loop below indexes the expected list by the size of the
        // result.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i], c.expected[i]) << c.name << " candidate " << i << ": " << std::hex << got[i].start
                                             << "," << got[i].length;
            // Compares the windows of the first and last word: 0x28000 with 0x18000 words ends at
            // 0x3FFFF, still window 0. The 64-bit sum keeps a bad length from wrapping and
            // passing.
            EXPECT_EQ(got[i].start / 0x40000, (uint64_t(got[i].start) + got[i].length - 1) / 0x40000)
                << c.name << ": crosses a window";
        }
    }
}

TEST(Candidates, NoneWithoutTheMemorySizeEntry) {
    MemoryMap map = MapWithFreeBlock(0x18000, 0x2FFFF, 0x400000);
    // The free block is still listed, so an empty result shows that entry 0's type is checked
    // before blocks are examined.
    map[0].type = kTypeReserved;
    EXPECT_TRUE(BuildCandidates(map).empty());
}

// Shorter candidates come first. Equal lengths are ordered by flags: both ends, start, end, then
// neither.
TEST(Candidates, SortedByLengthThenByHowTheyTouchTheirBlock) {
    // The start values are mere labels here. Candidates 4 and 7 tie, as do 1 and 6, and must keep
    // their input order, so the sort has to be stable.
    std::vector<Candidate> candidates = {
        {1, 10, _, _}, {2, 10, _, E}, {3, 5, _, _}, {4, 10, S, _}, {5, 10, S, E}, {6, 10, _, _}, {7, 10, S, _},
    };
    SortCandidates(candidates);
    const uint32_t order[] = {3, 5, 4, 7, 2, 1, 6};
    for (size_t i = 0; i < candidates.size(); ++i)
        EXPECT_EQ(candidates[i].start, order[i]) << i;
}

// The shortest candidate that can hold the request wins, and its flags then decide at which end of
// it the request is placed.
TEST(Placement, BestFitPlacesAtTheFlaggedEnd) {
    const MemoryMap map = MapWithFreeBlock(0x18000, 0x2FFFF, 0x400000);
    struct Case { uint32_t size; bool fits; uint32_t start; };
    // The block yields three candidates: its head of 0x8000 words, the page at 0x20000 and the
    // whole 0x18000. A request for 0x9000 skips the head and goes to the end of the page, 0x30000
    // - 0x9000 = 0x27000; one word more than the whole block finds no place.
    const Case cases[] = {
        {0x10000, true, 0x20000},  // the unflagged page candidate, placed at its end
        {0x8000, true, 0x18000},   // the head of the block, at its start
        {0x100, true, 0x18000},
        {0x9000, true, 0x27000},   // too big for the head: the end of the page
        {0x18000, true, 0x18000},  // the whole block
        {0x18001, false, 0},
    };
    for (const Case& c : cases) {
        uint32_t start = 0;
        EXPECT_EQ(ChoosePlace(map, c.size, start), c.fits) << std::hex << c.size;
        // The start is compared just for requests that fit; its value after a refusal is not part
        // of the test.
        if (c.fits) {
            EXPECT_EQ(start, c.start) << std::hex << c.size;
        }
    }
}

// Requests above 0x40000 words cannot fit a window, so they take the first free block in address
// order and may cross window borders.
TEST(Placement, FirstFitAboveAWindowNeedsAStrictlyLongerBlock) {
    // The free blocks are 0x50000, 0x90000 and 0x200000 words long, in that order.
    const MemoryMap map = MakeMap({{kTypeMemorySize, 0x400000}, {kTypeReserved, 0}, {kTypeFree, 0x10000},
                                   {kTypeStreamWave, 0x60000}, {kTypeFree, 0x70000}, {kTypeStreamWave, 0x100000},
                                   {kTypeFree, 0x200000}, {kTypeEnd, 0x400000}});
    struct Case { uint32_t size; bool fits; uint32_t start; };
    // A request equal to a block's length moves on to the next block: 0x50000 skips the first and
    // lands at 0x70000, and 0x90000 skips the second. 0x200000 equals the last block and so fails,
    // while one word less fits.
    const Case cases[] = {
        {0x4FFFF, true, 0x10000}, {0x50000, true, 0x70000}, {0x90000, true, 0x200000},
        {0x1FFFFF, true, 0x200000}, {0x200000, false, 0},  // the last block ends at the memory size
    };
    for (const Case& c : cases) {
        uint32_t start = 0;
        EXPECT_EQ(ChoosePlace(map, c.size, start), c.fits) << std::hex << c.size;
        if (c.fits) {
            EXPECT_EQ(start, c.start) << std::hex << c.size;
        }
    }
}

// Checks the rule by type and size alone, with no map involved; a static wave of 0x1000000 words
// is allowed although the maps in these tests are smaller.
TEST(Placement, SizeLimitsFollowTheType) {
    struct Case { uint32_t size; uint16_t type; bool allowed; };
    // The pairs sit on either side of a limit: 0x10000 for stream waves and type 0x210, 0x40000
    // for type 0x311. Size zero is refused, and so are the types that mark free space, the end or
    // the memory size.
    const Case cases[] = {
        {0x10000, kTypeStreamWave, true},    {0x10001, kTypeStreamWave, false}, {0x10001, kTypeStaticWave, true},
        {0x1000000, kTypeStaticWave, true},  {0x40000, 0x311, true},            {0x40001, 0x311, false},
        {0x10001, 0x210, false},             {0x10000, 0x210, true},            {0, kTypeStreamWave, false},
        {1, kTypeFree, false},               {1, kTypeEnd, false},              {1, kTypeMemorySize, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllocationAllowed(c.size, c.type), c.allowed) << std::hex << c.size << " " << c.type;
}

// A claim must leave every word outside its range with the type it had. Entries hold no lengths,
// so the expected lists show this through start addresses alone.
TEST(Claims, EntriesChangeAsTheRangeSitsInItsBlock) {
    const MemoryMap base = MakeMap({{kTypeMemorySize, 0x100000}, {kTypeReserved, 0}, {kTypeFree, 0x1000},
                                    {kTypeStreamWave, 0x8000}, {kTypeFree, 0x9000}, {kTypeEnd, 0x100000}});
    struct Case { const char* name; uint32_t start, size; uint16_t type; std::vector<MapEntry> expected; };
    const MapEntry m0{kTypeMemorySize, 0x100000}, r{kTypeReserved, 0}, end{kTypeEnd, 0x100000};
    // The free blocks are [0x1000, 0x7FFF] and [0x9000, 0xFFFFF]. Claiming 0x1000 words at 0x9000
    // leaves free space from 0xA000. If the block before has the claimed type, no entry is added
    // and the free entry just moves up to 0xA000; in the mirrored tail case the used entry moves
    // back from 0x8000 to 0x7000.
    const Case cases[] = {
        {"whole block: only its type", 0x1000, 0x7000, kTypeStaticWave,
         {m0, r, {kTypeStaticWave, 0x1000}, {kTypeStreamWave, 0x8000}, {kTypeFree, 0x9000}, end}},
        {"head: one entry before", 0x9000, 0x1000, kTypeStaticWave,
         {m0, r, {kTypeFree, 0x1000}, {kTypeStreamWave, 0x8000}, {kTypeStaticWave, 0x9000}, {kTypeFree, 0xA000}, end}},
        {"head after a block of its type: that block grows", 0x9000, 0x1000, kTypeStreamWave,
         {m0, r, {kTypeFree, 0x1000}, {kTypeStreamWave, 0x8000}, {kTypeFree, 0xA000}, end}},
        {"tail before the end marker: one entry after", 0xF0000, 0x10000, kTypeStaticWave,
         {m0, r, {kTypeFree, 0x1000}, {kTypeStreamWave, 0x8000}, {kTypeFree, 0x9000}, {kTypeStaticWave, 0xF0000}, end}},
        {"tail before a block of its type: that block grows back", 0x7000, 0x1000, kTypeStreamWave,
         {m0, r, {kTypeFree, 0x1000}, {kTypeStreamWave, 0x7000}, {kTypeFree, 0x9000}, end}},
        {"middle: two entries", 0x2000, 0x1000, kTypeStaticWave,
         {m0, r, {kTypeFree, 0x1000}, {kTypeStaticWave, 0x2000}, {kTypeFree, 0x3000}, {kTypeStreamWave, 0x8000},
          {kTypeFree, 0x9000}, end}},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, as a claim edits the map in place.
        MemoryMap map = base;
        EXPECT_TRUE(ClaimRange(map, c.start, c.size, c.type)) << c.name;
        EXPECT_EQ(Entries(map), c.expected) << c.name;
    }

    struct Refusal { const char* name; uint32_t start, size; uint16_t type; };
    // The ends matter as much as the starts: 0x7000 + 0x2000 = 0x9000 runs through the used block
    // at 0x8000, and 0xFFFF0 + 0x20 = 0x100010 passes the memory size of 0x100000.
    const Refusal refusals[] = {
        {"inside a used block", 0x8000, 0x100, kTypeStaticWave},
        {"past its free block's end", 0x7000, 0x2000, kTypeStaticWave},
        {"past the memory size", 0xFFFF0, 0x20, kTypeStaticWave},
        {"empty", 0x2000, 0, kTypeStaticWave},
        {"the end marker as type", 0x2000, 0x10, kTypeEnd},
    };
    for (const Refusal& c : refusals) {
        MemoryMap map = base;
        EXPECT_FALSE(ClaimRange(map, c.start, c.size, c.type)) << c.name;
        // A refusal must leave no trace, so the checks have to come before the first edit.
        EXPECT_EQ(Entries(map), Entries(base)) << c.name;
    }
}

// A merged claim loses its own start address, or takes over its neighbour's, and could not be
// freed alone. ClaimEntry::Own keeps a separate entry even between equal types.
TEST(Claims, AnOwnEntryNeverJoinsABlockOfItsType) {
    const MapEntry m0{kTypeMemorySize, 0x100000}, r{kTypeReserved, 0}, end{kTypeEnd, 0x100000};
    const MemoryMap base = MakeMap({m0, r, {kTypeFree, 0x1000}, {kTypeStreamWave, 0x8000}, {kTypeFree, 0x9000}, end});
    struct Case { const char* name; uint32_t start, size; std::vector<MapEntry> expected; };
    // Same ranges as the two merging cases of the previous test, but here two stream wave entries
    // stand side by side.
    const Case cases[] = {
        {"head after a block of its type", 0x9000, 0x1000,
         {m0, r, {kTypeFree, 0x1000}, {kTypeStreamWave, 0x8000}, {kTypeStreamWave, 0x9000}, {kTypeFree, 0xA000}, end}},
        {"tail before a block of its type", 0x7000, 0x1000,
         {m0, r, {kTypeFree, 0x1000}, {kTypeStreamWave, 0x7000}, {kTypeStreamWave, 0x8000}, {kTypeFree, 0x9000}, end}},
    };
    for (const Case& c : cases) {
        MemoryMap map = base;
        EXPECT_TRUE(ClaimRange(map, c.start, c.size, kTypeStreamWave, ClaimEntry::Own)) << c.name;
        EXPECT_EQ(Entries(map), c.expected) << c.name;
        // Freeing the new block leaves its neighbour of the same type as it was.
        EXPECT_TRUE(FreeBlock(map, c.start)) << c.name;
        // Freeing also joins the block with the free space it was cut from, which restores the
        // original entries exactly.
        EXPECT_EQ(Entries(map), Entries(base)) << c.name;
    }
}

TEST(Claims, AFullMapRefusesInsertionsAndStaysUnchanged) {
    // Entries 1 to 61 alternate free and used blocks of 0x100 words; the end marker is
    // entry 62, so one more entry would move it to 63.
    MemoryMap map;
    map[0] = {kTypeMemorySize, 0x10000};
    // Odd entries are free and even ones used, so no two neighbours could merge and make room.
    for (size_t i = 1; i < 62; ++i)
        map[i] = {i % 2 ? kTypeFree : kTypeStreamWave, static_cast<uint32_t>((i - 1) * 0x100)};
    map[62] = {kTypeEnd, 0x10000};
    const std::vector<MapEntry> before = Entries(map);
    EXPECT_FALSE(ClaimRange(map, 0x10, 0x10, kTypeStaticWave));  // head: would insert one
    EXPECT_FALSE(ClaimRange(map, 0x20, 0x10, kTypeStaticWave));  // middle: would insert two
    // Room for the new entries has to be checked before the first one is inserted, or a refused
    // claim would leave the map half edited.
    EXPECT_EQ(Entries(map), before);
    // Entry 1 covers exactly [0, 0xFF] and changes its type in place, which works in a full map.
    EXPECT_TRUE(ClaimRange(map, 0x0, 0x100, kTypeStaticWave));   // whole block: no entry added
    // 0x2F0 + 0x10 = 0x300 is where the stream wave of entry 4 starts, so that entry moves back to
    // 0x2F0.
    EXPECT_TRUE(ClaimRange(map, 0x2F0, 0x10, kTypeStreamWave));  // tail before its own type: no entry
}

// Two free blocks must not stay side by side, or a request that fits their sum could be refused.
TEST(Frees, FreedBlocksMergeWithFreeNeighbours) {
    const MapEntry m0{kTypeMemorySize, 0x100000}, r{kTypeReserved, 0}, end{kTypeEnd, 0x100000};
    struct Case { const char* name; std::vector<MapEntry> before; uint32_t address; std::vector<MapEntry> after; };
    // The block at 0x8000 is freed in four surroundings. Between two free blocks its own entry and
    // the following one both go, and the free block at 0x1000 then runs to the memory size.
    const Case cases[] = {
        {"between two free blocks: two entries go",
         {m0, r, {kTypeFree, 0x1000}, {kTypeStreamWave, 0x8000}, {kTypeFree, 0x9000}, end}, 0x8000,
         {m0, r, {kTypeFree, 0x1000}, end}},
        {"after a free block",
         {m0, r, {kTypeFree, 0x1000}, {kTypeStreamWave, 0x8000}, {kTypeStaticWave, 0x9000}, end}, 0x8000,
         {m0, r, {kTypeFree, 0x1000}, {kTypeStaticWave, 0x9000}, end}},
        {"before a free block",
         {m0, r, {kTypeStaticWave, 0x1000}, {kTypeStreamWave, 0x8000}, {kTypeFree, 0x9000}, end}, 0x8000,
         {m0, r, {kTypeStaticWave, 0x1000}, {kTypeFree, 0x8000}, end}},
        {"between used blocks: only its type",
         {m0, r, {kTypeStaticWave, 0x1000}, {0x310, 0x8000}, {kTypeStaticWave, 0x9000}, end}, 0x8000,
         {m0, r, {kTypeStaticWave, 0x1000}, {kTypeFree, 0x8000}, {kTypeStaticWave, 0x9000}, end}},
    };
    for (const Case& c : cases) {
        // The case holds its entries in a vector, so they are copied into a default map by index.
        MemoryMap map;
        for (size_t i = 0; i < c.before.size(); ++i)
            map[i] = c.before[i];
        EXPECT_TRUE(FreeBlock(map, c.address)) << c.name;
        EXPECT_EQ(Entries(map), c.after) << c.name;
    }
}

// FreeBlock takes the exact start of a block that may be freed; any other address must fail and
// change nothing.
TEST(Frees, ReservedBlocksAndNonBlocksAreRefused) {
    const MemoryMap base = MakeMap({{kTypeMemorySize, 0x100000}, {kTypeReserved, 0}, {kTypeReservedFlagged, 0x800},
                                    {kTypeControlTable, 0x1000}, {kTypeFree, 0x1040}, {kTypeEnd, 0x100000}});
    // 0x0 and 0x800 are reserved blocks, without and with the flag, and 0x1000 is the control
    // table. 0x1001 lies inside a block without starting one, and 0x100000 is the address of the
    // memory size entry and the end marker, which are not blocks.
    for (uint32_t address : {0x0u, 0x800u, 0x1000u, 0x1001u, 0x100000u}) {
        MemoryMap map = base;
        EXPECT_FALSE(FreeBlock(map, address)) << std::hex << address;
        EXPECT_EQ(Entries(map), Entries(base));
    }
}

TEST(Frees, TheCardsOwnTablesAreRefused) {
    // The map table, the MIDI map and its extension stand next to each other with free space
    // behind, so a wrongly freed extension would also merge and show up in the entries.
    const MemoryMap base = MakeMap({{kTypeMemorySize, 0x100000}, {kTypeReserved, 0}, {kTypeMapTable, 0x1000},
                                    {kTypeMidiMap, 0x1100}, {kTypeMidiMapExtension, 0x1294}, {kTypeFree, 0x3000},
                                    {kTypeEnd, 0x100000}});
    for (uint32_t address : {0x1000u, 0x1100u, 0x1294u}) {
        MemoryMap map = base;
        EXPECT_FALSE(FreeBlock(map, address)) << std::hex << address;
        EXPECT_EQ(Entries(map), Entries(base));
    }
}

TEST(MemoryMapTable, WordsRoundTripAndNamesFollowTheKind) {
    uint16_t words[kMapWords];
    // The multiplier is odd, so the truncated products are all different, and a swapped or
    // misplaced word cannot go unnoticed.
    for (size_t i = 0; i < kMapWords; ++i)
        words[i] = static_cast<uint16_t>(i * 7919);
    uint16_t back[kMapWords];
    MemoryMap::FromWords(words).ToWords(back);
    EXPECT_TRUE(std::equal(words, words + kMapWords, back));
    // Entry 1 occupies words 3 to 5, with the low half of its address in word 4. The round trip
    // alone would miss halves swapped in both directions.
    EXPECT_EQ(MemoryMap::FromWords(words)[1].address, uint32_t(words[4]) | uint32_t(words[5]) << 16);

    struct Case { uint16_t type; const char* name; };
    // Types with extra high bits check the masking: 0x82 is named like 2, and 0x210 shows its full
    // value in the text. 0x7F and 0xFFFF both name the end, and 0x40 matches no kind.
    const Case cases[] = {
        {0, "Memory Size"},     {1, "Free Block"},       {2, "Syst. Reserved"},   {0x82, "Syst. Reserved"},
        {3, "Mem. Map. Table"}, {4, "Midi Map. Table"},  {5, "Midi Map. T. Ext"}, {6, "Control Table"},
        {0x210, "Midi Snd Params (0x210)"}, {0x311, "Midi Snd PCM"}, {0x20, "Stream Wave"}, {0x30, "Static Wave"},
        {0xFFFF, "End Of Mem"}, {0x7F, "End Of Mem"},  {0x40, "Unknown..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlockTypeName(c.type), c.name) << std::hex << c.type;
}

TEST(BankTableWords, SlotsRoundTrip) {
    BankTable table{};
    // Every byte of the name differs, so a wrong half or word order shows. Slot 2 starts at word 2
    // * 5 = 10, which then holds the low half of nameLow, 0x4241; word 13 holds the high half of
    // nameHigh, 0x4847.
    table[2] = {0x44434241, 0x48474645, 100};
    uint16_t words[kBankTableWords] = {};
    BankTableToWords(table, words);
    EXPECT_EQ(words[10], 0x4241);
    EXPECT_EQ(words[13], 0x4847);
    EXPECT_EQ(words[14], 100);
    const BankTable back = BankTableFromWords(words);
    EXPECT_EQ(back[2].nameLow, table[2].nameLow);
    EXPECT_EQ(back[2].nameHigh, table[2].nameHigh);
    EXPECT_EQ(back[2].priority, 100);
    // A slot that was never set must come back as zero, which shows that slot 2 did not spill into
    // others.
    EXPECT_EQ(back[0].nameLow, 0u);
}
