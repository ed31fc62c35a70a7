/*
 * Checks how start-up wishes are read, first from the command line and then from the settings. The
 * settings tests replace the real store with a map keyed by section, a slash and the name: a
 * reader made from the map answers the code under test, and a writer fills such a map so that the
 * same reader can read it back. Matching is exact in case throughout, and the cases show which
 * default applies when a text does not match.
 */
#include <gtest/gtest.h>

#include "core/CommandLine.h"
#include "core/Settings.h"

namespace {

// One command line with the request expected from it; a priority of -1 means that none was taken.
struct CommandLineCase {
    const char* line;
    const char* path;
    int priority;
    bool empty;
    bool bootUp;
};

TEST(CommandLine, SwitchesAndTheirValues) {
    // A value runs up to the next slash, so the blank before /PRIORITY stays in the path and
    // c:\a/b.94b is cut to c:\a. A priority without a bank path is dropped and stays -1. With a
    // path, text that is no number gives 0, 12xyz gives 12, and 99999999999 stops at the largest
    // int. Switches are found as substrings, hence x/BOOTUPy counts while /bootup does not.
    const CommandLineCase cases[] = {
        {"", "", -1, false, false},
        {"/LOADBANK c:\\banks\\gm.94b /PRIORITY 5", "c:\\banks\\gm.94b ", 5, false, false},
        {"/PRIORITY 5 /LOADBANK c:\\gm.94b", "c:\\gm.94b", 5, false, false},
        {"/PRIORITY 5", "", -1, false, false},
        {"/LOADBANK c:\\a/b.94b", "c:\\a", -1, false, false},
        {"/LOADBANK=x.94b", "x.94b", -1, false, false},
        {"/LOADBANK x.94b /PRIORITY abc", "x.94b ", 0, false, false},
        {"/LOADBANK x.94b /PRIORITY -3", "x.94b ", -3, false, false},
        {"/LOADBANK x.94b /PRIORITY 12xyz", "x.94b ", 12, false, false},
        {"/LOADBANK x.94b /PRIORITY", "x.94b ", 0, false, false},
        {"/LOADBANK", "", -1, false, false},
        {"/EMPTYMEM /LOADBANK x.94k", "x.94k", -1, true, false},
        {"/BOOTUP", "", -1, false, true},
        {"/bootup /loadbank x.94b", "", -1, false, false},
        {"x/BOOTUPy", "", -1, false, true},
        {"/LOADBANK x.94b /PRIORITY 99999999999", "x.94b ", 2147483647, false, false},
    };
    for (const auto& c : cases) {
        const tessaly::SStartupRequest request = tessaly::ParseCommandLine(c.line);
        EXPECT_EQ(request.bankPath, c.path) << c.line;
        EXPECT_EQ(request.priority, c.priority) << c.line;
        EXPECT_EQ(request.emptyMemory, c.empty) << c.line;
        EXPECT_EQ(request.bootUp, c.bootUp) << c.line;
    }
}

TEST(CommandLine, ValueStartsOneCharacterAfterTheName) {
    // Exactly one character is skipped after the name, whatever it is: of two blanks the second
    // remains, and the x before 7 is swallowed.
    EXPECT_EQ(tessaly::SwitchValue("/PRIORITY  7", "/PRIORITY"), " 7");
    EXPECT_EQ(tessaly::SwitchValue("/PRIORITYx7", "/PRIORITY"), "7");
    EXPECT_EQ(tessaly::SwitchValue("/PRIORITY", "/PRIORITY"), "");
}

using Values = std::map<std::string, std::string>;

// The reader holds a reference to the map, so the map must outlive it; a temporary passed here
// would be gone by the first read in a later statement.
tessaly::SettingReader ReaderOf(const Values& values) {
    return [&values](const char* section, const char* name, const char* def) {
        auto it = values.find(std::string(section) + "/" + name);
        return it == values.end() ? std::string(def) : it->second;
    };
}

TEST(Settings, ApiProtectionIsOnUnlessExactlyNo) {
    // The third key spells Adress with one d, unlike the enumerator. The key must match what the
    // code asks for, or the flag would stay on by default.
    const Values values = {{"APIs Protection/Bank Load API", "No"},
                           {"APIs Protection/Bank UnLoad API", "no"},
                           {"APIs Protection/MemGetMapAdress API", "No"},
                           {"APIs Protection/MemRead API", ""}};
    tessaly::CApiProtection flags;
    flags.Read(ReaderOf(values));
    EXPECT_FALSE(flags.IsOn(tessaly::EApi::BankLoad));
    EXPECT_TRUE(flags.IsOn(tessaly::EApi::BankUnload));
    EXPECT_FALSE(flags.IsOn(tessaly::EApi::MemGetMapAddress));
    EXPECT_TRUE(flags.IsOn(tessaly::EApi::MemRead));
    EXPECT_TRUE(flags.IsOn(tessaly::EApi::BankPriority));
    // A value outside the enumeration counts as protected.
    EXPECT_TRUE(flags.IsOn(static_cast<tessaly::EApi>(42)));
}

TEST(Settings, StartupBanksAndTheEmptyConfiguration) {
    struct Case {
        Values values;
        bool none;
    };
    // The configuration counts as empty when slot 0 says Reserved and no other slot names a bank;
    // a.94b in slot 7 is enough to undo it.
    const Case cases[] = {
        {{}, false},  // slot 0 reads "None": not "Reserved", start-up proceeds
        {{{"Startup Banks/Name Startup Bank Nb 0", "Reserved"}}, true},
        {{{"Startup Banks/Name Startup Bank Nb 0", "reserved"}}, false},
        {{{"Startup Banks/Name Startup Bank Nb 0", "Reserved"}, {"Startup Banks/Name Startup Bank Nb 7", "a.94b"}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tessaly::NoStartupBankConfigured(tessaly::ReadStartupBanks(ReaderOf(c.values))), c.none);

    const Values values = {{"Startup Banks/Name Startup Bank Nb 3", "c:\\x.94b"},
                           {"Startup Banks/Priority Startup Bank Nb 3", "200"}};
    const tessaly::SStartupBanks banks = tessaly::ReadStartupBanks(ReaderOf(values));
    EXPECT_EQ(banks.name[3], "c:\\x.94b");
    // Reading does not limit the priority to 127, as saving in the editor does.
    EXPECT_EQ(banks.priority[3], 200);
    EXPECT_EQ(banks.name[2], "None");
    EXPECT_EQ(banks.priority[2], 0);
}

TEST(Settings, StartupBanksWrittenReadBackWithAutoAs65535) {
    tessaly::SStartupBanks banks;
    for (int slot = 0; slot < 8; ++slot)
        banks.name[slot] = "None";
    banks.name[0] = "Reserved";
    banks.name[1] = "c:\\a.94b";
    banks.priority[1] = 0xFFFF;
    banks.priority[2] = 12;
    Values stored;
    // The writer builds the same keys that ReaderOf looks up, which makes the round trip below
    // possible.
    tessaly::WriteStartupBanks(
        [&](const char* section, const char* name, const std::string& value) {
            stored[std::string(section) + "/" + name] = value;
        },
        banks);
    // Eight slots with a name and a priority each make 16 entries, so slots set to None are
    // written too.
    EXPECT_EQ(stored.size(), 16u);
    EXPECT_EQ(stored["Startup Banks/Name Startup Bank Nb 1"], "c:\\a.94b");
    EXPECT_EQ(stored["Startup Banks/Priority Startup Bank Nb 1"], "65535");
    EXPECT_EQ(stored["Startup Banks/Name Startup Bank Nb 7"], "None");
    const tessaly::SStartupBanks read = tessaly::ReadStartupBanks(ReaderOf(stored));
    for (int slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(read.name[slot], banks.name[slot]) << slot;
        EXPECT_EQ(read.priority[slot], banks.priority[slot]) << slot;
    }
}

TEST(Settings, DefaultsOfTheTable) {
    const Values none;
    EXPECT_EQ(tessaly::Read(ReaderOf(none), tessaly::setting::kLast94kBank), "bank4m.94b");
    EXPECT_EQ(tessaly::Read(ReaderOf(none), tessaly::setting::kMediaResourcesPath), "Ardel");
    EXPECT_TRUE(tessaly::ReadYes(ReaderOf(none), tessaly::setting::kMouseKeyboardInternalOnly));
    EXPECT_FALSE(tessaly::ReadYes(ReaderOf(none), tessaly::setting::kCloseOnceBanksLoaded));
    // YES in capitals is not taken as a yes.
    const Values yes = {{"Startup Banks/Close Once Banks Loaded", "YES"}};
    EXPECT_FALSE(tessaly::ReadYes(ReaderOf(yes), tessaly::setting::kCloseOnceBanksLoaded));
}

} // namespace
