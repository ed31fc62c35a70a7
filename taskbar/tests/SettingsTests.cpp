// The button entries and "General" values read through the registry profile store.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlwapi.h>

#include "Lumora.h"
#include "Settings.h"

using taskbar::CRegistrySettings;
using taskbar::ReadMenuEntries;

namespace {

// Each test reads below its own explicit root, removed afterwards.
class RegistrySettings : public ::testing::Test {
protected:
    // The root carries the running test's name and the process id, for example "...Taskbar
    // settings.EntriesStopAtTheFirstGap-1234", so neither two tests nor two runs at the same time
    // see each other's values.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::string("SOFTWARE\\Quadrel Tests\\Taskbar settings.") + info->name() + "-" +
                std::to_string(GetCurrentProcessId());
    }
    // Deletes the root with its subkeys. GoogleTest also calls this after a failed ASSERT, so a
    // test that stops early still takes its values away.
    void TearDown() override { SHDeleteKeyA(HKEY_LOCAL_MACHINE, root_.c_str()); }

    // Passes the test's own root on every write, which keeps the tests off the program's real
    // settings.
    void Put(const std::string& section, const char* name, const char* text) {
        WriteRegPrivateProfileString(section.c_str(), name, text, root_.c_str());
    }

    std::string root_;
};

} // namespace

TEST_F(RegistrySettings, EntriesStopAtTheFirstGap) {
    Put("Menu Entry 00", "Menu String", "Bank Manager");
    Put("Menu Entry 01", "Menu String", "Effects Console");
    // Number 02 is left out on purpose: the reader counts up from 00 and ends there, so 03 must
    // not appear and the size is 2.
    Put("Menu Entry 03", "Menu String", "Unreachable");
    const auto entries = ReadMenuEntries(CRegistrySettings(root_));
    // An ASSERT, because the lines below index the vector and would read past its end if entries
    // were missing.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].label, "Bank Manager");
    EXPECT_EQ(entries[1].label, "Effects Console");
}

TEST_F(RegistrySettings, ApplicationIdIsANumberAndAbsentMeansNoProbe) {
    Put("Menu Entry 00", "Menu String", "With id");
    // Put writes text only, so the 32-bit number needs the DWORD writer.
    WriteRegPrivateProfileDWORD("Menu Entry 00", "Menu Application ID", 8, root_.c_str());
    Put("Menu Entry 01", "Menu String", "Without id");
    Put("Menu Entry 02", "Menu String", "Id as short text");
    Put("Menu Entry 02", "Menu Application ID", "8");  // two bytes: not a 32-bit number
    const auto entries = ReadMenuEntries(CRegistrySettings(root_));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].applicationId, 8u);
    // Without an id the optional is empty, which a caller can tell apart from an id of 0.
    EXPECT_FALSE(entries[1].applicationId.has_value());
    EXPECT_FALSE(entries[2].applicationId.has_value());
}

TEST_F(RegistrySettings, EntryStringsAndIconIndex) {
    Put("Menu Entry 00", "Menu String", "Console");
    Put("Menu Entry 00", "Menu Command", "Ravelo.exe");
    Put("Menu Entry 00", "Menu CmdLine", "/BOOTUP");
    Put("Menu Entry 00", "Menu Icon Container", "This");
    // Unlike the application id, the icon index is stored as text and comes back as the number
    // 139.
    Put("Menu Entry 00", "Menu Icon Index", "139");
    const auto entries = ReadMenuEntries(CRegistrySettings(root_));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].command, "Ravelo.exe");
    EXPECT_EQ(entries[0].arguments, "/BOOTUP");
    EXPECT_EQ(entries[0].iconContainer, "This");
    EXPECT_EQ(entries[0].iconIndex, 139);
}

TEST_F(RegistrySettings, GeneralValuesWithDefaultsAndBufferBound) {
    // Built before anything is written. The same object gives the default first and the stored
    // text after the Put, so values must be read at each call and not kept from construction.
    const CRegistrySettings settings(root_);
    EXPECT_EQ(settings.General("Program Group", "No Main Program Found Found"), "No Main Program Found Found");
    Put("General", "Program Group", "C:\\Quadrel");
    EXPECT_EQ(settings.General("Program Group", "No Main Program Found Found"), "C:\\Quadrel");
    // A value that does not fit its buffer reads as absent, never as a cut name.
    const std::string longName(300, 'x');
    // 300 characters and their terminator need 301 bytes: too many for the buffer of 256 below,
    // but within 512.
    Put("General", "DSP Dll", longName.c_str());
    EXPECT_EQ(settings.General("DSP Dll", "", 256), "");
    EXPECT_EQ(settings.General("DSP Dll", "", 512), longName);
}
