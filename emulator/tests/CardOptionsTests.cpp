// The virtual card program's command line.
#include <gtest/gtest.h>

#include "card/CardOptions.h"

using card::CardOptions;
using card::ParseCardOptions;

TEST(CardOptions, DefaultsAndSwitches) {
    CardOptions options;
    std::string error;
    ASSERT_TRUE(ParseCardOptions({}, options, error));
    EXPECT_EQ(options.pages, 64u);
    EXPECT_EQ(options.pipeName, "\\\\.\\pipe\\zezar_ud");
    EXPECT_TRUE(options.bankFile.empty());
    EXPECT_TRUE(options.sections);

    // Switch names are matched without regard to case, and each takes the argument after it as its
    // value.
    ASSERT_TRUE(ParseCardOptions({"/pages", "2", "/Pipe", "\\\\.\\pipe\\other", "/BANK", "C:\\b.94b", "/sections", "0"},
                                 options, error));
    EXPECT_EQ(options.pages, 2u);
    EXPECT_EQ(options.pipeName, "\\\\.\\pipe\\other");
    EXPECT_EQ(options.bankFile, "C:\\b.94b");
    EXPECT_FALSE(options.sections);
    // A 64 MB card.
    ASSERT_TRUE(ParseCardOptions({"/PAGES", "512"}, options, error));
    // 512 pages of 0x10000 two-byte words are 64 MB, and this is the largest count accepted: 513
    // is refused below.
    EXPECT_EQ(options.pages, 512u);
}

TEST(CardOptions, BadCommandLinesAreRefusedWithAReason) {
    // 4294967297 is 2^32 + 1, which would pass as a valid 1 if it were cut to 32 bits. 12x checks
    // that a number is read to its end, and pages lacks the slash of a switch.
    const std::vector<std::vector<std::string>> cases = {
        {"/PAGES"}, {"/PAGES", "0"}, {"/PAGES", "513"}, {"/PAGES", "12x"}, {"/PAGES", "-1"},
        {"/PAGES", "4294967297"}, {"/PIPE", ""}, {"/SIZE", "2"}, {"pages"},
        {"/SECTIONS"}, {"/SECTIONS", "2"}, {"/SECTIONS", "yes"},
    };
    for (const auto& args : cases) {
        CardOptions options;
        std::string error;
        EXPECT_FALSE(ParseCardOptions(args, options, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}
