// The drum keys of a list file, as the bank editor shows them: one entry per key line,
// sets newest first, keys ascending from each set's lowest key.
#include <gtest/gtest.h>

#include "BankFixture.h"

namespace toolkit::testing {
namespace {

using DrumDefinition = BankTest;

TEST_F(DrumDefinition, ListsEveryKeyOfEverySet) {
    // The list mixes what must give keys with what must not: the $ins line, the comment, $pag and
    // the line after $end add none. The set without a name is left out too, while the last set
    // counts although no $end closes it.
    WriteFile(Path("kit.94l"), ToBytes("piano $ins 0,0\n"
                                       "Drm0\t\t$drm\t0,35,37\t;User Drumset\n"
                                       "kick\n"
                                       "; a comment is no key\n"
                                       "snare $exc 2\n"
                                       "$pag\n"
                                       "hat\n"
                                       "$end\n"
                                       "outside\n"
                                       "AVeryLongDrumSetNameIndeed $drm 9,60,60\n"
                                       "bell\n"
                                       "$end\n"
                                       " $drm 4,1,1\n"
                                       "unnamed\n"
                                       "$end\n"
                                       "Drm7 $drm 7\n"
                                       "tom\n"));
    // The list starts with an entry that is not in the file, so the comparison fails if the call
    // appends instead of replacing.
    InstrumentList result{Inst_typ{"stale", 1, 1, 0, 0, 0}};
    ASSERT_EQ(object.FillDrumDefinition(result, Path("kit.94l")), 1);
    std::vector<std::tuple<std::string, int, int>> keys;
    for (const Inst_typ& entry : result)
        keys.emplace_back(entry.name, entry.program, entry.variation);
    // Each entry carries the set's name, its program, and the key in place of the variation. Drm0
    // starts at 35, so kick, snare and hat become 35, 36 and 37. The long name is cut to 18
    // characters, and Drm7, which gives no key range, starts at key 0.
    EXPECT_EQ(keys, (std::vector<std::tuple<std::string, int, int>>{{"Drm7", 7, 0},
                                                                     {"AVeryLongDrumSetNa", 9, 60},
                                                                     {"Drm0", 0, 35},
                                                                     {"Drm0", 0, 36},
                                                                     {"Drm0", 0, 37}}));
}

TEST_F(DrumDefinition, AFileThatCannotBeReadGivesNoKeys) {
    InstrumentList result{Inst_typ{"stale", 1, 1, 0, 0, 0}};
    // The call answers 1 here too, so a caller can tell a missing file only by the emptied list.
    EXPECT_EQ(object.FillDrumDefinition(result, Path("absent.94l")), 1);
    EXPECT_TRUE(result.empty());
    EXPECT_TRUE(host.messages.empty());
}

} // namespace
} // namespace toolkit::testing
