/*
 * Drives CStartupBanks without a window and checks its eight slots, their priorities and the texts
 * for a list row. Read builds the slots an object starts from, Names and Priorities copy them out
 * so that a whole set can be compared, and edits that can be refused answer with an EStartupEdit
 * value. The rule behind most cases is that used slots stand before "None" slots, both at the
 * start and after an edit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StartupBanks.h"

namespace {

using tessaly::CStartupBanks;
using tessaly::EStartupEdit;

// Slots from names (absent ones "None"), priorities 10 + slot.
tessaly::SStartupBanks Read(std::vector<std::string> names) {
    tessaly::SStartupBanks banks;
    names.resize(8, "None");
    for (int slot = 0; slot < 8; ++slot) {
        banks.name[slot] = names[static_cast<size_t>(slot)];
        // A different priority for each slot lets a test follow a slot after it has moved: 13
        // marks what began in slot 3.
        banks.priority[slot] = 10 + slot;
    }
    return banks;
}

std::vector<std::string> Names(const CStartupBanks& banks) {
    return std::vector<std::string>(std::begin(banks.Slots().name), std::end(banks.Slots().name));
}

std::vector<int> Priorities(const CStartupBanks& banks) {
    return std::vector<int>(std::begin(banks.Slots().priority), std::end(banks.Slots().priority));
}

const std::vector<std::string> kSevenFiles = {"c:\\b\\1.94b", "c:\\b\\2.94b", "c:\\b\\3.94b", "c:\\b\\4.94b",
                                              "c:\\b\\5.94b", "c:\\b\\6.94b", "c:\\b\\7.94b"};

std::vector<std::string> Reserved(std::vector<std::string> rest) {
    rest.insert(rest.begin(), "Reserved");
    return rest;
}

TEST(StartupBanks, ReadSlotsAreCompactedWithTheirPriorities) {
    const CStartupBanks banks(Read({"None", "c:\\a.94b", "None", "c:\\b.94b"}));
    EXPECT_EQ(Names(banks), (std::vector<std::string>{"c:\\a.94b", "c:\\b.94b", "None", "None", "None", "None",
                                                       "None", "None"}));
    // Compaction swaps a used slot with the first free one: slot 1 with 0 gives 11, 10, 12, 13,
    // then slot 3 with 1 gives 11, 13, 12, 10. The priorities of "None" slots are exchanged, not
    // reset.
    EXPECT_EQ(Priorities(banks), (std::vector<int>{11, 13, 12, 10, 14, 15, 16, 17}));
    EXPECT_EQ(banks.Count(), 2);
    EXPECT_EQ(banks.RowName(1, "Default GM/GS bank", "None"), "c:\\b.94b (1)");
    EXPECT_EQ(banks.RowName(2, "Default GM/GS bank", "None"), "None (2)");
    EXPECT_EQ(banks.RowPriority(0, "Auto"), "11");
    EXPECT_EQ(banks.RowPriority(2, "Auto"), "--");
}

TEST(StartupBanks, AddTakesTheFirstFreeSlotLowerCasedWithAutoUntilEightAreUsed) {
    // "Reserved" and one file take slots 0 and 1, so the new bank lands in slot 2, where 65535
    // replaces the 12 from Read.
    CStartupBanks banks(Read(Reserved({"c:\\b\\1.94b"})));
    EXPECT_EQ(banks.Add("C:\\Banks\\Piano.94B"), EStartupEdit::Done);
    EXPECT_EQ(banks.Slots().name[2], "c:\\banks\\piano.94b");
    EXPECT_EQ(banks.Slots().priority[2], 65535);
    EXPECT_EQ(banks.RowPriority(2, "Auto"), "Auto");
    EXPECT_EQ(banks.RowName(0, "Default GM/GS bank", "None"), "Default GM/GS bank (0)");
    // Slot 0 holds priority 10 from Read, yet "Reserved" shows "--" like a free slot.
    EXPECT_EQ(banks.RowPriority(0, "Auto"), "--");

    CStartupBanks full(Read(Reserved(kSevenFiles)));
    const auto before = Names(full);
    EXPECT_EQ(full.Add("c:\\b\\8.94b"), EStartupEdit::Full);
    EXPECT_EQ(Names(full), before);
}

TEST(StartupBanks, DeleteClearsABankFileButNotTheDefaultBank) {
    CStartupBanks banks(Read(Reserved({"c:\\a.94b", "c:\\b.94b"})));
    EXPECT_EQ(banks.Delete(0), EStartupEdit::DefaultBank);
    EXPECT_EQ(banks.Delete(-1), EStartupEdit::NoSelection);
    // The count includes "Reserved": the default bank and two files, unchanged by the two
    // refusals.
    EXPECT_EQ(banks.Count(), 3);
    EXPECT_EQ(banks.Delete(1), EStartupEdit::Done);
    EXPECT_EQ(Names(banks)[1], "c:\\b.94b");
    EXPECT_EQ(banks.Slots().priority[1], 12);
    // The deleted slot keeps its priority, now among the "None" slots.
    EXPECT_EQ(Names(banks)[2], "None");
    EXPECT_EQ(banks.Slots().priority[2], 11);
}

TEST(StartupBanks, PriorityIsChangedOnlyForBankFiles) {
    CStartupBanks banks(Read(Reserved({"c:\\a.94b"})));
    EXPECT_EQ(banks.SetPriority(1, 99), EStartupEdit::Done);
    EXPECT_EQ(banks.RowPriority(1, "Auto"), "99");
    // No slot, "Reserved" and "None" get the same answer here, while Delete has a value of its own
    // for the default bank.
    for (int slot : {-1, 0, 2})
        EXPECT_EQ(banks.SetPriority(slot, 5), EStartupEdit::NoSelection) << slot;
}

TEST(StartupBanks, DefaultBankOptionMovesTheSlots) {
    CStartupBanks banks(Read(Reserved({"c:\\a.94b", "c:\\b.94b"})));
    EXPECT_FALSE(banks.DefaultBankOff());
    // The files move from slots 1 and 2 to 0 and 1 with their priorities 11 and 12; turning the
    // bank on again moves them back.
    banks.TurnDefaultBankOff();
    EXPECT_TRUE(banks.DefaultBankOff());
    EXPECT_EQ(Names(banks)[0], "c:\\a.94b");
    EXPECT_EQ(banks.Slots().priority[0], 11);
    EXPECT_EQ(banks.Count(), 2);

    EXPECT_EQ(banks.TurnDefaultBankOn(), EStartupEdit::Done);
    EXPECT_EQ(Names(banks), (std::vector<std::string>{"Reserved", "c:\\a.94b", "c:\\b.94b", "None", "None", "None",
                                                       "None", "None"}));
    EXPECT_EQ(banks.Slots().priority[1], 11);
    EXPECT_EQ(banks.Slots().priority[2], 12);

    // Eight banks and no default bank: turning it back on is refused.
    std::vector<std::string> eight = kSevenFiles;
    eight.push_back("c:\\b\\8.94b");
    CStartupBanks full(Read(eight));
    EXPECT_EQ(full.TurnDefaultBankOn(), EStartupEdit::Full);
    EXPECT_EQ(Names(full), eight);
    EXPECT_TRUE(full.DefaultBankOff());
}

TEST(StartupBanks, AddDialogStartsInTheSlotsFolder) {
    struct Case {
        const char* name;
        const char* folder;
        const char* file;
    };
    // A path is split after its last backslash, which stays with the folder. The two placeholders
    // are not paths and fall back to the root of drive c:.
    const Case cases[] = {{"c:\\banks\\piano.94b", "c:\\banks\\", "piano.94b"},
                          {"None", "c:\\", ""},
                          {"Reserved", "c:\\", ""},
                          {"piano.94b", "", "piano.94b"}};
    for (const Case& c : cases) {
        const tessaly::SAddDialogStart start = tessaly::AddDialogStart(c.name);
        EXPECT_EQ(start.folder, c.folder) << c.name;
        EXPECT_EQ(start.fileName, c.file) << c.name;
    }
}

} // namespace
