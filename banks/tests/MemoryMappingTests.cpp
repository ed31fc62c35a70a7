// The memory view's reading of card memory, its list rules and its text reports, over
// the virtual card's memory model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BankFixture.h"
#include "core/MemoryMapping.h"
#include "card/VirtualCard.h"

namespace {

using namespace cardmodel;
using tessaly::EMappingRead;

// Bank byte of a slot.
constexpr uint8_t Bank(unsigned slot) { return static_cast<uint8_t>(slot << 1); }

// Reads the card's memory as the library would, failing the read calls numbered in
// `failing` (0 is the first) with status 5.
tessaly::SCardReader Reader(card::VirtualCard& c, std::vector<int> failing = {}, int* calls = nullptr) {
    // Copies of the read function share this counter, so the numbering goes on across them. The
    // card is held by reference and must outlive the reader.
    auto count = std::make_shared<int>(0);
    return {[&c] { return c.MapAddress(); },
            [&c, failing, count, calls](uint16_t* words, uint32_t address, uint16_t n) -> uint16_t {
                const int call = (*count)++;
                // Refused reads are counted too, as this runs before the check for failure. Calls
                // for the map address are not counted.
                if (calls)
                    *calls = *count;
                for (int f : failing)
                    if (f == call)
                        return 5;
                // A read the card itself turns down gives 1, so it can't be mistaken for the 5 of
                // a planned failure.
                return c.ReadWords(address, n, words) ? 0 : 1;
            }};
}

// A failed ASSERT in here leaves only this function and not the calling test, which goes on with
// the bank not loaded.
void Load(card::VirtualCard& c, const std::string& name, uint8_t priority,
          const std::vector<std::pair<uint8_t, uint8_t>>& programs) {
    const fixture::TempBankFile bank(name + ".94b", fixture::SmallBank(name, priority, programs));
    ASSERT_TRUE(bank.Written());
    // A later bank lands in a slot other than 0, so any result up to 7, the last of the eight
    // slots, is accepted.
    ASSERT_LE(c.LoadBank(bank.WidePath()), 7);
}

void PutWord(card::VirtualCard& c, uint32_t address, uint16_t value) { ASSERT_TRUE(c.WriteWords(address, 1, &value)); }

// Map entry i's type word, in the card's map at 0x1000.
uint32_t TypeWord(size_t i) { return 0x1000 + 3 * static_cast<uint32_t>(i); }

// Takes the end marker out of the map.
void RemoveEndMarker(card::VirtualCard& c) {
    // A map entry takes three words with its type first, so entry 7 has its type at 0x1000 + 21 =
    // 0x1015. The whole map is searched, since the marker's place depends on what is loaded.
    for (size_t i = 0; i < kMapEntries; ++i) {
        uint16_t type = 0;
        ASSERT_TRUE(c.ReadWords(TypeWord(i), 1, &type));
        if (type == kTypeEnd)
            PutWord(c, TypeWord(i), kTypeFree);
    }
}

TEST(MemoryMapping, ReadsTheFourListsOfTwoBanksSharingAProgram) {
    card::VirtualCard c(64);
    // Programs are given as program and variation. The first bank goes to slot 0 and the second to
    // slot 1, and both claim program 0 variation 0.
    Load(c, "FIRSTBNK", 10, {{0, 0}, {5, 0}, {3, 2}});
    Load(c, "SECONDBK", 20, {{0, 0}, {7, 1}});
    const tessaly::SMappingRead read = tessaly::ReadMidiMapping(Reader(c));
    ASSERT_EQ(read.result, EMappingRead::Done);
    EXPECT_EQ(read.tableAddress, 0x1100u);
    // The higher priority keeps program 0 variation 0; the other bank's record is its backup.
    const auto& main = read.lists.instruments;
    // Slot 0 has lost program 0 to slot 1 and keeps 5 in variation 0 and 3 in variation 2. Both
    // variations are therefore still listed, but variation 0 holds program 5 alone.
    EXPECT_EQ(tessaly::MidiBanksOf(main, 0), (std::vector<uint8_t>{0, 2}));
    EXPECT_EQ(tessaly::MidiBanksOf(main, 1), (std::vector<uint8_t>{0, 1}));
    const auto patches = tessaly::PatchesOf(main, 0, 0);
    ASSERT_EQ(patches.size(), 1u);
    // PatchesOf gives positions in the record list, not records, so each result must be used with
    // the same list it came from.
    EXPECT_EQ(main[patches[0]].key, 5);
    ASSERT_EQ(tessaly::PatchesOf(main, 1, 0).size(), 1u);
    EXPECT_EQ(main[tessaly::PatchesOf(main, 1, 0)[0]].key, 0);
    const auto& backup = read.lists.backupInstruments;
    ASSERT_EQ(backup.size(), 1u);
    EXPECT_EQ(backup[0].key, 0);
    // The backup record belongs to slot 0, the bank with the lower priority of 10.
    EXPECT_EQ(SlotOf(backup[0]), 0u);
    EXPECT_EQ(tessaly::RecordsOfKind(read.lists, 2), &read.lists.backupInstruments);
    // A kind number outside the four lists gives a null pointer, which callers have to check for.
    EXPECT_EQ(tessaly::RecordsOfKind(read.lists, 5), nullptr);
}

TEST(MemoryMapping, PatchesAreSortedByProgramAndTextsTakeTheOffset) {
    const std::vector<MidiRecord> records = {
        {9, 4, Bank(1), 1}, {2, 4, Bank(1), 2}, {0, 4, Bank(2), 3}, {5, 4, Bank(1) | 1, 4}, {1, 0, Bank(1), 5}};
    // The slot is the bank byte without its lowest bit, so Bank(1) | 1 = 3 still means slot 1. The
    // matching records 0, 1 and 3 have programs 9, 2 and 5, and sorting by program gives 1, 3, 0.
    EXPECT_EQ(tessaly::PatchesOf(records, 1, 4), (std::vector<size_t>{1, 3, 0}));
    // Slot 1 has variation 4 three times and 0 once; each is listed once, in rising order.
    EXPECT_EQ(tessaly::MidiBanksOf(records, 1), (std::vector<uint8_t>{0, 4}));
    EXPECT_TRUE(tessaly::MidiBanksOf(records, 3).empty());
    tessaly::PatchChoice choice;
    // Row 2 is looked up in the sorted positions, giving record 0 and so program 9. The next
    // argument picks the kind: 1 plays on channel 9, 0 on channel 0.
    ASSERT_TRUE(tessaly::ChoosePatch(records, {1, 3, 0}, 2, 1, "DRUMS", choice));
    EXPECT_EQ(choice.program, 9);
    EXPECT_EQ(choice.midiBank, 4);
    EXPECT_EQ(choice.slot, 1);
    EXPECT_EQ(choice.channel, 9);
    EXPECT_EQ(choice.bankName, "DRUMS");
    ASSERT_TRUE(tessaly::ChoosePatch(records, {1}, 0, 0, "PIANO", choice));
    EXPECT_EQ(choice.channel, 0);
    // A row past the end of the list is refused, and so is a kind other than 0 and 1 in the next
    // check.
    EXPECT_FALSE(tessaly::ChoosePatch(records, {1}, 1, 0, "PIANO", choice));
    EXPECT_FALSE(tessaly::ChoosePatch(records, {1}, 0, 2, "PIANO", choice));
    EXPECT_EQ(tessaly::PatchRowText(0, 0), " : 000 ");
    // The offset is added to the shown number only, so numbering can start at 0 or 1; 127 with
    // offset 1 shows as 128.
    EXPECT_EQ(tessaly::PatchRowText(0, 1), " : 001 ");
    EXPECT_EQ(tessaly::MidiBankRowText(127, 1), "   128 ");
}

TEST(MemoryMapping, FaultsEndTheReadWithTheirOutcomeAndLeaveMemoryAlone) {
    struct Case {
        const char* what;
        std::function<void(card::VirtualCard&)> damage;
        std::vector<int> failing;
        EMappingRead result;
    };
    // In the fresh map, entry 2 is the map itself and entry 3 the MIDI table, so damage to entry 3
    // hits the table's place. Read 0 fetches the map and read 1 the table, which is why the two
    // refusals end differently. A missing end marker alone does not stop the read.
    const Case cases[] = {
        {"no end marker", RemoveEndMarker, {}, EMappingRead::Done},
        {"table not after the map", [](card::VirtualCard& c) { PutWord(c, TypeWord(3), kTypeControlTable); }, {},
         EMappingRead::NoTable},
        {"table at 0",
         [](card::VirtualCard& c) {
             // The two words after an entry's type hold its address, and both must be cleared to
             // make it 0.
             PutWord(c, TypeWord(3) + 1, 0);
             PutWord(c, TypeWord(3) + 2, 0);
         },
         {}, EMappingRead::NoMapping},
        // Word 0 says the table is empty while it holds records.
        {"table longer than its arrays", [](card::VirtualCard& c) { PutWord(c, 0x1100, 404); }, {},
         EMappingRead::SplitFailed},
        {"map read refused", nullptr, {0}, EMappingRead::MapFailed},
        {"table read refused", nullptr, {1}, EMappingRead::UploadFailed},
    };
    for (const Case& k : cases) {
        // A new card for each case, so no damage carries over to the next.
        card::VirtualCard c(64);
        Load(c, "FIRSTBNK", 10, {{0, 0}, {5, 0}});
        if (k.damage)
            k.damage(c);
        // 0x3040 is where the fresh card's free block starts, so these words cover the reserved
        // area, the map and the tables. The copy is taken after the damage, so a difference can
        // only come from the read under test.
        std::vector<uint16_t> before(0x3040), after(0x3040);
        ASSERT_TRUE(c.ReadWords(0, 0x3040, before.data()));
        const tessaly::SMappingRead read = tessaly::ReadMidiMapping(Reader(c, k.failing));
        EXPECT_EQ(read.result, k.result) << k.what;
        // The bank brings two programs, and a read that ends in a fault must hand back no records,
        // not a part of them.
        if (k.result == EMappingRead::Done)
            EXPECT_EQ(read.lists.instruments.size(), 2u) << k.what;
        else
            EXPECT_TRUE(read.lists.instruments.empty()) << k.what;
        ASSERT_TRUE(c.ReadWords(0, 0x3040, after.data()));
        EXPECT_EQ(before, after) << k.what;
    }
}

TEST(MemoryMapping, MapReadFailuresKeepTheLibrarysStatus) {
    card::VirtualCard c(64);
    const tessaly::SMapRead refused = tessaly::ReadMemoryMap(Reader(c, {0}));
    EXPECT_EQ(refused.result, tessaly::EMapRead::ReadFailed);
    EXPECT_EQ(refused.status, 5);
    // An address of 0xFFFFFFFF stands for a failed address request. It is a result of its own,
    // apart from a refused read.
    const tessaly::SCardReader noAddress{[] { return 0xFFFFFFFFu; }, Reader(c).read};
    EXPECT_EQ(tessaly::ReadMemoryMap(noAddress).result, tessaly::EMapRead::AddressFailed);
    // A map address no entry starts at.
    int calls = 0;
    tessaly::SCardReader elsewhere = Reader(c, {}, &calls);
    bool first = true;
    // The first answer lets the map be read; the second is an address no entry starts at, so the
    // search in the map that was read finds nothing.
    elsewhere.mapAddress = [&] {
        const bool wasFirst = first;
        first = false;
        return wasFirst ? 0x1000u : 0x1234u;
    };
    EXPECT_EQ(tessaly::ReadMidiMapping(elsewhere).result, EMappingRead::MapNotFound);
    // The one read was the map, which shows that the table isn't fetched once the search has
    // failed.
    EXPECT_EQ(calls, 1);
}

TEST(MemoryMapping, BlockRowsOfTheFreshCard) {
    card::VirtualCard c(64);
    const tessaly::SMapRead read = tessaly::ReadMemoryMap(Reader(c));
    ASSERT_EQ(read.result, tessaly::EMapRead::Done);
    const auto rows = tessaly::BlockRows(read.map);
    ASSERT_EQ(rows.size(), 8u);
    struct Row {
        const char* type;
        const char* number;
        const char* size;
        const char* address;
    };
    // A kW is 1000 words, not 1024: 4096 words show as 4.1 kW and 4181952 as 4182.0 kW. Addresses
    // are in hexadecimal without a prefix.
    const Row expected[] = {
        {"Memory Size", "  0", "4194.3 kW", "0"},        {"Syst. Reserved", "  1", "4.1 kW", "0"},
        {"Mem. Map. Table", "  2", "0.3 kW", "1000"},     {"Midi Map. Table", "  3", "0.4 kW", "1100"},
        {"Midi Map. T. Ext", "  4", "7.5 kW", "1294"},    {"Control Table", "  5", "0.1 kW", "3000"},
        {"Free Block", "  6", "4182.0 kW", "3040"},       {"End of Mem.", "  7", "0.0 W", "400000"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].type, expected[i].type) << i;
        EXPECT_EQ(rows[i].number, expected[i].number) << i;
        EXPECT_EQ(rows[i].size, expected[i].size) << i;
        EXPECT_EQ(rows[i].address, expected[i].address) << i;
    }
    EXPECT_TRUE(rows.back().last);
    EXPECT_EQ(tessaly::BlockSizeText(1), "1.0 W");
    // Sizes 0 and 1 are shown in W, but 2 is already shown in kW, where 0.002 rounds to 0.0.
    EXPECT_EQ(tessaly::BlockSizeText(2), "0.0 kW");

    // Without its end marker the map shows 63 rows and no end row.
    RemoveEndMarker(c);
    // The former end marker now counts as a free block, so the rows run on past it and none is
    // flagged as last.
    const auto open = tessaly::BlockRows(tessaly::ReadMemoryMap(Reader(c)).map);
    EXPECT_EQ(open.size(), 63u);
    EXPECT_FALSE(open.back().last);
}

TEST(MemoryMapping, SaveMmtLines) {
    card::VirtualCard c(64);
    const std::string text = tessaly::MemoryMapText(tessaly::ReadMemoryMap(Reader(c)).map);
    // The end marker gets no line here, so the eight rows of the block view become seven lines.
    // Blocks 1 to 6 follow each other without gaps, for example 4352 + 404 = 4756, while block 0
    // covers the whole memory and shares address 0 with block 1.
    EXPECT_EQ(text,
              "Block Nb 000,\tType Memory Size,\tSize 4194304 (400000),\tAddress 0000000 (000000)\n"
              "Block Nb 001,\tType Syst. Reserved,\tSize 0004096 (001000),\tAddress 0000000 (000000)\n"
              "Block Nb 002,\tType Mem. Map. Table,\tSize 0000256 (000100),\tAddress 0004096 (001000)\n"
              "Block Nb 003,\tType Midi Map. Table,\tSize 0000404 (000194),\tAddress 0004352 (001100)\n"
              "Block Nb 004,\tType Midi Map. T. Ext,\tSize 0007532 (001d6c),\tAddress 0004756 (001294)\n"
              "Block Nb 005,\tType Control Table,\tSize 0000064 (000040),\tAddress 0012288 (003000)\n"
              "Block Nb 006,\tType Free Block,\tSize 4181952 (3fcfc0),\tAddress 0012352 (003040)\n");
}

TEST(MemoryMapping, DumpedBlockTypes) {
    struct Case {
        uint16_t type;
        bool dumped;
    };
    // The edges are 2 against 3 and 0x7E against 0x7F. Higher bits don't change the answer: 0x82
    // is treated like 2 and 0xFFFF like 0x7F, whose low seven bits they share.
    for (const Case k : {Case{0, false}, Case{1, false}, Case{2, false}, Case{3, true}, Case{0x110, true},
                         Case{0x211, true}, Case{0x82, false}, Case{0x7E, true}, Case{0x7F, false}, Case{0xFFFF, false}})
        EXPECT_EQ(tessaly::IsDumpedBlock(k.type), k.dumped) << std::hex << k.type;
}

TEST(MemoryMapping, MappingReportByteForByte) {
    MidiMapLists lists;
    // The Instruments lines print the slot, so bank bytes 2 and 1 appear as 1 and 0. The Drumsets
    // and Backup Instruments lines print the byte itself: slot 2 appears as 4 and slot 3 as 6.
    lists.instruments = {{0, 0, Bank(1), 0x1234}, {127, 9, Bank(0) | 1, 0xFFFE}};
    lists.drumsets = {{8, 0, Bank(2), 0x0700}};
    lists.backupInstruments = {{0, 0, Bank(3), 0x0400}};
    // An empty name is reported as "None", while a padded one keeps its trailing spaces.
    const std::string names[8] = {"GMGSBANK", "PIANO   ", "", "", "", "", "", "LAST"};
    const std::string stars(47, '*');
    // One star, 45 spaces and one star match the 47 stars of the full line.
    const std::string framed = "*" + std::string(45, ' ') + "*";
    const std::string columns = "Midi Prg\tVar\tSndBk\tAddress\n";
    // The backup drumsets list is empty, yet its heading and column line are still printed.
    // Addresses are in lower-case hexadecimal, set to the right in eight places.
    const std::string expected =
        stars + "\n" + framed + "\n*          Sound Banks in Memory              *\n" + framed + "\n" + stars +
        "\n\n"
        "Bank number 0\tGMGSBANK\nBank number 1\tPIANO   \nBank number 2\tNone\nBank number 3\tNone\n"
        "Bank number 4\tNone\nBank number 5\tNone\nBank number 6\tNone\nBank number 7\tLAST\n"
        "\n\n" +
        stars + "\n" + framed + "\n*               Midi Mapping                  *\n" + framed + "\n" + stars +
        "\n\n\n" + stars + "\n\n----------- Instruments -----------------------\n" + stars + "\n" + columns + stars +
        "\n"
        "  0\t\t  0\t    1\t    1234\n"
        "127\t\t  9\t    0\t    fffe\n" +
        stars + "\n\n-------------- Drumsets -----------------------\n" + stars + "\n" + columns + stars +
        "\n"
        "  8\t\t  0\t    4\t     700\n" +
        stars + "\n\n-------- Backup Instruments -------------------\n" + stars + "\n" + columns + stars +
        "\n"
        "  0\t\t  0\t    6\t     400\n" +
        stars + "\n\n-------- Backup Drumsets ----------------------\n" + stars + "\n" + columns + stars + "\n";
    EXPECT_EQ(tessaly::MappingReport(names, lists), expected);
}

} // namespace
