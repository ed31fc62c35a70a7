// The shared text rules.
#include <gtest/gtest.h>

#include "common/Text.h"

TEST(Text, LowerTouchesOnlyAsciiCapitals) {
    EXPECT_EQ(common::Lower("C:\\Banks\\GM-Set.94B"), "c:\\banks\\gm-set.94b");
    EXPECT_EQ(common::Lower(""), "");
    // '@' and '[' border the capitals and '`' and '{' the small letters, so an off-by-one range
    // would change one of them.
    EXPECT_EQ(common::Lower("\xC4\xD6 @[`{"), "\xC4\xD6 @[`{") << "no locale rule, no neighbours of A-Z";
}

TEST(Text, DirectoryOfEndsAtTheLastSeparator) {
    struct Case { const char* path; const char* directory; };
    // The drive colon counts when no slash follows it, and a path that ends in a separator comes
    // back whole.
    const Case cases[] = {
        {"c:\\banks\\Piano.94k", "c:\\banks\\"}, {"/tmp/x/a.94k", "/tmp/x/"}, {"c:a.94k", "c:"},
        {"a.94k", ""}, {"c:\\banks\\", "c:\\banks\\"}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::DirectoryOf(c.path), c.directory) << c.path;
}
