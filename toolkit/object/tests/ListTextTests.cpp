// The map header of the working list: written lower-cased, and recognised whatever
// directories it names so that a bank read back keeps exactly one.
#include <gtest/gtest.h>

#include "format/InstrumentList.h"
#include "object/ListText.h"

namespace toolkit {
namespace {

TEST(WorkingListHeader, NamesTheLowerCasedDirectoryTwice) {
    // The directory is given in mixed case and must come out in lower case on both the $ins and
    // the $pcm line, with its final backslash kept.
    EXPECT_EQ(WorkingListHeader("C:\\Banks\\Mix\\"),
              ";/******** Begin Map.ini ************************\n"
              "$ins c:\\banks\\mix\\\n"
              "$pcm c:\\banks\\mix\\\n"
              ";/******** End Map.ini **************************\n"
              ";/******** Begin Instruments List ***************\n");
}

TEST(WithoutMapHeader, StripsOnlyAWholeHeaderAtTheStart) {
    const std::string body = "Piano\t\t$ins\t0,0\t;User instrument\n";
    const std::string other = ListMapHeader("d:\\old\\", "e:\\waves\\");
    // Only the first line is altered, by losing its row of stars; the rest of the header stays
    // whole. One differing fixed line must be enough for the text to be left as it is.
    const std::string changed = ";/******** Begin Map.ini\n" + other.substr(other.find('\n') + 1) + body;
    struct Case { const char* what; std::string list; std::string expected; };
    // Text that is not a complete header at the very start comes back unchanged. The cut header
    // lacks nothing but its last newline, and even that stops it from being recognised.
    const Case cases[] = {
        {"own header", WorkingListHeader("c:\\b\\") + body, body},
        {"header of another place", other + body, body},
        {"header alone", other, ""},
        {"no header", body, body},
        {"header not at the start", body + other, body + other},
        {"header cut short", other.substr(0, other.size() - 1), other.substr(0, other.size() - 1)},
        {"fixed line changed", changed, changed},
        {"empty list", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(WithoutMapHeader(c.list)), c.expected) << c.what;
}

} // namespace
} // namespace toolkit
