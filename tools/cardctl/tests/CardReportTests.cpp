// The inspection tool's reports and number parsing.
#include <gtest/gtest.h>

#include "CardReport.h"
#include "card/CardMemory.h"
#include "cardmodel/DeviceRequests.h"
#include "cardmodel/MemoryMap.h"

using namespace cardctl;

// Checks the text the formatters build from card data and the strings the number parser accepts.
// The map test reads its words from a new 64-page card memory, while the dump, journal and state
// inputs are built by hand. Short outputs are compared whole; longer reports are searched for
// single lines, which leaves line order and the remaining text unchecked.
TEST(CardReport, MapListsEveryBlockWithItsLengthAndTheBankSlots) {
    const card::CardMemory memory(64);
    std::vector<uint16_t> words(cardmodel::kMapWords + cardmodel::kBankTableWords);
    // An assertion rather than an expectation, since everything below formats what this read put
    // into the buffer.
    ASSERT_TRUE(memory.Read(card::kMapAddress, static_cast<uint32_t>(words.size()), words.data()));
    // The first character goes in the low byte: 'G' 0x47 and 'M' 0x4D make the word 0x4D47.
    words[cardmodel::kMapWords + 5] = 'G' | 'M' << 8;  // slot 1's name
    words[cardmodel::kMapWords + 9] = 64;              // and priority
    const std::string report = FormatMap(words);
    const char* lines[] = {
        "memory size 4194304 words (64 pages)\n",
        "    1  0x0002  0x000000  0x001000  Syst. Reserved\n",
        "    2  0x0003  0x001000  0x000100  Mem. Map. Table\n",
        "    3  0x0004  0x001100  0x000194  Midi Map. Table\n",
        "    5  0x0006  0x003000  0x000040  Control Table\n",
        "    6  0x0001  0x003040  0x3FCFC0  Free Block\n",
        "    7  0xFFFF  0x400000            End Of Mem\n",
        "slot 0  -         priority 0\n",
        "slot 1  GM        priority 64\n",
    };
    for (const char* line : lines)
        EXPECT_NE(report.find(line), std::string::npos) << line << "\nin\n" << report;
    EXPECT_EQ(report.find("entry 8"), std::string::npos);
    // Three words are fewer than a full map, so the formatter returns a message instead of
    // indexing past the end.
    EXPECT_EQ(FormatMap({1, 2, 3}), "incomplete map\n");
}

TEST(CardReport, DumpsJournalAndState) {
    // Eight words fill a row and addresses count words, so the ninth word starts a row at 0x10 + 8
    // = 0x18.
    EXPECT_EQ(FormatDump(0x10, {1, 2, 3, 4, 5, 6, 7, 8, 0xABCD}),
              "0x000010: 0001 0002 0003 0004 0005 0006 0007 0008\n0x000018: ABCD\n");
    EXPECT_EQ(FormatDump(0, {}), "");

    const card::JournalEntry entry{3, cardmodel::kRequestPitch, 0, cardmodel::BuildPitch(2, 0x1234), {}};
    // The input bytes show channel 2 first and the pitch low byte first, 0x1234 as 34 12.
    EXPECT_EQ(FormatJournal({entry}), "     3  0x9C40A484 pitch                status 0     in [02 00 34 12]\n");
    const card::JournalEntry write{4, cardmodel::kRequestWriteBlock, 87, {}, std::vector<uint8_t>(10, 0xAA)};
    EXPECT_NE(FormatJournal({write}).find("write block          status 87"), std::string::npos);
    // Ten bytes exceed the eight that are printed, so the count stays exact and dots mark the cut.
    EXPECT_NE(FormatJournal({write}).find("data 10 bytes [AA AA AA AA AA AA AA AA ...]"), std::string::npos);

    card::CardSnapshot snapshot;
    snapshot.pages = 2;
    snapshot.mapAddress = 0x1000;
    snapshot.channels[3].pitch = 0x5555;
    // The index is set in hexadecimal but reported in decimal, 0x30 as control 48.
    snapshot.controls[0x30] = {{0x42}, true, 9};
    const std::string state = FormatState(snapshot);
    EXPECT_NE(state.find("pages 2, map at 0x001000\n"), std::string::npos);
    EXPECT_NE(state.find("      3  0000/0000    0000/0000    5555   0000/0000\n"), std::string::npos);
    EXPECT_NE(state.find("control 48: [42] extra 9\n"), std::string::npos);
}

TEST(CardReport, NumbersAreDecimalOrHex) {
    struct Case { const char* text; bool ok; uint32_t value; };
    const Case cases[] = {
        {"0", true, 0},           {"4096", true, 4096},   {"0x1000", true, 0x1000}, {"0XfFfF", true, 0xFFFF},
        {"0xFFFFFFFF", true, 0xFFFFFFFF}, {"4294967296", false, 0}, {"0x100000000", false, 0}, {"", false, 0},
        {"0x", false, 0},         {"12a", false, 0},      {"-1", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t value = 0;
        EXPECT_EQ(ParseNumber(c.text, value), c.ok) << c.text;
        // The output value is compared only after success, so what a failed parse leaves there is
        // not pinned down.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}
