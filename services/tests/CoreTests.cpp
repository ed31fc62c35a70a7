// Language selection and registry key-path rules.
#include <gtest/gtest.h>

#include "core/KeyPath.h"
#include "core/LanguageTable.h"

using lumora::BuildKeyPath;
using lumora::SelectInterfaceLanguage;

// A language id holds the primary language in its low 10 bits and the sub-language above them:
// 0x0807 is language 7, sub-language 2, and selects 0x407. Each language accepts a range starting
// at sub-language 1, for Spanish up to 20 (0x500A).
TEST(LanguageTable, ListedSubLanguagesSelectTheirLanguage) {
    struct Case { uint16_t user; uint16_t chosen; };
    const Case cases[] = {
        {0x0407, 0x407}, {0x0807, 0x407}, {0x1407, 0x407},  // German, Swiss German, Liechtenstein
        {0x040A, 0x40A}, {0x0C0A, 0x40A}, {0x500A, 0x40A},  // Spanish, first to last
        {0x040C, 0x40C}, {0x080C, 0x40C}, {0x140C, 0x40C},
        {0x0410, 0x410}, {0x0810, 0x410},
        {0x0413, 0x413}, {0x0813, 0x413},
        {0x0409, 0x409}, {0x0809, 0x409},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectInterfaceLanguage(c.user), c.chosen) << std::hex << c.user;
}

// The ids just past a range pin its upper end: 0x1807 is German sub-language 6, where 5 is the
// last one accepted, and 0x540A is Spanish 21.
TEST(LanguageTable, EverythingElseIsUsEnglish) {
    const uint16_t others[] = {
        0x0416, 0x0816,  // Portuguese
        0x1807,          // German beyond the listed sub-languages
        0x540A,          // Spanish beyond the listed sub-languages
        0x180C,          // French beyond the listed sub-languages
        0x0C10, 0x0C13,
        0x0007,          // neutral German (sub-language 0)
        0x0411, 0x0000, 0xFFFF,
    };
    for (uint16_t user : others)
        EXPECT_EQ(SelectInterfaceLanguage(user), 0x409) << std::hex << user;
}

// A non-empty third argument replaces the settings path as root. Null and empty mean the same for
// both the section and that root, and no trailing backslash is added when the section is absent.
TEST(KeyPath, RootAndSectionAddressing) {
    const std::string settings = "SOFTWARE\\Maker\\Program";
    EXPECT_EQ(BuildKeyPath(settings, "General", nullptr), "SOFTWARE\\Maker\\Program\\General");
    EXPECT_EQ(BuildKeyPath(settings, "General", ""), "SOFTWARE\\Maker\\Program\\General");
    EXPECT_EQ(BuildKeyPath(settings, nullptr, nullptr), settings);
    EXPECT_EQ(BuildKeyPath(settings, "", ""), settings);
    EXPECT_EQ(BuildKeyPath(settings, "Sect", "SOFTWARE\\Other"), "SOFTWARE\\Other\\Sect");
    EXPECT_EQ(BuildKeyPath("", nullptr, "SOFTWARE\\Other"), "SOFTWARE\\Other");
}

// The limit covers the whole path, separator included, and also a root without a section. A path
// that is too long gives an empty optional, not a shortened path.
TEST(KeyPath, LongestPathIsAcceptedOneMoreIsRefused) {
    const std::string root(2040, 'r');
    EXPECT_TRUE(BuildKeyPath(root, "sixsix", nullptr).has_value());    // 2040 + 1 + 6 = 2047
    EXPECT_FALSE(BuildKeyPath(root, "sevense", nullptr).has_value());  // 2048
    EXPECT_FALSE(BuildKeyPath(std::string(2048, 'r'), nullptr, nullptr).has_value());
}
