// The inspection tool's report of bank slots, blocks and MIDI mapping records.
#include <gtest/gtest.h>

#include "BankFixture.h"
#include "BankReport.h"
#include "card/BankPlacement.h"
#include "card/CardMemory.h"

namespace {

// Lets FormatBanks read straight from a CardMemory. The callback must size the buffer before Read
// fills it, and Read's result tells FormatBanks whether the range was readable.
bool Report(const card::CardMemory& memory, std::string& text) {
    return cardctl::FormatBanks(card::kMapAddress, [&](uint32_t address, uint32_t count, std::vector<uint16_t>& words) {
        words.resize(count);
        return memory.Read(address, count, words.data());
    }, text);
}

} // namespace

// Both banks define program 0 variation 0, so one must come out as main and the other as backup.
TEST(BankReport, ShowsSlotsTheirBlocksAndTheMainAndBackupRecords) {
    card::CardMemory memory(4);
    std::string error;
    fixture::BankContents gm = fixture::SmallBank("GM", 10, {{0, 0}, {1, 2}});
    gm.drums = {{0, 0, 0, 4}};
    const common::Bytes first = fixture::MakeBank(gm);
    const common::Bytes second = fixture::MakeBank(fixture::SmallBank("PIANO", 50, {{0, 0}}));
    // The result is the slot the bank went to, 0 for the first and 1 for the second.
    ASSERT_EQ(card::PlaceBank(memory, card::kMapAddress, first.data(), first.size(), "gm", error), 0) << error;
    ASSERT_EQ(card::PlaceBank(memory, card::kMapAddress, second.data(), second.size(), "piano", error), 1) << error;

    std::string text;
    ASSERT_TRUE(Report(memory, text));
    // Each string is searched for on its own, so text between them may change freely. PIANO's
    // block starts at 0x003060, right after GM's second block (0x003050 + 0x10). PIANO, with
    // priority 50, is main for program 0 and GM, with 10, is backup. The values are the low 16
    // bits of addresses; the drum set's 0x3044 lies four words into GM's first block.
    const char* lines[] = {
        "slot 0  GM        priority 10\n"
        "  block 0x0010 at 0x003040, 0x000010 words\n"
        "  block 0x0011 at 0x003050, 0x000010 words\n"
        "slot 1  PIANO     priority 50\n"
        "  block 0x0110 at 0x003060, 0x000010 words\n",
        "slot 2  -         priority 0\n",
        "MIDI mapping table at 0x001100: 413 words, extension 0x1D63 words\n"
        "program    0 variation   0  main   slot 1  bank 0x02  value 0x3060\n"
        "program    0 variation   0  backup slot 0  bank 0x00  value 0x3040\n"
        "program    1 variation   2  main   slot 0  bank 0x00  value 0x3040\n"
        "drum set   0 variation   0  main   slot 0  bank 0x00  value 0x3044\n",
    };
    for (const char* line : lines)
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;

    // Zeroing the table's first word makes it inconsistent. That is a finding to print, so the
    // report still succeeds.
    std::vector<uint16_t> broken(1, 0);
    ASSERT_TRUE(memory.Write(card::kMidiMapAddress, 1, broken.data()));
    ASSERT_TRUE(Report(memory, text));
    EXPECT_NE(text.find("MIDI mapping table at 0x001100: inconsistent\n"), std::string::npos) << text;

    // A one-page card ends at 0x10000, so a map at 0xFFF0 has 16 words left and cannot be read
    // whole; this does make FormatBanks fail.
    const card::CardMemory small(1);
    EXPECT_FALSE(cardctl::FormatBanks(0xFFF0, [&](uint32_t address, uint32_t count, std::vector<uint16_t>& words) {
        words.resize(count);
        return small.Read(address, count, words.data());
    }, text));
}
