// The bank slot rules on host images: blocks of a slot, the capabilities record, the
// table's place and extension, best backups, unloading and priorities.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "MapFixture.h"
#include "cardmodel/BankCaps.h"
#include "cardmodel/BankSlots.h"
#include "common/ByteOrder.h"

using namespace cardmodel;

namespace {

// Address of the map's own block. LocateMidiMap finds the table through the entry with this
// address.
constexpr uint32_t kMap = 0x1000;

// Packs a name into the two 32-bit halves of a slot, first character lowest: "ONE" gives
// 0x00454E4F and 0. A name may have at most eight characters, since the copy into `c` isn't
// bounded. The uint8_t casts keep a character above 0x7F from spreading its sign over the other
// bytes.
BankSlot Named(const char* name, uint16_t priority) {
    char c[8] = {};
    std::memcpy(c, name, std::strlen(name));
    const auto half = [&](int at) {
        return uint32_t(uint8_t(c[at])) | uint32_t(uint8_t(c[at + 1])) << 8 | uint32_t(uint8_t(c[at + 2])) << 16 |
               uint32_t(uint8_t(c[at + 3])) << 24;
    };
    return {half(0), half(4), priority};
}

// The card's usual head: reserved, map, MIDI table of `tableWords`, its extension up to
// 0x3000, control table; then `rest`.
MemoryMap CardMap(uint32_t tableWords, std::initializer_list<MapEntry> rest) {
    // The tests rely on these positions: entry 3 is the table, 4 its extension and 5 the control
    // table.
    MemoryMap map = MakeMap({{kTypeMemorySize, 0x400000}, {kTypeReserved, 0}, {kTypeMapTable, kMap},
                             {kTypeMidiMap, kTable}, {kTypeMidiMapExtension, kTable + tableWords},
                             {kTypeControlTable, 0x3000}});
    // `rest` continues at entry 6, right behind the control table.
    size_t i = 6;
    for (const MapEntry& e : rest)
        map[i++] = e;
    return map;
}

// The table's words for these lists, followed by the extension's room up to 0x3000.
std::vector<uint16_t> TableWords(const MidiMapLists& lists) {
    // The spare words are not zero, so a test can see that a rewrite of the table keeps them.
    const uint16_t spare[kMidiMapSpareWords] = {0xA1, 0xA2};
    std::vector<uint16_t> words = BuildMidiMap(kTable, spare, lists);
    // The vector spans the table and its extension, the whole room a rewrite may use. The table's
    // own length is in word 0, so the zeros behind it don't count as records.
    words.resize(0x3000 - kTable, 0);
    return words;
}

MidiMapLists ListsOf(const std::vector<uint16_t>& table) {
    // A failed parse is recorded as a test failure but doesn't stop the caller, which then
    // compares whatever the lists hold.
    MidiMapLists lists;
    EXPECT_TRUE(ParseMidiMap(table.data(), table.size(), kTable, lists));
    return lists;
}

uint32_t U32(const uint8_t* caps, size_t at) { return common::LoadU32(caps + at); }

} // namespace

TEST(BankBlocks, SlotComesFromBits8To11OfParameterAndSampleTypes) {
    struct Case { uint16_t type; int slot; };
    // The low byte must be 0x10 or 0x11, then bits 8 to 11 give the slot: 0x0711 is slot 7. A
    // value of 8 or more there is no slot, and the bits above are ignored, so 0x1210 is slot 2.
    const Case cases[] = {
        {0x0010, 0}, {0x0011, 0}, {0x0110, 1}, {0x0711, 7}, {0x0810, -1}, {0x0F11, -1}, {0x1210, 2},
        {0x0020, -1}, {0x0030, -1}, {0x0090, -1}, {0x0001, -1}, {0xFFFF, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BankBlockSlot(c.type), c.slot) << std::hex << c.type;
}

TEST(BankCaps, RecordsArePackedInSlotOrder) {
    // Slot 2 has a parameter and a sample block, slot 6 only a parameter block. The stream wave
    // belongs to no bank and must show up in the total alone.
    const MemoryMap map = CardMap(404, {{kTypeFree, 0x3040}, {0x0210, 0x10000}, {0x0211, 0x20000},
                                        {kTypeStreamWave, 0x60000}, {0x0610, 0x70000}, {kTypeFree, 0x78000},
                                        {kTypeEnd, 0x400000}});
    BankTable banks{};
    banks[2] = Named("PIANOS", 90);
    banks[6] = Named("DRUMKIT1", 12);
    banks[4] = {0, 0x41424344, 5};  // only the second half named: not loaded
    uint8_t caps[kBankCapsBytes];
    // A fill that the filler wouldn't write by itself shows below which bytes it leaves alone.
    std::memset(caps, 0xAB, sizeof(caps));
    FillBankCaps(map, banks, caps);

    // The first free block runs from 0x3040 to the bank block at 0x10000, the second from 0x78000
    // to the end entry.
    const uint32_t freeWords = (0x10000 - 0x3040) + (0x400000 - 0x78000);
    EXPECT_EQ(U32(caps, 4), 2 * freeWords);
    // Free blocks, both banks' blocks and the stream wave (0x20 is within 0x10-0x7F).
    EXPECT_EQ(U32(caps, 0), 2 * (freeWords + 0x10000 + 0x40000 + 0x10000 + 0x8000));
    EXPECT_EQ(U32(caps, 8), 2u);

    const uint8_t* r0 = caps + 12;
    // All nine bytes are compared, so the padding and the terminator are checked along with the
    // name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r0), 9), std::string("PIANOS\0\0\0", 9));
    EXPECT_EQ(U32(r0, 12), 90u);
    // Slot 2's blocks reach from 0x10000 to 0x20000 and from 0x20000 to 0x60000.
    EXPECT_EQ(U32(r0, 16), 2u * (0x10000 + 0x40000));
    EXPECT_EQ(U32(r0, 20), 2u);
    // Slot 6 is the second record, not the seventh: empty slots leave no gap, and the slot number
    // in the record tells where it belongs.
    const uint8_t* r1 = caps + 12 + 28;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r1), 9), std::string("DRUMKIT1\0", 9));
    EXPECT_EQ(U32(r1, 12), 12u);
    EXPECT_EQ(U32(r1, 16), 2u * 0x8000);
    EXPECT_EQ(U32(r1, 20), 6u);
    for (const uint8_t* r : {r0, r1}) {
        for (size_t b : {9, 10, 11, 24, 25, 26, 27})
            EXPECT_EQ(r[b], 0xAB) << "byte " << b << " is not set";
    }
    // The records behind the last loaded bank are still written, with an empty name and -1 in each
    // number. The half-named slot 4 is among those that got no record.
    for (size_t j = 2; j < kBankSlots; ++j) {
        const uint8_t* r = caps + 12 + 28 * j;
        EXPECT_EQ(r[0], 0) << j;
        EXPECT_EQ(U32(r, 12), 0xFFFFFFFFu) << j;
        EXPECT_EQ(U32(r, 16), 0xFFFFFFFFu) << j;
        EXPECT_EQ(U32(r, 20), 0xFFFFFFFFu) << j;
    }
}

TEST(BankCaps, AFailedReadGivesMinusOneAndEmptyRecords) {
    uint8_t caps[kBankCapsBytes];
    std::memset(caps, 0x55, sizeof(caps));
    FillFailedBankCaps(caps);
    // Total, free memory and bank count all become -1, and a count of -1 is what makes
    // ParseBankCaps refuse the record.
    for (size_t at : {0, 4, 8})
        EXPECT_EQ(U32(caps, at), 0xFFFFFFFFu);
    for (size_t j = 0; j < kBankSlots; ++j) {
        EXPECT_EQ(caps[12 + 28 * j], 0);
        EXPECT_EQ(U32(caps, 12 + 28 * j + 20), 0xFFFFFFFFu);
    }
}

TEST(MidiMapPlaceTests, TheTableFollowsTheMapsOwnBlock) {
    MidiMapPlace place;
    // The table must be the entry right after the map's own, here entry 3. Its 404 words are the
    // distance to the extension, whose own room ends at the control table at 0x3000.
    ASSERT_TRUE(LocateMidiMap(CardMap(404, {{kTypeFree, 0x3040}, {kTypeEnd, 0x400000}}), kMap, place));
    EXPECT_EQ(place.entry, 3u);
    EXPECT_EQ(place.address, kTable);
    EXPECT_EQ(place.words, 404u);
    EXPECT_TRUE(place.hasExtension);
    EXPECT_EQ(place.extensionWords, 0x3000u - kTable - 404);

    MemoryMap noExtension = CardMap(404, {{kTypeFree, 0x3040}, {kTypeEnd, 0x400000}});
    // With the extension's entry gone, the table's block reaches up to the control table and its
    // word count takes in that room too.
    noExtension.Remove(4);
    ASSERT_TRUE(LocateMidiMap(noExtension, kMap, place));
    EXPECT_FALSE(place.hasExtension);
    EXPECT_EQ(place.words, 0x3000u - kTable);

    MemoryMap wrongType = CardMap(404, {{kTypeFree, 0x3040}, {kTypeEnd, 0x400000}});
    wrongType[3].type = kTypeStreamWave;
    MemoryMap zeroAddress = MakeMap({{kTypeMemorySize, 0x400000}, {kTypeMapTable, kMap}, {kTypeMidiMap, 0},
                                     {kTypeEnd, 0x400000}});
    MemoryMap backwards = CardMap(404, {{kTypeFree, 0x3040}, {kTypeEnd, 0x400000}});
    // The extension now lies below the table, so the distance to the next entry would be negative
    // and would wrap as an unsigned count.
    backwards[4].address = 0x1000;
    EXPECT_FALSE(LocateMidiMap(wrongType, kMap, place));
    EXPECT_FALSE(LocateMidiMap(zeroAddress, kMap, place));
    EXPECT_FALSE(LocateMidiMap(backwards, kMap, place));
    // This map is well formed, but no block of it has the address 0x2000 that is asked for.
    EXPECT_FALSE(LocateMidiMap(CardMap(404, {{kTypeEnd, 0x400000}}), 0x2000, place));
}

TEST(MidiMapPlaceTests, TheExtensionStartsWhereTheTableEnds) {
    // The table starts out at 420 words, so that a shrink to 404 has 16 words to give back.
    MemoryMap map = CardMap(420, {{kTypeFree, 0x3040}, {kTypeEnd, 0x400000}});
    MidiMapPlace place;
    ASSERT_TRUE(LocateMidiMap(map, kMap, place));
    ASSERT_TRUE(PlaceMidiMapExtension(map, place, 404));  // shrunk: the extension grows back
    EXPECT_EQ(map[4], (MapEntry{kTypeMidiMapExtension, kTable + 404}));
    // An extension with no words left keeps its entry, at the same address as the control table,
    // so a later shrink can move it back.
    ASSERT_TRUE(PlaceMidiMapExtension(map, place, 0x3000 - kTable));  // grown over all of it
    EXPECT_EQ(map[4], (MapEntry{kTypeMidiMapExtension, 0x3000}));
    // One word more than the table and extension have together would run into the control table.
    // The copy shows that the refusal left the map as it was.
    const MemoryMap before = map;
    EXPECT_FALSE(PlaceMidiMapExtension(map, place, 0x3000 - kTable + 1));
    EXPECT_EQ(Entries(map), Entries(before));

    // Without an extension a new entry is made after the table's.
    map.Remove(4);
    // The place has to be looked up again, because the one from before still says that there is an
    // extension at entry 4.
    ASSERT_TRUE(LocateMidiMap(map, kMap, place));
    // Without an extension the room is the table's own block, which here already reaches 0x3000.
    EXPECT_FALSE(PlaceMidiMapExtension(map, place, place.words + 1));
    ASSERT_TRUE(PlaceMidiMapExtension(map, place, 410));
    EXPECT_EQ(map[4], (MapEntry{kTypeMidiMapExtension, kTable + 410}));
    // The new entry went in at 4 and pushed the control table back to 5.
    EXPECT_EQ(map[5], (MapEntry{kTypeControlTable, 0x3000}));

    // ... unless the map is full.
    MemoryMap full = CardMap(404, {});
    // The table again has no extension entry, so a shrink would need to insert one. Stream waves
    // fill the entries up to the end entry at kMapEntries - 2, which already counts as full.
    full.Remove(4);
    for (size_t i = 5; i < kMapEntries - 2; ++i)
        full[i] = {kTypeStreamWave, 0x4000 + static_cast<uint32_t>(i)};
    full[kMapEntries - 2] = {kTypeEnd, 0x400000};
    ASSERT_TRUE(LocateMidiMap(full, kMap, place));
    EXPECT_FALSE(PlaceMidiMapExtension(full, place, 404));
}

TEST(BackupRecords, TheHighestPriorityWinsAndTheLaterOneOnEqualPriorities) {
    BankTable banks{};
    banks[1].priority = 10;
    banks[2].priority = 30;
    banks[3].priority = 30;
    // A record starts with its program and variation, then the bank it belongs to. The results
    // below are indexes into this list, not records.
    const std::vector<MidiRecord> backups = {
        {0, 0, Bank(2), 1}, {0, 0, Bank(1), 2}, {0, 0, Bank(3), 3}, {0, 1, Bank(1), 4}, {1, 0, Bank(3), 5},
    };
    // Records 0, 1 and 2 match. Record 0 beats record 1 with 30 over 10, and record 2 wins the tie
    // at 30.
    EXPECT_EQ(BestBackup(backups, 0, 0, banks), 2u);  // slots 2 and 3 tie: the later one
    // The single match is taken although its priority of 10 is the lowest of all: priorities only
    // decide between records for the same program and variation.
    EXPECT_EQ(BestBackup(backups, 0, 1, banks), 3u);
    EXPECT_EQ(BestBackup(backups, 1, 0, banks), 4u);
    EXPECT_EQ(BestBackup(backups, 1, 1, banks), kNoRecord);
    EXPECT_EQ(BestBackup({}, 0, 0, banks), kNoRecord);
}

TEST(UnloadRecords, TheBestBackupIsPromotedAndUnbackedRecordsGo) {
    BankTable banks{};
    banks[1].priority = 50;
    banks[2].priority = 20;
    banks[3].priority = 40;
    MidiMapLists lists;
    lists.instruments = {{0, 0, Bank(1), 0x10}, {0, 1, Bank(1), 0x11}, {4, 0, Bank(2), 0x12}};
    // Bank(1) | 1 has an extra low bit but still belongs to slot 1, so it must be removed along
    // with the plain Bank(1) records.
    lists.backupInstruments = {{0, 0, Bank(2), 0x20}, {0, 0, Bank(3), 0x30}, {0, 1, Bank(1) | 1, 0x31},
                               {4, 0, Bank(1), 0x13}};
    lists.drumsets = {{0, 0, Bank(1), 0x40}};
    lists.backupDrumsets = {{0, 0, Bank(2), 0x41}};
    // The slot's own backups have to go before any promotion. Otherwise program 0 variation 1
    // would be handed back to the slot that is being unloaded.
    UnloadSlotRecords(lists, 1, banks);
    // Program 0 variation 0 goes to slot 3 (priority 40 over 20); variation 1 had only a
    // backup of slot 1 itself, which went first; program 4 lost its backup of slot 1.
    EXPECT_EQ(lists.instruments, (std::vector<MidiRecord>{{0, 0, Bank(3), 0x30}, {4, 0, Bank(2), 0x12}}));
    // The promoted record of slot 3 has left the backups, so it isn't listed twice. The one of
    // slot 2 lost and stays available.
    EXPECT_EQ(lists.backupInstruments, (std::vector<MidiRecord>{{0, 0, Bank(2), 0x20}}));
    EXPECT_EQ(lists.drumsets, (std::vector<MidiRecord>{{0, 0, Bank(2), 0x41}}));
    EXPECT_TRUE(lists.backupDrumsets.empty());
}

TEST(Priorities, OnlyAStrictlyHigherBackupTakesOver) {
    BankTable banks{};
    banks[1].priority = 20;
    banks[2].priority = 20;
    MidiMapLists lists;
    // Program 9 has no backup, so it must stay with slot 1 whatever the priorities say.
    lists.instruments = {{0, 0, Bank(1), 0x10}, {7, 2, Bank(1), 0x11}, {9, 0, Bank(1), 0x12}};
    lists.backupInstruments = {{0, 0, Bank(2), 0x20}, {7, 2, Bank(2), 0x21}};
    lists.drumsets = {{3, 0, Bank(1), 0x30}};
    lists.backupDrumsets = {{3, 0, Bank(2), 0x31}};
    // Kept for both comparisons below: equal priorities move nothing, and a change that is taken
    // back restores the lists.
    const MidiMapLists equal = lists;
    ApplyPriorities(lists, banks);
    EXPECT_EQ(lists.instruments, equal.instruments);
    EXPECT_EQ(lists.drumsets, equal.drumsets);

    // With 21 over 20 the record and its backup change places. The loser isn't dropped, which is
    // what makes the way back possible.
    banks[2].priority = 21;
    ApplyPriorities(lists, banks);
    EXPECT_EQ(lists.instruments,
              (std::vector<MidiRecord>{{0, 0, Bank(2), 0x20}, {7, 2, Bank(2), 0x21}, {9, 0, Bank(1), 0x12}}));
    EXPECT_EQ(lists.backupInstruments, (std::vector<MidiRecord>{{0, 0, Bank(1), 0x10}, {7, 2, Bank(1), 0x11}}));
    EXPECT_EQ(lists.drumsets, (std::vector<MidiRecord>{{3, 0, Bank(2), 0x31}}));

    // Now slot 1's records are the backups, and their 20 beats 0. The lists come back with their
    // records in the old order, not just with the same contents.
    banks[2].priority = 0;
    ApplyPriorities(lists, banks);
    EXPECT_EQ(lists.instruments, equal.instruments);
    EXPECT_EQ(lists.backupInstruments, equal.backupInstruments);
    EXPECT_EQ(lists.drumsets, equal.drumsets);
    EXPECT_EQ(lists.backupDrumsets, equal.backupDrumsets);
}

TEST(SlotBlocks, EveryBlockOfTheSlotIsFreedAndMerged) {
    // Slot 1 has four blocks here. The first two touch each other and the free block before them,
    // while the other two have no free neighbour.
    MemoryMap map = CardMap(404, {{kTypeFree, 0x3040}, {0x0110, 0x10000}, {0x0111, 0x20000}, {0x0210, 0x60000},
                                  {0x0110, 0x70000}, {kTypeStreamWave, 0x80000}, {0x0111, 0x90000},
                                  {kTypeEnd, 0x400000}});
    ASSERT_TRUE(FreeSlotBlocks(map, 1));
    // The free block at 0x3040 now reaches to 0x60000 without entries in between. The blocks at
    // 0x70000 and 0x90000 become free where they are, because blocks still in use separate them.
    EXPECT_EQ(Entries(map), Entries(CardMap(404, {{kTypeFree, 0x3040}, {0x0210, 0x60000}, {kTypeFree, 0x70000},
                                                  {kTypeStreamWave, 0x80000}, {kTypeFree, 0x90000},
                                                  {kTypeEnd, 0x400000}})));
    const MemoryMap before = map;
    // A slot without blocks in the map is a failure, not a success with nothing done. UnloadBanks
    // relies on this for a named slot.
    EXPECT_FALSE(FreeSlotBlocks(map, 1));
    EXPECT_FALSE(FreeSlotBlocks(map, 3));
    EXPECT_EQ(Entries(map), Entries(before));
}

TEST(Unload, RewritesTheListsAndGivesTheTableRoomBack) {
    BankTable banks{};
    banks[1] = Named("ONE", 60);
    banks[5] = Named("FIVE", 10);
    MidiMapLists lists;
    // Slot 5 backs up program 0 and holds program 1 itself, so unloading slot 1 has to promote one
    // record and leave the other alone.
    lists.instruments = {{0, 0, Bank(1), 0x10}, {1, 0, Bank(5), 0x50}};
    lists.backupInstruments = {{0, 0, Bank(5), 0x51}};
    std::vector<uint16_t> table = TableWords(lists);
    // Word 0 is the table's length in words, and the map must put the extension exactly there for
    // the two to agree.
    const uint32_t tableWords = table[0];
    MemoryMap map = CardMap(tableWords, {{kTypeFree, 0x3040}, {0x0110, 0x10000}, {0x0510, 0x20000},
                                         {kTypeFree, 0x30000}, {kTypeEnd, 0x400000}});

    // One call changes three things that must stay in step: the bank table, the words of the MIDI
    // table and the memory map.
    ASSERT_TRUE(UnloadBanks(1, kMap, kTable, map, banks, table));
    EXPECT_TRUE(SlotIsEmpty(banks[1]));
    EXPECT_EQ(banks[1].priority, 60);  // the priority stays
    // Three records became two, because the promoted backup replaced slot 1's instrument. The
    // table is two words shorter for it.
    EXPECT_EQ(table[0], tableWords - 2);
    EXPECT_EQ(table[1], 0xA1);
    const MidiMapLists after = ListsOf(table);
    EXPECT_EQ(after.instruments, (std::vector<MidiRecord>{{0, 0, Bank(5), 0x51}, {1, 0, Bank(5), 0x50}}));
    EXPECT_TRUE(after.backupInstruments.empty());
    // The two words the table gave up went to the extension, which starts that much earlier. Slot
    // 1's block joined the free block before it.
    EXPECT_EQ(Entries(map), Entries(CardMap(tableWords - 2, {{kTypeFree, 0x3040}, {0x0510, 0x20000},
                                                             {kTypeFree, 0x30000}, {kTypeEnd, 0x400000}})));

    // The empty slot now has nothing to unload.
    EXPECT_FALSE(UnloadBanks(1, kMap, kTable, map, banks, table));
    // Slot 8 is one past the last slot.
    EXPECT_FALSE(UnloadBanks(8, kMap, kTable, map, banks, table));
}

TEST(Unload, AllSlotsGoInRisingOrderAndAFailingSlotEndsTheCall) {
    BankTable banks{};
    banks[1] = Named("ONE", 1);
    banks[3] = Named("NOBLOCKS", 3);  // named, but nothing of it is in the map
    banks[5] = Named("FIVE", 5);
    std::vector<uint16_t> table = TableWords({});
    MemoryMap map = CardMap(404, {{kTypeFree, 0x3040}, {0x0110, 0x10000}, {0x0511, 0x20000},
                                  {kTypeFree, 0x60000}, {kTypeEnd, 0x400000}});
    // What was done for slot 1 before the failure isn't undone, so a caller that gets false can't
    // assume that the banks, map and table are as they were.
    EXPECT_FALSE(UnloadBanks(kAllSlots, kMap, kTable, map, banks, table));
    EXPECT_TRUE(SlotIsEmpty(banks[1]));  // slot 1 went before slot 3 failed
    EXPECT_FALSE(SlotIsEmpty(banks[5]));

    // With slot 3 empty the same call succeeds: under kAllSlots empty slots are passed over, while
    // asking for an empty slot by its number fails.
    banks[3] = {};
    ASSERT_TRUE(UnloadBanks(kAllSlots, kMap, kTable, map, banks, table));
    EXPECT_TRUE(SlotIsEmpty(banks[5]));
    // Slot 5's block lay between two free blocks and joined both, which leaves one free block from
    // 0x3040 to the end.
    EXPECT_EQ(Entries(map), Entries(CardMap(404, {{kTypeFree, 0x3040}, {kTypeEnd, 0x400000}})));
}

TEST(Unload, ATableWithoutExtensionGetsOne) {
    BankTable banks{};
    banks[0] = Named("GM", 0);
    MidiMapLists lists;
    lists.drumsets = {{0, 0, Bank(0), 0x99}};
    const uint16_t spare[kMidiMapSpareWords] = {};
    std::vector<uint16_t> table = BuildMidiMap(kTable, spare, lists);
    // The 407 only places the extension entry, which is removed again below.
    MemoryMap map = CardMap(407, {{kTypeFree, 0x3040}, {0x0010, 0x10000}, {kTypeFree, 0x20000},
                                  {kTypeEnd, 0x400000}});
    map.Remove(4);  // the table's block runs up to the control table
    // UnloadBanks gets all words up to the control table, as the map now describes the table's
    // block.
    table.resize(0x3000 - kTable);
    ASSERT_TRUE(UnloadBanks(0, kMap, kTable, map, banks, table));
    // 404 words is the length of a table without records. Its only drumset had no backup and went
    // with slot 0.
    EXPECT_EQ(table[0], 404);
    EXPECT_EQ(map[3], (MapEntry{kTypeMidiMap, kTable}));
    // The rest of the block, from the new end of the table up to 0x3000, becomes an extension with
    // an entry of its own.
    EXPECT_EQ(map[4], (MapEntry{kTypeMidiMapExtension, kTable + 404}));
    EXPECT_EQ(map[5], (MapEntry{kTypeControlTable, 0x3000}));
}

TEST(SetPriority, RefusalsChangeNothing) {
    BankTable banks{};
    banks[2] = Named("TWO", 7);
    std::vector<uint16_t> table = TableWords({});
    const std::vector<uint16_t> before = table;
    // 127 is the highest priority accepted, as the last case below shows.
    EXPECT_FALSE(SetBankPriority(2, 128, kTable, banks, table));
    EXPECT_FALSE(SetBankPriority(8, 1, kTable, banks, table));
    std::vector<uint16_t> broken = table;
    // A table that claims a length of 3 words can't be parsed. The priority must not be stored in
    // that case, or the bank table and the lists would disagree.
    broken[0] = 3;
    EXPECT_FALSE(SetBankPriority(2, 1, kTable, banks, broken));
    EXPECT_EQ(banks[2].priority, 7);
    EXPECT_EQ(table, before);

    ASSERT_TRUE(SetBankPriority(4, 127, kTable, banks, table));  // the slot need not be loaded
    EXPECT_EQ(banks[4].priority, 127);
    // No record belongs to slot 4, so the table comes out word for word as it was.
    EXPECT_EQ(table, before);
}
