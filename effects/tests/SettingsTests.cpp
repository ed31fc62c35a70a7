// The console's settings rules and its command line.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/Settings.h"

namespace {

using namespace ravelo;

// Checks how settings are read and how the command line is judged, without touching the registry.
// Where a test needs settings, it passes this in-memory reader, keyed "section/name", to the
// function under test. A missing key yields the caller's fallback, so an empty table brings out
// the built-in defaults. The lambda keeps its own copy of the map and may outlive the argument.
SettingReader Table(std::map<std::string, std::string> values) {
    return [values](const char* section, const char* name, const char* fallback) {
        const auto found = values.find(std::string(section) + "/" + name);
        return found == values.end() ? std::string(fallback) : found->second;
    };
}

TEST(Settings, OnlyAnExactYesIsOn) {
    for (const auto& [value, on] : std::map<std::string, bool>{{"Yes", true}, {"yes", false}, {"YES", false},
                                                                {"Yes ", false}, {"No", false}, {"", false}})
        EXPECT_EQ(ReadYes(Table({{"General/Load Boot Preset", value}}), setting::kLoadBootPreset), on) << value;
    EXPECT_FALSE(ReadYes(Table({}), setting::kLoadBootPreset));
    EXPECT_TRUE(ReadYes(Table({}), setting::kAskIfModified));  // on when absent
}

TEST(Settings, DecimalValues) {
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // 7x" gives 7. Text without a number gives 0, and a value too large is held at INT32_MAX.
    for (const auto& [text, value] : std::map<std::string, int32_t>{
             {"12", 12}, {" 7x", 7}, {"-1", -1}, {"abc", 0}, {"", 0}, {"99999999999", INT32_MAX}})
        EXPECT_EQ(DecimalValue(text), value) << text;
    const SettingReader none = Table({});
    EXPECT_EQ(ReadNumber(none, setting::kBootPreset), -1);
    EXPECT_EQ(ReadNumber(none, setting::kWaveDeviceIndex), kIndexFromName);
    EXPECT_EQ(ReadNumber(none, setting::kMasterVolumeId), -1);
    EXPECT_DOUBLE_EQ(FontDivider(none), 3.0);
    EXPECT_EQ(Read(none, setting::kZembraPath), "c:\\Vardo");
    EXPECT_EQ(Read(none, setting::kMixerSubName), "No Wave Device found...");
}

TEST(Settings, PresetsFileLiesInTheDataPath) {
    EXPECT_EQ(PresetsFilePath(Table({{"General/Data Path", "C:\\Quadrel\\Presets"}})),
              "C:\\Quadrel\\Presets\\Zembra.sfx");
    EXPECT_EQ(FactoryPresetsFilePath(Table({{"General/Data Path", "D:"}})), "D:\\Default.sfx");
    // With no data path only the separator and the file name remain.
    EXPECT_EQ(PresetsFilePath(Table({})), "\\Zembra.sfx");
}

TEST(Settings, BootUpSwitchAnywhereCaseSensitive) {
    // The slash must stand directly before BOOTUP: "/NOBOOTUPS" fails, while "Ravelo/BOOTUPS"
    // passes despite the letters around it.
    for (const auto& [line, bootUp] : std::map<std::string, bool>{{"/BOOTUP", true},
                                                                   {"x/BOOTUPx", true},
                                                                   {"Ravelo.exe /NOBOOTUPS", false},
                                                                   {"Ravelo/BOOTUPS", true},
                                                                   {"/bootup", false},
                                                                   {"", false}})
        EXPECT_EQ(IsBootUp(line), bootUp) << line;
}

} // namespace
