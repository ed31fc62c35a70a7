/*
 * Checks the MIDI panel's key layout, scroll range, outgoing messages and play check against fixed
 * expected values. The key tests share one numbering, in which white keys run from index 0 to 74
 * and index 35 is note 60. The patch test changes one object step by step, so its expectations
 * depend on their order.
 */
#include <gtest/gtest.h>

#include "core/MidiPanel.h"

namespace {

using tessaly::SMidiMessage;

TEST(MidiPanel, NoteNamesAndWhiteKeys) {
    EXPECT_EQ(tessaly::NoteName(60), "C3");
    EXPECT_EQ(tessaly::NoteName(0), "C-2");
    EXPECT_EQ(tessaly::NoteName(61), "C#3");
    EXPECT_EQ(tessaly::NoteName(127), "G8");
    int whites = 0;
    for (int note = 0; note < 128; ++note)
        whites += tessaly::IsWhiteNote(note) ? 1 : 0;
    // Ten whole octaves hold 70 white keys, and the last eight notes, 120 to 127, add five.
    EXPECT_EQ(whites, 75);
    EXPECT_EQ(tessaly::WhiteIndexOf(60), 35);
    EXPECT_EQ(tessaly::NoteOfWhite(35), 60);
    EXPECT_EQ(tessaly::NoteOfWhite(74), 127);
    // Index 75 is one past the last white key.
    EXPECT_EQ(tessaly::NoteOfWhite(75), -1);
    EXPECT_EQ(tessaly::WhiteIndexOf(61), -1);
}

TEST(MidiPanel, KeysUnderThePointer) {
    tessaly::SKeyboardView view;
    view.keyWidth = 30;
    view.height = 100;
    view.firstWhite = 35;  // C3 at the left edge
    struct Case {
        int x, y, note;
    };
    // Near the top a black key covers both sides of the boundary at x = 30, so 25 and 35 both give
    // 61. Lower down only white keys are hit: 45 / 30 = 1 gives white key 36, note 62. No black
    // key lies at x = 90, between E and F. A y equal to the height is already outside.
    for (const Case c : {Case{5, 90, 60}, Case{5, 10, 60}, Case{25, 10, 61}, Case{35, 10, 61}, Case{45, 90, 62},
                         Case{85, 10, 64}, Case{95, 10, 65}, Case{-1, 10, -1}, Case{5, 100, -1}})
        EXPECT_EQ(view.NoteAt(c.x, c.y), c.note) << c.x << "," << c.y;
}

TEST(MidiPanel, ScrollLimits) {
    EXPECT_EQ(tessaly::ScrollLimitValue(0), -6);
    EXPECT_EQ(tessaly::ScrollLimitValue(7), 6);
    EXPECT_EQ(tessaly::ScrollLimitValue(11), 13);
    EXPECT_FALSE(tessaly::CanScrollLeft(4));
    EXPECT_TRUE(tessaly::CanScrollLeft(5));
    // With 13 keys of 13 pixels the first white key stops where f reaches 130.
    int first = 25;
    while (tessaly::CanScrollRight(first, 13))
        ++first;
    EXPECT_EQ(tessaly::ScrollLimitValue(first + 13), 130);
    // The 75 white keys less the 13 shown leave 62.
    EXPECT_EQ(tessaly::ScrollMaximum(13), 62);
}

TEST(MidiPanel, SendsThePatchBeforeEachEvent) {
    tessaly::SPanelPatch patch;
    // Before a choice: program change 0, then control change 0 value 0, on channel index 0.
    EXPECT_EQ(tessaly::MessagesToSend(patch, {0x90, 60, 127}),
              (std::vector<SMidiMessage>{{0xC0, 0, 0}, {0xB0, 0, 0}, {0x90, 60, 127}}));
    // From here the control change goes out before the program change, and the channel index is
    // added to each status: 0x90 + 9 = 0x99.
    patch.Choose(9, 25, 3);
    EXPECT_EQ(tessaly::MessagesToSend(patch, {0x90, 60, 127}),
              (std::vector<SMidiMessage>{{0xB9, 0, 3}, {0xC9, 25, 0}, {0x99, 60, 127}}));
    // A clock or active sensing moved past 0xFF by the channel is left out.
    EXPECT_EQ(tessaly::MessagesToSend(patch, {0xF8, 0, 0}), (std::vector<SMidiMessage>{{0xB9, 0, 3}, {0xC9, 25, 0}}));
    patch.sendPatch = false;
    EXPECT_EQ(tessaly::MessagesToSend(patch, {0x80, 60, 127}), (std::vector<SMidiMessage>{{0x89, 60, 127}}));
    // 0xFE + 9 no longer fits in a byte, and with the patch off nothing else is left to send.
    EXPECT_TRUE(tessaly::MessagesToSend(patch, {0xFE, 0, 0}).empty());
    patch.Choose(0, 25, 3);
    patch.sendPatch = false;
    // Channel index 0 adds nothing, so 0xF8 stays in range and is sent.
    EXPECT_EQ(tessaly::MessagesToSend(patch, {0xF8, 0, 0}), (std::vector<SMidiMessage>{{0xF8, 0, 0}}));
}

TEST(MidiPanel, CheckBeforePlaying) {
    const std::vector<std::string> outputs = {"Some Synth", "Ardel 9407, Midi Out"};
    struct Case {
        bool internalOnly;
        const char* output;
        int answer;  // 6 Yes, 7 No, 2 closed, 0 not asked
        int result;
        int choose;
        bool off;
    };
    const Case cases[] = {
        {false, "Some Synth", 0, 0, -1, false},  {true, "Ardel 9407, Midi Out", 0, 0, -1, false},
        {true, "Some Synth", 7, 64, -1, false},  {true, "Some Synth", 2, 64, -1, true},
        {true, "Some Synth", 6, 2, 1, false},
    };
    for (const Case& c : cases) {
        bool asked = false;
        const tessaly::SPlayCheck check = tessaly::CheckPlay(c.internalOnly, c.output, "Ardel 9407", outputs, [&] {
            asked = true;
            return c.answer;
        });
        // An answer of 0 marks the cases where the question must not come up: internal-only is
        // off, or the chosen output already carries the wanted name.
        EXPECT_EQ(asked, c.answer != 0) << c.output << c.answer;
        EXPECT_EQ(check.result, c.result) << c.output << c.answer;
        EXPECT_EQ(check.chooseOutput, c.choose) << c.output << c.answer;
        EXPECT_EQ(check.internalOnlyOff, c.off) << c.output << c.answer;
    }
    // Yes with no matching output in the list gives 34 instead of 2, the result when one is found.
    EXPECT_EQ(tessaly::CheckPlay(true, "Some Synth", "Ardel 9407", {"Some Synth"}, [] { return 6; }).result, 34);
}

TEST(MidiPanel, MidiInTraffic) {
    using tessaly::EMidiInAction;
    struct Case {
        uint8_t status;
        bool clock;
        EMidiInAction action;
    };
    // Note on and note off (0x90, 0x8F) are played, while the clock 0xF8 is sent on only when its
    // flag is set.
    for (const Case c : {Case{0x90, false, EMidiInAction::Play}, Case{0x8F, false, EMidiInAction::Play},
                         Case{0xB0, false, EMidiInAction::Send}, Case{0xF8, false, EMidiInAction::Drop},
                         Case{0xF8, true, EMidiInAction::Send}, Case{0xFE, false, EMidiInAction::Drop},
                         Case{0x00, true, EMidiInAction::Send}, Case{0xE3, false, EMidiInAction::Send}})
        EXPECT_EQ(tessaly::MidiInAction(c.status, c.clock), c.action) << std::hex << int(c.status);
}

} // namespace
