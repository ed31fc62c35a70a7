// Application table, conflict explanations, the "Ignore" rule and the message box's
// button sets.
#include <gtest/gtest.h>

#include <map>

#include "core/Applications.h"
#include "core/ButtonSets.h"
#include "lumora_res.h"

namespace {

// The English texts the explanations are built from.
std::string EnglishText(unsigned id) {
    // Stands in for the string resources, so the composing code can be tested without loading
    // them. The map is built once, on the first call.
    static const std::map<unsigned, std::string> texts = {
        {IDS_CANT_LAUNCH, "Application \"%s\" can't be launched. Possible reason(s):"},
        {IDS_NOT_TWICE, "Application can't be launched twice."},
        {IDS_NOT_TOGETHER, "Applications \"%s\" and \"%s\" can't be launched at the same time."},
        {IDS_NOT_IN_MODE, "Application can't be launched in %s."},
        {IDS_APP_TESSALY, "Tessaly"},
        {IDS_APP_CALDERY, "Caldery"},
        {IDS_APP_OCTAVO, "Octavo"},
        {IDS_APP_RAVELO, "Ravelo"},
        {IDS_APP_MIRELLE, "Mirelle"},
        {IDS_APP_NOT_REGISTERED, "Non Registred"},
        {IDS_MODE_MULTIMEDIA, "Multimedia Mode"},
        {IDS_MODE_OCTAVO, "Octavo Mode"},
    };
    const auto found = texts.find(id);
    // An id that is not listed gives an empty text, so an explanation that used one would show a
    // gap and fail the comparison.
    return found == texts.end() ? std::string() : found->second;
}

} // namespace

// Ids must match an entry exactly. Sums such as 3 and 7 find nothing, nor do 18 and 20, the ids of
// the port probes; 0x10001 shows that the id is not cut to 16 bits, which would turn it into
// program 1.
TEST(Applications, TableGivesNameAndIcon) {
    struct Case { uint32_t id; unsigned name; unsigned icon; };
    const Case cases[] = {
        {1, IDS_APP_TESSALY, 193},  {2, IDS_APP_CALDERY, 194}, {4, IDS_APP_OCTAVO, 128},
        {8, IDS_APP_RAVELO, 136},   {16, IDS_APP_MIRELLE, 129}, {32, IDS_APP_MANAGER, 142},
        {255, IDS_APP_UNKNOWN, 128},
    };
    for (const Case& c : cases) {
        const lumora::Application* app = lumora::FindApplication(c.id);
        // Stops the test before a null entry is read in the lines below.
        ASSERT_NE(app, nullptr) << c.id;
        EXPECT_EQ(app->nameText, c.name) << c.id;
        EXPECT_EQ(app->icon, c.icon) << c.id;
    }
    for (uint32_t id : {0u, 3u, 7u, 18u, 20u, 64u, 256u, 0x10001u})
        EXPECT_EQ(lumora::FindApplication(id), nullptr) << id;
}

// The 0x400 bit decides: 0xC00 (0x800 + 0x400) hides the button, while 0x3FF, with all the lower
// bits set, does not. 0xFFFE and 0xFFFF contain that bit as well but are exceptions, so testing
// the bit alone would be wrong.
TEST(Applications, IgnoreIsHiddenOnlyForConfigurationConflicts) {
    struct Case { uint16_t answer; bool ignore; };
    const Case cases[] = {
        {0x401, false}, {0x404, false}, {0x408, false}, {0x400, false}, {0xC00, false},
        {0x800, true},  {0xFFFE, true}, {0xFFFF, true}, {0x001, true},  {0x002, true},
        {0x000, true},  {0x3FF, true},  {0x801, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lumora::IgnoreAllowed(c.answer), c.ignore) << std::hex << c.answer;
}

// The lines are joined by newlines with none at the end, so a program without listed reasons gets
// the heading alone, as 16 does. Id 32 is in the application table, yet the explanation gives it
// the same "Non Registred" name as the unknown id 7.
TEST(Applications, ExplanationLinesById) {
    struct Case { uint32_t id; const char* text; };
    const Case cases[] = {
        {1, "Application \"Tessaly\" can't be launched. Possible reason(s):\n"
            "Applications \"Tessaly\" and \"Caldery\" can't be launched at the same time."},
        {2, "Application \"Caldery\" can't be launched. Possible reason(s):\n"
            "Application can't be launched twice.\n"
            "Applications \"Tessaly\" and \"Caldery\" can't be launched at the same time."},
        {4, "Application \"Octavo\" can't be launched. Possible reason(s):\n"
            "Application can't be launched twice.\n"
            "Application can't be launched in Multimedia Mode."},
        {8, "Application \"Ravelo\" can't be launched. Possible reason(s):\n"
            "Application can't be launched in Octavo Mode."},
        {16, "Application \"Mirelle\" can't be launched. Possible reason(s):"},
        {32, "Application \"Non Registred\" can't be launched. Possible reason(s):"},
        {255, "Application \"Non Registred\" can't be launched. Possible reason(s):"},
        {7, "Application \"Non Registred\" can't be launched. Possible reason(s):"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lumora::ComposeExplanation(c.id, EnglishText), c.text) << c.id;
}

// A missing argument becomes empty text and a surplus one is ignored. Only %s and %% are
// interpreted; other specifiers and a lone % at the end are copied as they stand and use up no
// argument.
TEST(Applications, SubstituteNeverReadsPastItsArguments) {
    struct Case { const char* format; std::initializer_list<std::string> args; const char* out; };
    const Case cases[] = {
        {"%s and %s", {"A", "B"}, "A and B"},
        {"%s and %s", {"A"}, "A and "},
        {"100%% %s", {"sure"}, "100% sure"},
        {"%d %n %x %", {"A"}, "%d %n %x %"},
        {"no argument", {"A"}, "no argument"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lumora::Substitute(c.format, c.args), c.out) << c.format;
}

// The style is compared as a full value, without masking off the icon bits: 0x24 is Yes/No (4)
// plus an icon (0x20), matches no entry and gets the lone OK. The results are the standard Windows
// button ids, from 1 for OK to 7 for No.
TEST(ButtonSets, EachStyleComparedWhole) {
    struct Case { uint32_t style; unsigned texts[3]; int results[3]; };
    const Case cases[] = {
        {0, {IDS_OK, 0, 0}, {1, 0, 0}},
        {1, {IDS_OK, IDS_CANCEL, 0}, {1, 2, 0}},
        {2, {IDS_ABORT, IDS_RETRY, IDS_IGNORE}, {3, 4, 5}},
        {3, {IDS_YES, IDS_NO, IDS_CANCEL}, {6, 7, 2}},
        {4, {IDS_YES, IDS_NO, 0}, {6, 7, 0}},
        {5, {IDS_RETRY, IDS_CANCEL, 0}, {4, 2, 0}},
        {6, {IDS_OK, 0, 0}, {1, 0, 0}},
        {0x30, {IDS_OK, 0, 0}, {1, 0, 0}},   // OK with the exclamation icon
        {0x24, {IDS_OK, 0, 0}, {1, 0, 0}},   // Yes/No with the question icon
        {0xFFFFFFFF, {IDS_OK, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const lumora::ButtonSet set = lumora::ButtonSetForStyle(c.style);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(set.buttons[i].text, c.texts[i]) << std::hex << c.style << " button " << i;
            // A text of 0 marks an unused button, whose result is not part of the contract and is
            // therefore not compared.
            if (c.texts[i]) {
                EXPECT_EQ(set.buttons[i].result, c.results[i]) << std::hex << c.style << " button " << i;
            }
        }
    }
}
