// The MIDI mapping table: its exact layout, reading it back through its list pointers,
// and the tables the parser must refuse.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "MapFixture.h"
#include "cardmodel/MidiMap.h"

using namespace cardmodel;

namespace {

// Sixteen different nonzero values, so a spare word that is moved, zeroed or overwritten shows up
// in a comparison.
const uint16_t kSpare[kMidiMapSpareWords] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Covers both ends of the program range, 0 and 127. Records stand in ascending program order
// because the read-back test compares the lists element by element, in order.
MidiMapLists SampleLists() {
    MidiMapLists lists;
    // Bank(1) | 1 is 3: the slot sits above bit 0, so this record checks that the low bit survives
    // as well.
    lists.instruments = {{0, 0, Bank(1), 0x0100}, {0, 3, Bank(2), 0x0200}, {5, 0, Bank(1) | 1, 0x0300},
                         {127, 9, Bank(7), 0xFFFE}};
    lists.backupInstruments = {{0, 0, Bank(2), 0x0400}, {127, 9, Bank(0), 0x0500}};
    lists.drumsets = {{0, 0, Bank(1), 0x0600}, {8, 0, Bank(2), 0x0700}};
    lists.backupDrumsets = {{0, 0, Bank(2), 0x0800}};
    return lists;
}

// The size passed is the buffer's, not the length in word 0, so a test can hand over more or fewer
// words than the table claims.
bool Parse(const std::vector<uint16_t>& words, MidiMapLists& lists, uint32_t address = kTable) {
    return ParseMidiMap(words.data(), words.size(), address, lists);
}

} // namespace

TEST(MidiMapTable, LayoutWordByWord) {
    MidiMapLists lists;
    lists.instruments = {{1, 2, Bank(3), 0xABCD}};
    lists.backupInstruments = {{1, 2, Bank(4), 0x1234}};
    lists.drumsets = {{9, 0, Bank(3), 0x5555}};
    lists.backupDrumsets = {{9, 0, Bank(4), 0x6666}};
    const std::vector<uint16_t> w = BuildMidiMap(kTable, kSpare, lists);
    // 404 is the empty table: 1 length word, 16 spare words, 128 program pointers, 3 drumset
    // terminators and 2 terminators for each of 128 programs. An instrument record adds 2 words
    // and a drumset record 3, which makes 414 here.
    ASSERT_EQ(w.size(), 404u + 2 * 2 + 2 * 3);
    EXPECT_EQ(w[0], w.size());
    for (size_t i = 0; i < kMidiMapSpareWords; ++i)
        EXPECT_EQ(w[1 + i], kSpare[i]);
    // Drumsets, terminator, backup drumsets, terminator, the extra terminator.
    const std::vector<uint16_t> drums(w.begin() + 145, w.begin() + 154);
    EXPECT_EQ(drums, (std::vector<uint16_t>{9, 0x0600, 0x5555, 0xFFFF, 9, 0x0800, 0x6666, 0xFFFF, 0xFFFF}));
    // Program 0: two terminators; program 1: its record, terminator, its backup, terminator.
    EXPECT_EQ(w[17], kTable + 154);
    EXPECT_EQ(w[154], 0xFFFF);
    EXPECT_EQ(w[155], 0xFFFF);
    EXPECT_EQ(w[18], kTable + 156);
    const std::vector<uint16_t> program1(w.begin() + 156, w.begin() + 162);
    // The first word packs the bank byte over the second field: Bank(3) is 6, so 6 and 2 give
    // 0x0602. The program number is not stored; the pointer that leads here implies it.
    EXPECT_EQ(program1, (std::vector<uint16_t>{0x0602, 0xABCD, 0xFFFF, 0x0802, 0x1234, 0xFFFF}));
    EXPECT_EQ(w[19], kTable + 162);
    EXPECT_EQ(w[144], kTable + w.size() - 2);  // program 127, empty, at the very end
}

TEST(MidiMapTable, ReadsBackWhatWasBuilt) {
    const MidiMapLists lists = SampleLists();
    // At an address whose pointers wrap at 16 bits the lists are still found.
    for (const uint32_t address : {kTable, 0x1FF80u}) {
        // The sample's three drumset records put program 0's list at word 157 (145 + 9 + 3). At
        // 0x1FF80 that is 0x2001D, of which the pointer word holds 0x001D.
        std::vector<uint16_t> words = BuildMidiMap(address, kSpare, lists);
        words.resize(words.size() + 100, 0xEEEE);  // the extension's words follow
        MidiMapLists read;
        ASSERT_TRUE(Parse(words, read, address)) << address;
        EXPECT_EQ(read.instruments, lists.instruments);
        EXPECT_EQ(read.backupInstruments, lists.backupInstruments);
        EXPECT_EQ(read.drumsets, lists.drumsets);
        EXPECT_EQ(read.backupDrumsets, lists.backupDrumsets);
    }
}

TEST(MidiMapTable, TheEmptyTableHasNoRecords) {
    const std::vector<uint16_t> words = BuildMidiMap(kTable, kSpare, MidiMapLists{});
    EXPECT_EQ(words.size(), kEmptyMidiMapWords);
    // Starts filled, so the test also shows that parsing an empty table drops what the lists held
    // before.
    MidiMapLists read = SampleLists();
    ASSERT_TRUE(Parse(words, read));
    EXPECT_TRUE(read.instruments.empty() && read.backupInstruments.empty() && read.drumsets.empty() &&
                read.backupDrumsets.empty());
}

TEST(MidiMapTable, RebuildKeepsTheSpareWordsAndRefusesWhatDoesNotFit) {
    std::vector<uint16_t> table = BuildMidiMap(kTable, kSpare, MidiMapLists{});
    // Eight words of slack make a buffer of 412, room for four more instrument records.
    table.resize(table.size() + 8, 0x7777);
    MidiMapLists lists;
    lists.instruments = {{3, 0, Bank(1), 0x42}, {4, 0, Bank(1), 0x43}};
    ASSERT_TRUE(RebuildMidiMap(kTable, lists, table));
    // Two records of two words grow the table from 404 to 408, using up half of the slack.
    EXPECT_EQ(table[0], 408);
    EXPECT_EQ(std::vector<uint16_t>(table.begin() + 1, table.begin() + 17), std::vector<uint16_t>(kSpare, kSpare + 16));
    EXPECT_EQ(table[408], 0x7777);  // words after the table stay

    lists.instruments.push_back({5, 0, Bank(1), 0x44});
    lists.instruments.push_back({6, 0, Bank(1), 0x45});
    lists.instruments.push_back({7, 0, Bank(1), 0x46});  // 414 words in a buffer of 412
    // Keeps a copy to show that a refused rebuild changes nothing, neither the table nor the words
    // after it.
    const std::vector<uint16_t> before = table;
    EXPECT_FALSE(RebuildMidiMap(kTable, lists, table));
    EXPECT_EQ(table, before);
}

TEST(MidiMapTable, InconsistentTablesAreRefused) {
    MidiMapLists one;
    one.instruments = {{0, 0, Bank(1), 0x10}};
    const std::vector<uint16_t> good = BuildMidiMap(kTable, kSpare, one);  // 406 words
    struct Case {
        const char* what;
        std::function<void(std::vector<uint16_t>&)> spoil;
    };
    // Lists may start at word 145, so kTable + 144 still points at the last program pointer.
    // Dropping the final word removes program 127's backup terminator. With no drumsets, words 145
    // to 147 are the three terminators, and 147 is the extra one. 0x1000 carries bank byte 0x10,
    // which is Bank(8).
    const Case cases[] = {
        {"length below an empty table", [](std::vector<uint16_t>& w) { w[0] = 403; }},
        {"length beyond the words read", [](std::vector<uint16_t>& w) { w[0] = static_cast<uint16_t>(w.size() + 1); }},
        {"fewer words than an empty table", [](std::vector<uint16_t>& w) { w.resize(403); }},
        {"pointer into the header", [](std::vector<uint16_t>& w) { w[17 + 4] = kTable + 144; }},
        {"pointer past the table", [](std::vector<uint16_t>& w) { w[17 + 4] = static_cast<uint16_t>(kTable + w[0]); }},
        {"list running past the table",
         [](std::vector<uint16_t>& w) { w[0] = static_cast<uint16_t>(w[0] - 1); w.pop_back(); }},
        {"no extra drumset terminator", [](std::vector<uint16_t>& w) { w[147] = 0; }},
        {"record of slot 8", [](std::vector<uint16_t>& w) { w[w[17] - kTable] = 0x1000; }},
        // Program 1 shares program 0's list: two records where the length leaves room for one.
        {"more records than the length allows", [](std::vector<uint16_t>& w) { w[18] = w[17]; }},
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps one case's damage out of the next.
        std::vector<uint16_t> words = good;
        c.spoil(words);
        MidiMapLists lists;
        EXPECT_FALSE(Parse(words, lists)) << c.what;
    }
    MidiMapLists lists;
    // The unspoiled table must parse, or the refusals above would prove nothing about the single
    // change made in each case.
    EXPECT_TRUE(Parse(good, lists));
}

TEST(MidiMapTable, DrumsetListsHoldEightyRecords) {
    // Both drumset lists get the same count, so 80 shows that two full lists fit together, and 81
    // puts both one over the limit.
    for (const size_t count : {size_t{80}, size_t{81}}) {
        MidiMapLists lists;
        for (size_t i = 0; i < count; ++i) {
            lists.drumsets.push_back({static_cast<uint8_t>(i), 0, Bank(1), 0});
            lists.backupDrumsets.push_back({static_cast<uint8_t>(i), 0, Bank(2), 0});
        }
        MidiMapLists read;
        EXPECT_EQ(Parse(BuildMidiMap(kTable, kSpare, lists), read), count == 80) << count;
    }
}
