// bankLoad, bankGetCaps, bankUnload and bankSetPriority through the real DLL against the
// virtual card, with banks written by the toolkit's MakeBinary.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <fw/Handles.h>

#include "BankFixture.h"
#include "CardServer.h"
#include "PendrelHarness.h"
#include "card/BankPlacement.h"
#include "cardmodel/BankSlots.h"
#include "cardmodel/DeviceRequests.h"
#include "cardmodel/MemoryMap.h"

using namespace common;
using namespace cardmodel;
using fixture::BankContents;
using fixture::MakeBank;
using fixture::SmallBank;

namespace {

constexpr uint32_t kTable = card::kMidiMapAddress;
// MainSlot's answer when no main record matches. Slots count from 0, so it cannot be mistaken for
// one.
constexpr int kNone = -1;

// Calls go through the library, while Words and the helpers built on it read the shared card's
// memory directly, so a test can hold what the library answers against what the card really
// contains.
class BankSlotsThroughTheDll : public ::testing::Test {
protected:
    void SetUp() override {
        Card().Reset();
        Bind();
    }

    // Runs again after a test reloads the library, because the pointers must come from the module
    // that is loaded now.
    void Bind() {
        const HMODULE module = PendrelModule();
        fw::BindProc(module, getCaps_, "bankGetCaps");
        fw::BindProc(module, unload_, "bankUnload");
        fw::BindProc(module, setPriority_, "bankSetPriority");
        ASSERT_TRUE(getCaps_ && unload_ && setPriority_);
    }

    // The temporary file exists until this returns, so it is there for the whole load. The answer
    // is the slot, 0 to 7, or a larger value on failure.
    static WORD Load(const common::Bytes& file) {
        const CTempFile temp(file);
        return Api().bankLoad(temp.Path().c_str());
    }
    static WORD Load(const BankContents& contents) { return Load(MakeBank(contents)); }

    // The check is an EXPECT because gtest's ASSERT macros return without a value and so cannot be
    // used in a function that returns one.
    static std::vector<uint16_t> Words(uint32_t address, uint32_t count) {
        std::vector<uint16_t> words(count);
        EXPECT_TRUE(Card().ReadWords(address, count, words.data()));
        return words;
    }
    // A page is 0x10000 words, so a card of 64 pages gives 0x400000 words.
    static std::vector<uint16_t> Dump() { return Words(0, Card().Pages() << 16); }
    // The table's first word is its own length in words, so that word is read first and then sets
    // how much to read.
    static std::vector<uint16_t> Table() { return Words(kTable, Words(kTable, 1)[0]); }
    // A table that does not parse fails the test here, so whoever asks for the lists also checks
    // that the library left a well-formed table.
    static MidiMapLists Lists() {
        const std::vector<uint16_t> table = Table();
        MidiMapLists lists;
        EXPECT_TRUE(ParseMidiMap(table.data(), table.size(), kTable, lists));
        return lists;
    }
    // The slot of the main record of (program, variation), and those of its backups.
    static int MainSlot(const MidiMapLists& lists, uint8_t program, uint8_t variation) {
        for (const MidiRecord& r : lists.instruments)
            if (r.key == program && r.variation == variation)
                return static_cast<int>(SlotOf(r));
        return kNone;
    }
    // The slots come in table order, and callers compare the whole vector, so an extra or missing
    // backup fails as well.
    static std::vector<int> BackupSlots(const MidiMapLists& lists, uint8_t program, uint8_t variation) {
        std::vector<int> slots;
        for (const MidiRecord& r : lists.backupInstruments)
            if (r.key == program && r.variation == variation)
                slots.push_back(static_cast<int>(SlotOf(r)));
        return slots;
    }
    static std::vector<card::JournalEntry> Writes() { return RequestsOf(kRequestWriteBlock); }
    // The input starts with the page and the offset as 32-bit fields: page 1 and offset 0xFFF0
    // give 0x1FFF0.
    static uint32_t WriteAddress(const card::JournalEntry& e) {
        return LoadU32(e.input.data()) << 16 | LoadU32(e.input.data() + 4);
    }

    SBankCaps Caps() {
        SBankCaps caps;
        // The filler is neither 0 nor 0xFFFFFFFF, the values that mark unused records, so a field
        // the library leaves unwritten shows up in the checks.
        std::memset(&caps, 0xCC, sizeof(caps));
        EXPECT_EQ(getCaps_(&caps), 0);
        return caps;
    }

    PFN_bankGetCaps getCaps_ = nullptr;
    PFN_bankUnload unload_ = nullptr;
    PFN_bankSetPriority setPriority_ = nullptr;
    CBoxWatcher boxes_;
};

} // namespace

TEST_F(BankSlotsThroughTheDll, ALoadedBankShowsInTheCaps) {
    ASSERT_EQ(Load(SmallBank("PIANO", 33)), 0);
    const SBankCaps caps = Caps();
    EXPECT_EQ(caps.banks, 1u);
    EXPECT_EQ(std::string(caps.bank[0].name, 8), "PIANO   ");
    EXPECT_EQ(caps.bank[0].terminator, 0);
    EXPECT_EQ(caps.bank[0].priority, 33u);
    // Sizes are reported in bytes while the card counts words: 32 words make 64 bytes.
    EXPECT_EQ(caps.bank[0].size, 2u * (16 + 16));
    EXPECT_EQ(caps.bank[0].slot, 0u);
    // The first bank starts at word 0x3040 and takes 0x20 words, so free memory begins at 0x3060.
    EXPECT_EQ(caps.freeMemory, 2u * (0x400000 - 0x3060));
    EXPECT_EQ(caps.soundMemory, caps.freeMemory + 2u * 32);
    EXPECT_EQ(caps.bank[1].name[0], 0);
    EXPECT_EQ(caps.bank[1].slot, 0xFFFFFFFFu);
    EXPECT_TRUE(boxes_.texts.empty());
}

// A record's index is not its slot: with slots 2 and 6 left, they fill records 0 and 1, and the
// slot field tells which is which. The priority equals the slot number here, so a record mixed
// from two banks would show.
TEST_F(BankSlotsThroughTheDll, CapsRecordsArePackedForSlots2And6) {
    for (WORD slot = 0; slot < 7; ++slot)
        ASSERT_EQ(Load(SmallBank("BANK" + std::to_string(slot), static_cast<uint8_t>(slot))), slot);
    for (WORD slot : {0, 1, 3, 4, 5})
        ASSERT_EQ(unload_(slot), 0) << slot;
    const SBankCaps caps = Caps();
    EXPECT_EQ(caps.banks, 2u);
    EXPECT_EQ(std::string(caps.bank[0].name, 8), "BANK2   ");
    EXPECT_EQ(caps.bank[0].slot, 2u);
    EXPECT_EQ(caps.bank[0].priority, 2u);
    EXPECT_EQ(std::string(caps.bank[1].name, 8), "BANK6   ");
    EXPECT_EQ(caps.bank[1].slot, 6u);
    for (size_t j = 2; j < 8; ++j) {
        EXPECT_EQ(caps.bank[j].name[0], 0) << j;
        EXPECT_EQ(caps.bank[j].priority, 0xFFFFFFFFu) << j;
        EXPECT_EQ(caps.bank[j].size, 0xFFFFFFFFu) << j;
        EXPECT_EQ(caps.bank[j].slot, 0xFFFFFFFFu) << j;
    }
}

TEST_F(BankSlotsThroughTheDll, CapsOfAnUnreadableMapAreMinusOne) {
    Card().FailNext(kRequestGetMapAddress, 1, 0);
    SBankCaps caps;
    // Cleared to zero first, so the 0xFFFFFFFF values can only have been written by the failing
    // call.
    std::memset(&caps, 0, sizeof(caps));
    EXPECT_EQ(getCaps_(&caps), 1);
    EXPECT_EQ(caps.soundMemory, 0xFFFFFFFFu);
    EXPECT_EQ(caps.freeMemory, 0xFFFFFFFFu);
    EXPECT_EQ(caps.banks, 0xFFFFFFFFu);
    EXPECT_EQ(caps.bank[0].slot, 0xFFFFFFFFu);
    // The one injected failure is used up by now, so this answer comes from the null pointer.
    EXPECT_EQ(getCaps_(nullptr), 1);
}

TEST_F(BankSlotsThroughTheDll, RefusalsWriteNothing) {
    ASSERT_EQ(Load(SmallBank("ONLY", 1)), 0);
    // From here the journal holds only what the refused calls send.
    Card().ClearJournal();
    EXPECT_EQ(unload_(3), 1);  // an empty slot
    EXPECT_EQ(unload_(8), 1);
    EXPECT_EQ(setPriority_(2, 128), 1);
    EXPECT_EQ(setPriority_(8, 1), 1);
    EXPECT_TRUE(Writes().empty());
    // The table read fails ten times: nothing is written either.
    Card().FailNext(kRequestReadBlock, 10, 0, 1);
    // Slot 0 is loaded, so only the failed read can refuse this. Ten failures are needed because a
    // block transfer is tried ten times, and a ninth failure would still be followed by a
    // successful try.
    EXPECT_EQ(unload_(0), 1);
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Caps().banks, 1u);
}

// Both banks offer program 0, variation 0. Slot 1 wins with 30 against 10 and slot 0 becomes the
// backup, then returns as main once slot 1 is gone.
TEST_F(BankSlotsThroughTheDll, TheHigherPriorityIsMainAndItsUnloadPromotesTheOther) {
    const std::vector<uint16_t> emptyMap = Words(kMap, kMapWords);
    const std::vector<uint16_t> emptyTable = Table();
    ASSERT_EQ(Load(SmallBank("LOW", 10)), 0);
    ASSERT_EQ(Load(SmallBank("HIGH", 30)), 1);
    MidiMapLists lists = Lists();
    EXPECT_EQ(MainSlot(lists, 0, 0), 1);
    EXPECT_EQ(BackupSlots(lists, 0, 0), std::vector<int>{0});

    ASSERT_EQ(unload_(1), 0);
    lists = Lists();
    EXPECT_EQ(MainSlot(lists, 0, 0), 0);
    EXPECT_TRUE(lists.backupInstruments.empty());
    EXPECT_EQ(lists.instruments[0].value, 0x3040);  // the low bank's block, moved up unchanged
    // The bank table follows the memory map with five words a slot, the priority last: slot 1's is
    // at 5 * 1 + 4 = word 9.
    EXPECT_EQ(Words(kMap + kMapWords + 5 * 1 + 4, 1)[0], 30) << "the unloaded slot keeps its priority";

    // With the last bank gone the map and the table are as they started.
    ASSERT_EQ(unload_(0), 0);
    EXPECT_EQ(Words(kMap, kMapWords), emptyMap);
    EXPECT_EQ(Table(), emptyTable);
    EXPECT_EQ(Caps().banks, 0u);
}

// A backup takes over only with a strictly higher priority. Raising slot 1 from 0 to 20 merely
// ties with slot 0, so the table stays the same word for word and only the stored priority
// changes.
TEST_F(BankSlotsThroughTheDll, EqualPrioritiesSwapNothing) {
    ASSERT_EQ(Load(SmallBank("FIRST", 20, {{0, 0}, {1, 0}})), 0);
    ASSERT_EQ(Load(SmallBank("SECOND", 0, {{0, 0}, {1, 0}})), 1);
    const std::vector<uint16_t> table = Table();
    ASSERT_EQ(setPriority_(1, 20), 0);
    EXPECT_EQ(Table(), table);
    EXPECT_EQ(MainSlot(Lists(), 0, 0), 0);
    EXPECT_EQ(MainSlot(Lists(), 1, 0), 0);
    EXPECT_EQ(Words(kMap + kMapWords + 5 * 1 + 4, 1)[0], 20);
}

// Bank A stays at 10 while B goes from 5 to 11 and then to 9. At 11 B takes over the three shared
// programs and the drum set, and program 7, which A lacks, was B's from the start.
TEST_F(BankSlotsThroughTheDll, RaisingAndLoweringAPrioritySwapsEverySharedProgramBackAndForth) {
    BankContents a = SmallBank("A", 10, {{0, 0}, {0, 1}, {5, 0}});
    a.drums = {{0, 0, 0, 2}};
    BankContents b = SmallBank("B", 5, {{0, 0}, {0, 1}, {5, 0}, {7, 0}});
    b.drums = {{0, 0, 0, 2}};
    ASSERT_EQ(Load(a), 0);
    ASSERT_EQ(Load(b), 1);
    // Taken with B at 5. The later priority of 9 is also below A's 10, and priorities are kept in
    // the bank table, so the same words must come back.
    const std::vector<uint16_t> before = Table();
    const std::vector<uint16_t> map = Words(kMap, kMapWords);

    Card().ClearJournal();
    ASSERT_EQ(setPriority_(1, 11), 0);
    MidiMapLists lists = Lists();
    for (const auto& [program, variation] : {std::pair<uint8_t, uint8_t>{0, 0}, {0, 1}, {5, 0}, {7, 0}}) {
        EXPECT_EQ(MainSlot(lists, program, variation), 1) << int(program) << "/" << int(variation);
    }
    EXPECT_EQ(BackupSlots(lists, 0, 1), std::vector<int>{0});
    EXPECT_EQ(SlotOf(lists.drumsets.at(0)), 1u);
    EXPECT_EQ(SlotOf(lists.backupDrumsets.at(0)), 0u);
    // The table and the bank table are written; the memory map is not.
    for (const card::JournalEntry& e : Writes())
        EXPECT_TRUE(WriteAddress(e) == kTable || WriteAddress(e) == kMap + kMapWords) << std::hex << WriteAddress(e);
    EXPECT_EQ(Words(kMap, kMapWords), map);

    ASSERT_EQ(setPriority_(1, 9), 0);
    EXPECT_EQ(Table(), before);
}

// Slots 1 and 5 remain when 0xFFFF is passed. It skips the gaps and answers 0, whereas naming a
// single empty slot answers 1.
TEST_F(BankSlotsThroughTheDll, UnloadingEverySlotTakesTheLoadedOnes) {
    const std::vector<uint16_t> emptyMap = Words(kMap, kMapWords);
    for (WORD slot = 0; slot < 6; ++slot)
        ASSERT_EQ(Load(SmallBank("S" + std::to_string(slot), 1, {{0, 0}, {static_cast<uint8_t>(slot), 1}})), slot);
    for (WORD slot : {0, 2, 3, 4})
        ASSERT_EQ(unload_(slot), 0);
    ASSERT_EQ(unload_(0xFFFF), 0);
    const SBankCaps caps = Caps();
    EXPECT_EQ(caps.banks, 0u);
    EXPECT_EQ(Words(kMap, kMapWords), emptyMap);
    EXPECT_EQ(Table().size(), kEmptyMidiMapWords);
    // With nothing loaded it still succeeds and changes nothing.
    const std::vector<uint16_t> dump = Dump();
    EXPECT_EQ(unload_(0xFFFF), 0);
    // Compared inside EXPECT_TRUE so that a mismatch does not print the whole card memory.
    EXPECT_TRUE(Dump() == dump);
}

TEST_F(BankSlotsThroughTheDll, ACorruptBankIsRefusedAndCardMemoryStaysExactlyAsItWas) {
    // With a bank already loaded, the dumps also cover a live bank and a filled table.
    ASSERT_EQ(Load(SmallBank("GOOD", 4)), 0);
    const common::Bytes good = MakeBank(SmallBank("OTHER", 4));
    BankContents badPointer = SmallBank("BAD", 4);
    badPointer.parameters[1] = 0x40;
    badPointer.relocations = {{2, toolkit::kRelocParameter, 0}};
    struct Case {
        const char* what;
        common::Bytes file;
        WORD answer;
    };
    const Case cases[] = {
        {"truncated", common::Bytes(good.begin(), good.end() - 1), card::kBankFileInvalid},
        {"cut after PRIO", common::Bytes(good.begin(), good.begin() + 18 + 4), card::kBankFileInvalid},
        {"a pointer outside its page", MakeBank(badPointer), card::kBankFileInvalid},
        {"not a bank at all", common::Bytes(64, 0x41), card::kBankFileInvalid},
    };
    const std::vector<uint16_t> before = Dump();
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.file), c.answer) << c.what;
        EXPECT_TRUE(Dump() == before) << c.what;
    }
    EXPECT_EQ(Api().bankLoad("C:\\no\\such\\bank.94b"), card::kBankFileUnreadable);
    EXPECT_TRUE(Dump() == before);
    // The intact file gets slot 1, the next free one, so none of the refused files used up a slot.
    EXPECT_EQ(Load(good), 1);
}

TEST_F(BankSlotsThroughTheDll, AFailedRequestAnswersAboveSeven) {
    Card().FailNext(kRequestBankLoad, 1, 0);
    const CTempFile file(MakeBank(SmallBank("ANY", 1)));
    EXPECT_EQ(Api().bankLoad(file.Path().c_str()), 0xFFFF);
    EXPECT_EQ(Api().bankLoad(std::string(300, 'x').c_str()), 0xFFFF);  // no room for the wide path
    // The same file now loads into slot 0, so neither failure took a slot.
    EXPECT_EQ(Api().bankLoad(file.Path().c_str()), 0);
}

// Eight banks fill slots 0 to 7. Once slot 3 is freed, the next bank goes there.
TEST_F(BankSlotsThroughTheDll, LoadingStopsWhenTheSlotsRunOut) {
    for (WORD slot = 0; slot < 8; ++slot)
        ASSERT_EQ(Load(SmallBank("BANK" + std::to_string(slot), 1)), slot);
    EXPECT_EQ(Load(SmallBank("NINTH", 1)), card::kBankNoFreeSlot);
    ASSERT_EQ(unload_(3), 0);
    EXPECT_EQ(Load(SmallBank("NINTH", 1)), 3);
}

TEST_F(BankSlotsThroughTheDll, LoadingStopsWhenMemoryRunsOut) {
    // A card of one page, served for this test only; the library goes back to the
    // shared card however the test ends.
    card::VirtualCard small(1);
    card::CCardServer server(small);
    // Declared after the server, so it is destroyed first: the library leaves the small card's
    // pipe while its server still exists.
    struct BackToTheSharedCard {
        ~BackToTheSharedCard() { ReloadPendrel(CardPipe()); }
    } restore;
    const std::string pipe = CardPipe() + "-small";
    ASSERT_TRUE(server.Start(pipe));
    ASSERT_TRUE(ReloadPendrel(pipe));
    // Words and its relatives still read the shared card, so this test judges the small one only
    // by the answers of Load and Caps.
    Bind();
    BankContents big = SmallBank("BIG", 1);
    big.parameters.assign(0x4000, 0x1234);
    big.samples.clear();
    std::vector<WORD> answers;
    // The answers are collected without asserting, so the loads after the first refusal are seen
    // too. Five banks are fewer than the eight slots, which leaves memory as the only limit.
    for (int i = 0; i < 5; ++i)
        answers.push_back(Load(big));
    const SBankCaps caps = Caps();
    // 0xCFC0 free words hold three banks of 0x4000.
    EXPECT_EQ(answers, (std::vector<WORD>{0, 1, 2, card::kBankNoMemory, card::kBankNoMemory}));
    EXPECT_EQ(caps.banks, 3u);
    // Three banks take 0xC000 of the 0xCFC0 words, leaving 0xFC0 words, or 0x1F80 bytes.
    EXPECT_EQ(caps.freeMemory, 2u * (0xCFC0 - 3 * 0x4000));
}
