/*
 * Checks the editor's path, number and priority helpers on literal inputs, without a window or a
 * card. The tests call free functions and compare what comes back, so they share no state and can
 * run in any order.
 */
#include <gtest/gtest.h>

#include "core/BankEditor.h"

namespace {

using tessaly::EEditorOpen;

TEST(BankEditor, OpensByCaseSensitiveKind) {
    struct Case {
        const char* path;
        EEditorOpen kind;
    };
    // The ending alone decides, in lower case: PIANO.94K is refused although piano.94k opens, and
    // the 94k in the last folder does not turn its list into a description.
    for (const Case c : {Case{"c:\\b\\piano.94l", EEditorOpen::Import}, Case{"c:\\b\\piano.94k", EEditorOpen::Open},
                         Case{"c:\\b\\PIANO.94K", EEditorOpen::Refuse}, Case{"c:\\b\\x.wav", EEditorOpen::Refuse},
                         Case{"c:\\94k\\list.94l", EEditorOpen::Import}})
        EXPECT_EQ(tessaly::EditorOpenKind(c.path), c.kind) << c.path;
}

TEST(BankEditor, MidiValuesAndProgramsOfABank) {
    std::vector<uint16_t> distinct;
    ASSERT_TRUE(tessaly::DistinctMidiValues({5, 0, 5, 127, 3}, distinct));
    EXPECT_EQ(distinct, (std::vector<uint16_t>{0, 3, 5, 127}));
    EXPECT_FALSE(tessaly::DistinctMidiValues({0, 128}, distinct));
    // The pairs are program, then bank: bank 1 holds 9, 4 and 0, returned in rising order.
    EXPECT_EQ(tessaly::ProgramsOfBank({{9, 1}, {2, 0}, {4, 1}, {0, 1}}, 1), (std::vector<uint16_t>{0, 4, 9}));
    EXPECT_TRUE(tessaly::ProgramsOfBank({{9, 1}}, 2).empty());
}

TEST(BankEditor, PrioritiesAndPaths) {
    struct Case {
        const char* text;
        int saved;
    };
    for (const Case c : {Case{"200", 127}, Case{"127", 127}, Case{"0", 0}, Case{"", 0}, Case{"12", 12}, Case{"-1", 127}})
        EXPECT_EQ(tessaly::SavedPriority(c.text), c.saved) << c.text;
    // Showing and saving treat 200 differently: it is saved as 127 but shown as 0.
    EXPECT_EQ(tessaly::ShownPriority(200), 0);
    EXPECT_EQ(tessaly::ShownPriority(127), 127);
    EXPECT_EQ(tessaly::WithLastCharacter("c:\\b\\piano.94l", 'k'), "c:\\b\\piano.94k");
    EXPECT_EQ(tessaly::WithLastCharacter("", 'b'), "");
    EXPECT_EQ(tessaly::FolderOfPath("c:\\b\\piano.94k"), "c:\\b\\");
    EXPECT_EQ(tessaly::FolderOfPath("piano.94k"), "");
    EXPECT_EQ(tessaly::NameWithoutExtension("piano.94k"), "piano");
}

} // namespace
