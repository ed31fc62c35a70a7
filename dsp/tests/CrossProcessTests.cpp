// Two other processes changing the card's tables at once with this one: each
// read-modify-write is one step for all of them, so the tables end as they began.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BankFixture.h"
#include "PendrelHarness.h"
#include "ProgramTests.h"
#include "card/CardMemory.h"
#include "cardmodel/MemoryMap.h"

using namespace cardmodel;

namespace {

constexpr DWORD kGuardMilliseconds = 120000;

std::vector<uint16_t> Words(uint32_t address, uint32_t count) {
    std::vector<uint16_t> words(count);
    EXPECT_TRUE(Card().ReadWords(address, count, words.data()));
    return words;
}

std::vector<uint16_t> MapWords() { return Words(card::kMapAddress, kMapWords); }

// The names in the bank table (an unloaded slot keeps its priority) and the MIDI mapping
// table's words up to its length.
std::vector<uint16_t> BankNamesAndMidiMap() {
    std::vector<uint16_t> words;
    const std::vector<uint16_t> banks = Words(card::kMapAddress + kMapWords, kBankTableWords);
    for (size_t slot = 0; slot < kBankSlots; ++slot)
        words.insert(words.end(), banks.begin() + 5 * slot, banks.begin() + 5 * slot + 4);
    const std::vector<uint16_t> table = Words(card::kMidiMapAddress, Words(card::kMidiMapAddress, 1)[0]);
    words.insert(words.end(), table.begin(), table.end());
    return words;
}

TEST(CardTablesAcrossProcesses, AllocationsAndBankLoadsOfThreeProcessesLeaveTheTablesAsTheyWere) {
    Card().Reset();
    const fixture::TempBankFile bank("tables-" + std::to_string(GetCurrentProcessId()) + ".94b",
                                     fixture::SmallBank("SHARED01", 5));
    ASSERT_TRUE(bank.Written());
    const std::vector<uint16_t> map = MapWords(), tables = BankNamesAndMidiMap();
    quadrel_test::CStartedPrograms programs(kGuardMilliseconds);
    const PROCESS_INFORMATION allocating = programs.Start("pendrel_test_worker.exe", "alloc 150");
    const PROCESS_INFORMATION loading = programs.Start("pendrel_test_worker.exe", "load 60 " + bank.Path());
    // This process allocates meanwhile, in blocks of other sizes.
    for (int round = 0; round < 150; ++round) {
        const DWORD block = Api().memAlloc(0x300 + round % 5, 0x30);
        ASSERT_NE(block, 0u) << round;
        ASSERT_EQ(Api().memFree(block), 0) << round;
    }
    EXPECT_EQ(programs.ExitCode(allocating), 0);
    EXPECT_EQ(programs.ExitCode(loading), 0);
    EXPECT_EQ(MapWords(), map);
    EXPECT_EQ(BankNamesAndMidiMap(), tables);
}

} // namespace
