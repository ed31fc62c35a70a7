// The virtual card placing compiled banks: blocks, relocations, the bank table, the
// MIDI mapping merge, and refusals that leave card memory exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "BankFixture.h"
#include "card/BankPlacement.h"
#include "cardmodel/BankSlots.h"
#include "card/CardMemory.h"

using namespace card;
using namespace cardmodel;
using fixture::BankContents;
using fixture::MakeBank;
using fixture::SmallBank;

namespace {

// A record's bank field carries the slot one bit up: slot 1 is stored as 2.
constexpr uint8_t Bank(unsigned slot) { return static_cast<uint8_t>(slot << 1); }

// Gives each test a fresh card of 64 pages, 0x400000 words. The helpers decode map, bank table and
// MIDI lists from card memory itself, so the tests judge what was really written and not what the
// placer reports.
class Placement : public ::testing::Test {
protected:
    uint16_t Place(const common::Bytes& file) {
        // Emptied first, so that a message found afterwards belongs to this call.
        error_.clear();
        return PlaceBank(memory_, kMapAddress, file.data(), file.size(), "test.94b", error_);
    }
    uint16_t Place(const BankContents& contents) { return Place(MakeBank(contents)); }

    std::vector<uint16_t> Words(uint32_t address, uint32_t count) const {
        std::vector<uint16_t> words(count);
        EXPECT_TRUE(memory_.Read(address, count, words.data()));
        return words;
    }
    std::vector<uint16_t> Dump() const { return Words(0, memory_.Size()); }
    MemoryMap Map() const { return MemoryMap::FromWords(Words(kMapAddress, kMapWords).data()); }
    // The bank table begins directly behind the last word of the map.
    BankTable Banks() const { return BankTableFromWords(Words(kMapAddress + kMapWords, kBankTableWords).data()); }
    std::vector<MapEntry> Entries() const {
        const MemoryMap map = Map();
        std::vector<MapEntry> entries;
        // The end entry itself is included. The second bound keeps the loop inside the map if it
        // has no end entry.
        for (size_t i = 0; i <= map.EndIndex() && i < kMapEntries; ++i)
            entries.push_back(map[i]);
        return entries;
    }
    MidiMapLists Lists() const {
        MidiMapPlace place;
        // The table is found through the map and not at a fixed address. Its first word is its own
        // length, which must agree with the length the map gives.
        EXPECT_TRUE(LocateMidiMap(Map(), kMapAddress, place));
        const std::vector<uint16_t> table = Words(place.address, place.words);
        MidiMapLists lists;
        EXPECT_TRUE(ParseMidiMap(table.data(), table.size(), place.address, lists));
        EXPECT_EQ(table[0], place.words) << "the extension starts right after the table";
        return lists;
    }

    CardMemory memory_{64};
    std::string error_;
};

// The head of the initial map, up to the control table.
std::vector<MapEntry> Head(uint32_t tableWords) {
    // Of these entries the extension alone moves as records are added. An empty table has 404
    // words, so it starts at 0x1100 + 404 = 0x1294, and one instrument record pushes it two words
    // on.
    return {{kTypeMemorySize, 0x400000}, {kTypeReserved, 0}, {kTypeMapTable, kMapAddress}, {kTypeMidiMap, kMidiMapAddress},
            {kTypeMidiMapExtension, kMidiMapAddress + tableWords}, {kTypeControlTable, kControlTableAddress}};
}

std::vector<MapEntry> With(std::vector<MapEntry> head, std::initializer_list<MapEntry> rest) {
    head.insert(head.end(), rest);
    return head;
}

} // namespace

// The mapping table grows by two words for each of the two instruments and three for the drum set,
// from 404 to 411 words.
TEST_F(Placement, ABankGoesIntoTheFirstSlotWithItsBlocksNameAndPrograms) {
    BankContents contents = SmallBank("GM BANK", 64, {{0, 0}, {5, 1}});
    contents.instruments[1].address = 8;
    contents.drums = {{0, 0, 0, 4}};
    ASSERT_EQ(Place(contents), 0) << error_;

    // The 16 parameter words take the head of free memory, the 16 sample words follow.
    EXPECT_EQ(Entries(), With(Head(404 + 2 * 2 + 3), {{0x0010, 0x3040}, {0x0011, 0x3050}, {kTypeFree, 0x3060},
                                                      {kTypeEnd, 0x400000}}));
    EXPECT_EQ(Words(0x3040, 16), std::vector<uint16_t>(16, 0x1111));
    EXPECT_EQ(Words(0x3050, 16), std::vector<uint16_t>(16, 0x2222));
    const BankTable banks = Banks();
    // Each half of the name packs four characters with the first in the lowest byte. The seven
    // letters are filled up to eight with a space.
    EXPECT_EQ(banks[0].nameLow, uint32_t('G' | 'M' << 8 | ' ' << 16 | 'B' << 24));
    EXPECT_EQ(banks[0].nameHigh, uint32_t('A' | 'N' << 8 | 'K' << 16 | ' ' << 24));
    EXPECT_EQ(banks[0].priority, 64);

    // Each record's value is the offset of its block within its card page.
    const MidiMapLists lists = Lists();
    // Program 5 was assigned word 8 of the parameters, so its record says 0x3040 + 8 = 0x3048. The
    // drum set at word 4 gives 0x3044.
    EXPECT_EQ(lists.instruments, (std::vector<MidiRecord>{{0, 0, Bank(0), 0x3040}, {5, 1, Bank(0), 0x3048}}));
    EXPECT_EQ(lists.drumsets, (std::vector<MidiRecord>{{0, 0, Bank(0), 0x3044}}));
    EXPECT_TRUE(lists.backupInstruments.empty());

    // The answer to a successful placement is the slot number, here the next one after the first
    // bank's.
    ASSERT_EQ(Place(SmallBank("SECOND", 1, {{9, 0}})), 1) << error_;
    EXPECT_EQ(Banks()[1].priority, 1);
}

TEST_F(Placement, EveryRelocationKindIsAppliedAgainstTheChosenBlocks) {
    BankContents contents;
    contents.parameters.assign(0x100, 0);
    contents.samples.assign(0x40000 + 0x100, 0x5A5A);  // sample page 0 a whole window, page 1 short
    contents.instruments = {{0, 0, 0, 0}};
    // Relocation offsets count bytes, which is why the list below doubles each index used with p.
    uint16_t* p = contents.parameters.data();
    p[0x10] = 0x20;                                 // kind 0: a pointer within the page
    p[0x20] = 0x8000, p[0x21] = 0x0001;             // kind 3 on sample page 1: 0x18000
    p[0x30] = 0x1234, p[0x31] = 0x5678;             // kind 3 on page 0, high lane
    // Kind 4 spreads an address over three words: bits 2 and up in the first, the low two bits at
    // the top of the second, and the sample page from bit 6 of the third. For 0x85 that is 0x21,
    // then 01 as 0x4000, then page 1. The bits 0x0123 and 0x15 belong to something else and must
    // survive the relocation.
    p[0x40] = 0x85 >> 2, p[0x41] = 0x4000 | 0x0123, p[0x42] = 1 << 6 | 0x15;  // kind 4, page 1, address 0x85
    p[0x50] = 0x10 >> 2, p[0x51] = 0x0007, p[0x52] = 0 << 6 | 0x3F;          // kind 4, page 0, address 0x10
    contents.relocations = {{2 * 0x10, toolkit::kRelocParameter, 0}, {2 * 0x20, toolkit::kRelocSample, 1},
                        {2 * 0x30, toolkit::kRelocSample, 0x80}, {2 * 0x40, toolkit::kRelocSampleAlgo20, 0},
                        {2 * 0x50, toolkit::kRelocSampleAlgo20, 0}};
    ASSERT_EQ(Place(contents), 0) << error_;
    // Parameters at the head of free memory; sample page 0 takes the last window (among
    // equal candidates the one at the end of its free block comes first), the short page
    // 1 the best fit after the parameters.
    EXPECT_EQ(Entries(), With(Head(406), {{0x0010, 0x3040}, {0x0011, 0x3140}, {kTypeFree, 0x3240},
                                          {0x0011, 0x3C0000}, {kTypeEnd, 0x400000}}));
    const std::vector<uint16_t> w = Words(0x3040, 0x100);
    // The pointer 0x20 gets the start of its block added: 0x3040 + 0x20 = 0x3060.
    EXPECT_EQ(w[0x10], 0x3060);
    // A kind 3 field holds the address 14 bits up, low word first. The block at 0x3140 adds
    // 0xC500000, which makes 0xC518000, stored as 0x8000 and 0x0C51.
    const uint32_t field1 = 0x18000 + 0x3140u * 0x4000;
    EXPECT_EQ(w[0x20], static_cast<uint16_t>(field1));
    EXPECT_EQ(w[0x21], static_cast<uint16_t>(field1 >> 16));
    // The block at 0x3C0000 moved 14 bits up is 0xF00000000, which lies wholly above bit 31.
    EXPECT_EQ(w[0x30], 0x1234);  // a window-aligned block adds nothing to the 32 bits
    EXPECT_EQ(w[0x31], 0x5678);
    // The sum is 0x31C5, so the first word becomes 0xC71 and the low two bits are 01 again. The
    // page number 1 of the file gives way to the number of the card's 0x40000-word window.
    const uint32_t placed = 0x85 + 0x3140;  // window 0
    EXPECT_EQ(w[0x40], placed >> 2);
    EXPECT_EQ(w[0x41], (placed & 3) << 14 | 0x0123);
    EXPECT_EQ(w[0x42], 0 << 6 | 0x15);
    EXPECT_EQ(w[0x50], 0x10 >> 2);
    EXPECT_EQ(w[0x51], 0x0007);
    // 0x3C0000 / 0x40000 = 15, and the address inside the window stays 0x10.
    EXPECT_EQ(w[0x52], 15 << 6 | 0x3F);  // window 15
    EXPECT_EQ(Words(0x3C0000, 4), std::vector<uint16_t>(4, 0x5A5A));
}

// A parameter page may not cross a card page boundary, because pointers into it have 16 bits. The
// whole page therefore goes to 0x10000, while the 0x20 words of page 1 fit at 0x3040, although
// they come second in the file.
TEST_F(Placement, BigParameterPagesEachStayInOneCardPage) {
    BankContents contents;
    contents.parameters.assign(0x10000 + 0x20, 0x7777);  // a whole page and a short one
    contents.parameters[0x10000 + 1] = 0x10;
    contents.instruments = {{1, 0, 1, 0x1}};
    contents.relocations = {{2 * (0x10000 + 1), toolkit::kRelocParameter, 1}};
    contents.withSamples = false;
    ASSERT_EQ(Place(contents), 0) << error_;
    EXPECT_EQ(Entries(), With(Head(406), {{0x0010, 0x3040}, {kTypeFree, 0x3060}, {0x0010, 0x10000},
                                          {kTypeFree, 0x20000}, {kTypeEnd, 0x400000}}));
    // The word at offset 1 of page 1 held 0x10 and was relocated against that page's own block:
    // 0x3040 + 0x10 = 0x3050.
    EXPECT_EQ(Words(0x3040, 2), (std::vector<uint16_t>{0x7777, 0x3050}));
    // The program names page 1, word 1, hence 0x3040 + 1.
    EXPECT_EQ(Lists().instruments, (std::vector<MidiRecord>{{1, 0, Bank(0), 0x3041}}));
}

TEST_F(Placement, LongWavesKeepTheSamplePagesBackToBack) {
    BankContents contents = SmallBank("LONG", 0);
    contents.samples.assign(0x40000 + 0x20, 0x3333);
    // With this flag both sample pages form one block of 0x40020 words on a window boundary,
    // 0x40000 to 0x80020. Without it they may be placed apart, as in the relocation test.
    contents.largeWaveFlag = 1;
    ASSERT_EQ(Place(contents), 0) << error_;
    EXPECT_EQ(Entries(), With(Head(406), {{0x0010, 0x3040}, {kTypeFree, 0x3050}, {0x0011, 0x40000},
                                          {kTypeFree, 0x80020}, {kTypeEnd, 0x400000}}));
    // Reads across the seam: 0x7FFFF is the last word of the first sample page and 0x80000 the
    // first of the second.
    EXPECT_EQ(Words(0x7FFFF, 3), (std::vector<uint16_t>{0x3333, 0x3333, 0x3333}));
}

// The banks take slots 0 to 3 in the order they are loaded, whatever their priority.
TEST_F(Placement, TheHigherPriorityStaysInTheMainListAndTiesKeepTheFirst) {
    BankContents a = SmallBank("A", 10, {{0, 0}, {3, 0}});
    a.drums = {{0, 0, 0, 2}};
    BankContents b = SmallBank("B", 20, {{0, 0}, {1, 0}});
    b.drums = {{0, 0, 0, 2}};
    ASSERT_EQ(Place(a), 0) << error_;
    ASSERT_EQ(Place(b), 1) << error_;
    ASSERT_EQ(Place(SmallBank("C", 20, {{0, 0}})), 2) << error_;
    ASSERT_EQ(Place(SmallBank("D", 5, {{3, 0}})), 3) << error_;
    const MidiMapLists lists = Lists();
    // Each value packs the program above the slot, so 0x101 is program 1 from slot 1.
    std::vector<unsigned> mainSlots, backupSlots;
    for (const MidiRecord& r : lists.instruments)
        mainSlots.push_back(r.key << 8 | SlotOf(r));
    for (const MidiRecord& r : lists.backupInstruments)
        backupSlots.push_back(r.key << 8 | SlotOf(r));
    // Program 0: B over A, C (equal to B) behind; program 3: A over D.
    EXPECT_EQ(mainSlots, (std::vector<unsigned>{0x001, 0x101, 0x300}));
    // A leaves the main list when B arrives, whereas C never enters it. A stands before C here
    // although C has the higher priority.
    EXPECT_EQ(backupSlots, (std::vector<unsigned>{0x000, 0x002, 0x303}));
    ASSERT_EQ(lists.drumsets.size(), 1u);
    EXPECT_EQ(SlotOf(lists.drumsets[0]), 1u);
    ASSERT_EQ(lists.backupDrumsets.size(), 1u);
    EXPECT_EQ(SlotOf(lists.backupDrumsets[0]), 0u);
}

TEST_F(Placement, AFileThatIsNotAConsistentBankIsRefusedAndNothingChanges) {
    ASSERT_EQ(Place(SmallBank("FIRST", 3)), 0) << error_;
    const std::vector<uint16_t> before = Dump();
    const common::Bytes good = MakeBank(SmallBank("GOOD", 3));

    struct Case {
        const char* what;
        std::function<common::Bytes()> file;
        uint16_t answer;
    };
    // Wraps one change to an otherwise good bank into a factory, so that a case is wrong in a
    // single respect. The change is captured by value because the returned function outlives this
    // call.
    const auto contents = [](std::function<void(BankContents&)> change) {
        return [change] {
            BankContents s = SmallBank("BAD", 1);
            change(s);
            return MakeBank(s);
        };
    };
    // PRIO takes the first 18 bytes and the IMAP header the next 8, so a cut at 10 ends inside
    // PRIO and one at 30 inside the first IMAP entry. The sample field at byte 30 starts in word
    // 15, the last of its page, and its second word would lie outside.
    const Case cases[] = {
        {"empty file", [] { return common::Bytes(); }, kBankFileInvalid},
        {"cut in PRIO", [&] { return common::Bytes(good.begin(), good.begin() + 10); }, kBankFileInvalid},
        {"cut in IMAP", [&] { return common::Bytes(good.begin(), good.begin() + 30); }, kBankFileInvalid},
        {"cut in SAMP", [&] { return common::Bytes(good.begin(), good.end() - 2); }, kBankFileInvalid},
        {"a byte too many", [&] { common::Bytes b = good; b.push_back(0); return b; }, kBankFileInvalid},
        // The writer refuses such an assignment: the address of the first IMAP entry
        // (after PRIO and the IMAP header) is patched to word 16 of a 16-word PARA.
        {"program outside PARA", [&] { common::Bytes b = good; b[18 + 8 + 4] = 16; return b; }, kBankFileInvalid},
        {"pointer outside its page", contents([](BankContents& s) {
             // Byte offset 6 is word 3, and it points to word 16 of a page that ends at word 15.
             s.parameters[3] = 16;
             s.relocations = {{6, toolkit::kRelocParameter, 0}};
         }), kBankFileInvalid},
        {"sample field past the page", contents([](BankContents& s) { s.relocations = {{30, toolkit::kRelocSample, 0}}; }),
         kBankFileInvalid},
        {"algorithm-20 field on a missing sample page", contents([](BankContents& s) {
             // Names sample page 1, while 16 sample words make up page 0 alone.
             s.parameters[2] = 1 << 6;
             s.relocations = {{0, toolkit::kRelocSampleAlgo20, 0}};
         }), kBankFileInvalid},
        {"algorithm-20 address outside its sample page", contents([](BankContents& s) {
             // Encodes address 16, one past the last sample word.
             s.parameters[0] = 16 >> 2, s.parameters[1] = 0, s.parameters[2] = 0;
             s.relocations = {{0, toolkit::kRelocSampleAlgo20, 0}};
         }), kBankFileInvalid},
        {"priority above 127", contents([](BankContents& s) { s.priority = 128; }), kBankFileInvalid},
        {"nothing to place", contents([](BankContents& s) { s.withParameters = s.withSamples = false; }), kBankFileInvalid},
        {"a name of zeros", [&] {
             common::Bytes b = good;
             // The name follows the 8-byte PRIO header. Clearing the four letters of GOOD is
             // enough for the refusal.
             std::fill(b.begin() + 8, b.begin() + 12, uint8_t{0});
             return b;
         }, kBankFileInvalid},
    };
    // All cases run against the same card, so a trace left by one refusal would also fail the
    // cases after it.
    for (const Case& c : cases) {
        EXPECT_EQ(Place(c.file()), c.answer) << c.what;
        EXPECT_FALSE(error_.empty()) << c.what;
        EXPECT_TRUE(Dump() == before) << c.what << " changed card memory";
    }
    // The refusals have used up no slot: the good bank gets the one after FIRST.
    EXPECT_EQ(Place(good), 1) << error_;
}

TEST_F(Placement, LoadingStopsWhenTheSlotsRunOut) {
    for (uint16_t slot = 0; slot < kBankSlots; ++slot)
        ASSERT_EQ(Place(SmallBank("BANK" + std::to_string(slot), 1)), slot) << error_;
    const std::vector<uint16_t> before = Dump();
    EXPECT_EQ(Place(SmallBank("NINTH", 1)), kBankNoFreeSlot);
    EXPECT_TRUE(Dump() == before);
}

TEST_F(Placement, LoadingStopsWhenMemoryRunsOut) {
    memory_ = CardMemory(1);  // 0xCFC0 free words
    BankContents big = SmallBank("BIG", 1);
    big.parameters.assign(0x6000, 0);
    big.samples.clear();
    ASSERT_EQ(Place(big), 0) << error_;
    ASSERT_EQ(Place(big), 1) << error_;
    const std::vector<uint16_t> before = Dump();
    // Its parameters would fit, its samples no more: nothing of it stays.
    BankContents last = SmallBank("LAST", 1);
    // The two big banks leave 0xCFC0 - 0xC000 = 0xFC0 words. The 16 parameter words take 0x10 of
    // them, and 0xFB0 are too few for 0x1000 samples.
    last.samples.assign(0x1000, 0);
    EXPECT_EQ(Place(last), kBankNoMemory);
    EXPECT_TRUE(Dump() == before);
}

TEST_F(Placement, LoadingStopsWhenTheMappingTableIsFull) {
    // The extension holds 0x1D6C words: 3766 instrument records.
    BankContents many = SmallBank("MANY", 1, {});
    // Program and variation together differ for each record, so none displaces another. The 3000
    // records take 6000 of the 7532 words.
    for (unsigned i = 0; i < 3000; ++i)
        many.instruments.push_back({static_cast<uint8_t>(i % 128), static_cast<uint8_t>(i / 128), 0, 0});
    ASSERT_EQ(Place(many), 0) << error_;
    const std::vector<uint16_t> before = Dump();
    EXPECT_EQ(Place(many), kBankNoTableRoom);
    EXPECT_TRUE(Dump() == before);

    // At three words a set, 81 drum sets need 243 words and 1532 are still free. What refuses them
    // is a limit on the number of sets, and 80 are accepted below.
    BankContents drums = SmallBank("DRUMS", 1, {});
    for (unsigned i = 0; i < 81; ++i)
        drums.drums.push_back({static_cast<uint8_t>(i), 0, 0, 0});
    EXPECT_EQ(Place(drums), kBankNoTableRoom);
    EXPECT_TRUE(Dump() == before);
    drums.drums.pop_back();
    EXPECT_EQ(Place(drums), 1) << error_;
}

TEST_F(Placement, BrokenCardTablesAreRefused) {
    const std::vector<uint16_t> noTable(1, kTypeStreamWave);
    // A map entry is three words with its type first, so this overwrites the type of entry 3 and
    // leaves its address alone.
    ASSERT_TRUE(memory_.Write(kMapAddress + 3 * 3, 1, noTable.data()));  // entry 3 is no MIDI table now
    const std::vector<uint16_t> before = Dump();
    EXPECT_EQ(Place(SmallBank("X", 1)), kBankCardTablesBad);
    EXPECT_TRUE(Dump() == before);
    // Ten words before the end of memory there is no room for a map. The file is judged first: an
    // empty one is reported as such, and a good one brings the table error to light.
    EXPECT_EQ(PlaceBank(memory_, memory_.Size() - 10, nullptr, 0, "x", error_), kBankFileInvalid);
    const common::Bytes good = MakeBank(SmallBank("X", 1));
    EXPECT_EQ(PlaceBank(memory_, memory_.Size() - 10, good.data(), good.size(), "x", error_), kBankCardTablesBad);
}

TEST(BankFiles, AreReadFromThePathTheRequestNames) {
    const fixture::TempBankFile file("quadrel_bank_files_test.94b", SmallBank("ONDISK", 9));
    ASSERT_TRUE(file.Written());
    CardMemory memory(4);
    std::string error;
    EXPECT_EQ(LoadBankFile(memory, kMapAddress, file.WidePath(), error), 0) << error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    EXPECT_EQ(LoadBankFile(memory, kMapAddress, (folder / "quadrel_no_such_bank.94b").u16string(), error),
              kBankFileUnreadable);
    EXPECT_NE(error.find("quadrel_no_such_bank.94b"), std::string::npos) << error;
    // A folder and an empty path are answered like a missing file, not as an invalid bank.
    EXPECT_EQ(LoadBankFile(memory, kMapAddress, folder.u16string(), error), kBankFileUnreadable);
    EXPECT_EQ(LoadBankFile(memory, kMapAddress, u"", error), kBankFileUnreadable);
}
