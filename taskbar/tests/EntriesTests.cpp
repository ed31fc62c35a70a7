// Reading the button entries, their commands, icons and the probe answers that disable them.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "core/MenuEntries.h"

using namespace taskbar;

namespace {

// Settings held in memory, keyed by section and value name.
class MemorySettings : public SettingsSource {
public:
    // Texts and numbers are kept in separate maps, so a value put as text is not found by
    // ReadNumber. A second Put for the same section and name replaces the first.
    void Put(const std::string& section, const std::string& name, std::string text) {
        strings_[{section, name}] = std::move(text);
    }
    void PutNumber(const std::string& section, const std::string& name, uint32_t value) {
        numbers_[{section, name}] = value;
    }
    // A missing value gives nullopt and a stored empty text gives an empty string. The end of the
    // list depends on that difference.
    std::optional<std::string> ReadString(const std::string& section, const char* name) const override {
        const auto found = strings_.find({section, name});
        return found == strings_.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    std::optional<uint32_t> ReadNumber(const std::string& section, const char* name) const override {
        const auto found = numbers_.find({section, name});
        return found == numbers_.end() ? std::nullopt : std::optional<uint32_t>(found->second);
    }

private:
    std::map<std::pair<std::string, std::string>, std::string> strings_;
    std::map<std::pair<std::string, std::string>, uint32_t> numbers_;
};

// Builds an entry directly, without settings. The arguments and the application ID keep the
// defaults of MenuEntry.
MenuEntry Entry(int number, std::string label, std::string command, std::string container = "", int index = 0) {
    MenuEntry entry;
    entry.number = number;
    entry.label = std::move(label);
    entry.command = std::move(command);
    entry.iconContainer = std::move(container);
    entry.iconIndex = index;
    return entry;
}

} // namespace

// Two digits are a minimum and not a limit: 7 is padded to 07, and 100 keeps its three digits.
TEST(MenuEntries, SectionNamesHaveTwoDigitsAtLeast) {
    EXPECT_EQ(EntrySection(0), "Menu Entry 00");
    EXPECT_EQ(EntrySection(7), "Menu Entry 07");
    EXPECT_EQ(EntrySection(42), "Menu Entry 42");
    EXPECT_EQ(EntrySection(100), "Menu Entry 100");
}

TEST(MenuEntries, ListEndsAtTheFirstMissingLabel) {
    MemorySettings settings;
    settings.Put("Menu Entry 00", "Menu String", "First");
    settings.Put("Menu Entry 01", "Menu String", "Second");
    settings.Put("Menu Entry 02", "Menu Command", "orphan.exe");  // a section without a label ends the list
    settings.Put("Menu Entry 03", "Menu String", "Beyond the gap");
    const auto entries = ReadMenuEntries(settings);
    // Reading stops at number 02, so entry 03 is not reached although it has a label.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].label, "First");
    EXPECT_EQ(entries[1].label, "Second");
    EXPECT_EQ(entries[1].number, 1);
}

TEST(MenuEntries, AnEmptyLabelStillCountsAsPresent) {
    MemorySettings settings;
    settings.Put("Menu Entry 00", "Menu String", "");
    settings.Put("Menu Entry 01", "Menu String", "Next");
    // Only a missing label ends the list. An empty one is an entry, and the one after it is still
    // read.
    EXPECT_EQ(ReadMenuEntries(settings).size(), 2u);
}

TEST(MenuEntries, NoEntriesGiveAnEmptyList) {
    EXPECT_TRUE(ReadMenuEntries(MemorySettings()).empty());
}

TEST(MenuEntries, SeparatorsAreNotButtons) {
    EXPECT_EQ(CountButtons({}), 0u);
    // The label alone makes a separator, so even one with the command "Exit" is not counted.
    EXPECT_EQ(CountButtons({Entry(0, "Separator", ""), Entry(1, "Separator", "Exit")}), 0u);
    EXPECT_EQ(CountButtons({Entry(0, "Bank", "Tessaly.exe"), Entry(1, "Separator", ""), Entry(2, "Exit", "Exit")}), 2u);
}

TEST(MenuEntries, ValuesAndDefaults) {
    MemorySettings settings;
    settings.Put("Menu Entry 00", "Menu String", "Bank Manager");
    settings.Put("Menu Entry 00", "Menu Command", "Tessaly.exe");
    settings.Put("Menu Entry 00", "Menu CmdLine", "/EMPTYMEM");
    settings.Put("Menu Entry 00", "Menu Icon Container", "This");
    // The icon index is stored as text, unlike the application ID below, which is a number.
    settings.Put("Menu Entry 00", "Menu Icon Index", "139");
    settings.PutNumber("Menu Entry 00", "Menu Application ID", 1);
    settings.Put("Menu Entry 01", "Menu String", "Bare");
    const auto entries = ReadMenuEntries(settings);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].command, "Tessaly.exe");
    EXPECT_EQ(entries[0].arguments, "/EMPTYMEM");
    EXPECT_EQ(entries[0].iconContainer, "This");
    EXPECT_EQ(entries[0].iconIndex, 139);
    EXPECT_EQ(entries[0].applicationId, 1u);
    EXPECT_EQ(entries[1].command, "");
    EXPECT_EQ(entries[1].arguments, "");
    EXPECT_EQ(entries[1].iconContainer, "");
    EXPECT_EQ(entries[1].iconIndex, 0);
    // Without a value, the ID stays absent and does not become 0, so an entry with no ID can be
    // told from one that has the ID 0.
    EXPECT_FALSE(entries[1].applicationId.has_value());
}

// Leading digits count, so "3rd" gives 3. Text without any gives 0, and so does a number too large
// for the result, which is not cut to the largest value.
TEST(MenuEntries, IconIndexIsDecimalAndZeroWhenUnreadable) {
    const std::pair<const char*, int> cases[] = {
        {"5", 5}, {"12", 12}, {"0", 0}, {"", 0}, {"abc", 0}, {"3rd", 3}, {"99999999999999", 0},
    };
    for (const auto& [text, expected] : cases) {
        MemorySettings settings;
        settings.Put("Menu Entry 00", "Menu String", "x");
        settings.Put("Menu Entry 00", "Menu Icon Index", text);
        EXPECT_EQ(ReadMenuEntries(settings).at(0).iconIndex, expected) << '"' << text << '"';
    }
}

TEST(MenuEntries, ListStopsWhereCommandIdentifiersWouldOverflow) {
    // Every section answers, as a broken registry could: the list must still end.
    class Endless : public SettingsSource {
    public:
        // Answers with the name of the value asked for, so each section has the label "Menu
        // String" and only the reader's own limit can end the list.
        std::optional<std::string> ReadString(const std::string&, const char* name) const override {
            return std::string(name);
        }
        std::optional<uint32_t> ReadNumber(const std::string&, const char*) const override { return std::nullopt; }
    };
    const auto entries = ReadMenuEntries(Endless());
    ASSERT_EQ(entries.size(), static_cast<size_t>(kMaxEntries));
    // A command identifier has 16 bits. Numbers start at 0 and identifiers at 32800, so the last
    // entry is number 32735, because 32800 + 32735 = 65535, and the list holds 32736 entries. One
    // more would wrap round.
    EXPECT_EQ(CommandId(entries.back()), 0xFFFF);
}

TEST(MenuEntries, KindsCommandIdentifiersAndLaunching) {
    struct Case {
        const char* label;
        const char* command;
        int number;
        EntryKind kind;
        uint16_t id;
        bool launches;
    };
    // The label "Separator" wins over the command: the last case is no Exit and keeps 32800 + 1 as
    // its identifier. An empty command still counts as a program but launches nothing.
    const Case cases[] = {
        {"Leave", "Exit", 4, EntryKind::Exit, 32771, false},
        {"More", "Sub Menu", 2, EntryKind::SubMenu, 32772, false},
        {"About...", "About", 3, EntryKind::About, 32775, false},
        {"Bank Manager", "Tessaly.exe", 0, EntryKind::Program, 32800, true},
        {"Console", "Ravelo.exe", 11, EntryKind::Program, 32811, true},
        {"Nothing", "", 5, EntryKind::Program, 32805, false},
        {"Lower case", "exit", 6, EntryKind::Program, 32806, true},  // special commands compare exactly
        {"Separator", "Exit", 1, EntryKind::Separator, 32801, false},
    };
    for (const Case& c : cases) {
        const MenuEntry entry = Entry(c.number, c.label, c.command);
        EXPECT_EQ(entry.Kind(), c.kind) << c.label;
        EXPECT_EQ(CommandId(entry), c.id) << c.label;
        EXPECT_EQ(LaunchesProgram(entry), c.launches) << c.label;
    }
}

// Exit, About and Sub Menu have icons of their own, so "other.dll" and index 4 are ignored in the
// first case. With "This", the index is a resource identifier of the program itself; with no
// container, the icon comes from the command's file.
TEST(MenuEntries, IconChoice) {
    struct Case {
        MenuEntry entry;
        bool ownResource;
        unsigned resource;
        const char* file;
        int index;
    };
    const Case cases[] = {
        {Entry(0, "Exit", "Exit", "other.dll", 4), true, 137, "", 0},
        {Entry(0, "About", "About"), true, 141, "", 0},
        {Entry(0, "More", "Sub Menu"), true, 139, "", 0},
        {Entry(0, "Mine", "Tessaly.exe", "This", 141), true, 141, "", 0},
        {Entry(0, "Own file", "Tessaly.exe", "", 2), false, 0, "Tessaly.exe", 2},
        {Entry(0, "Quoted", "\"C:\\Program Files\\Ravelo.exe\""), false, 0, "C:\\Program Files\\Ravelo.exe", 0},
        {Entry(0, "Container", "Tessaly.exe", "shell32.dll", 7), false, 0, "shell32.dll", 7},
    };
    for (const Case& c : cases) {
        const IconChoice choice = ChooseIcon(c.entry);
        EXPECT_EQ(choice.ownResource, c.ownResource) << c.entry.label;
        // Only the fields that belong to the chosen source are compared: a resource identifier, or
        // a file and its index.
        if (c.ownResource) {
            EXPECT_EQ(choice.resource, c.resource) << c.entry.label;
        } else {
            EXPECT_EQ(choice.file, c.file) << c.entry.label;
            EXPECT_EQ(choice.index, c.index) << c.entry.label;
        }
    }
}

TEST(MenuEntries, CommandFileDropsEnclosingQuotesOnly) {
    EXPECT_EQ(CommandFile("Tessaly.exe"), "Tessaly.exe");
    EXPECT_EQ(CommandFile("\"C:\\A B\\x.exe\""), "C:\\A B\\x.exe");
    // Quotes are dropped only as a pair, so a text with just the opening one stays as it is.
    EXPECT_EQ(CommandFile("\"unterminated"), "\"unterminated");
    // A single quote is both the first and the last character. It must not be taken for a pair,
    // which would need two characters.
    EXPECT_EQ(CommandFile("\""), "\"");
    EXPECT_EQ(CommandFile(""), "");
}

// In this table, an answer disables when bit 0x400 is set, as in 0x401 and 0xFFFD. The exceptions
// are 0xFFFF and 0xFFFE, which contain that bit too and therefore have to be told apart by their
// whole value.
TEST(MenuEntries, OnlyConfigurationConflictsDisable) {
    const std::pair<uint16_t, bool> cases[] = {
        {0x401, true}, {0x404, true}, {0x408, true}, {0x400, true}, {0xFFFD, true},
        {0xFFFF, false}, {0xFFFE, false}, {0x800, false}, {0x001, false}, {0x002, false}, {0x200, false}, {0, false},
    };
    for (const auto& [answer, disables] : cases)
        EXPECT_EQ(IsConfigurationRefusal(answer), disables) << std::hex << answer;
}
