// Language choice and loading of texts, menus and fonts from this test's resources.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Lumora.h"
#include "lumora_tests_res.h"

namespace {

class Resources : public ::testing::Test {
protected:
    void SetUp() override { SetHInstance(GetModuleHandleA(nullptr)); }
    // The chosen language outlives a single test, so it goes back to English here.
    // FormattedTextUsesTheCurrentLanguage expects English without choosing it first.
    void TearDown() override { InitAppLanguageFrom(0x409); }

    static std::string Text(UINT id) {
        char buffer[2048];
        // The filler holds no NUL, so the returned text is right only if the call terminates it.
        // TRUE is expected for every id passed here, found or not.
        std::memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(LoadStringTableW32(buffer, id), TRUE);
        return buffer;
    }
    static std::string MenuTitle(UINT id) {
        fw::CMenu menu;
        if (!LoadpMenu(&menu, id))
            return "<none>";
        char title[64] = {};
        GetMenuStringA(menu.GetSafeHmenu(), 0, title, sizeof(title), MF_BYPOSITION);
        return title;
    }
};

TEST_F(Resources, UserLanguageSelectsTheTexts) {
    struct Case { LANGID user; LANGID chosen; const char* greeting; };
    const Case cases[] = {
        {0x0407, 0x407, "Hallo"},
        {0x0807, 0x407, "Hallo"},    // Swiss German reads German
        {0x040C, 0x40C, "Bonjour"},
        {0x0416, 0x409, "Hello"},    // Portuguese reads English
        {0x0410, 0x410, "Hello"},    // Italian has no such text: English
    };
    // The chosen language and the language of a text can differ: 0x0410 stays chosen as Italian
    // while its greeting comes from English, so that fallback works text by text. For 0x0416 the
    // chosen language itself becomes 0x409.
    for (const Case& c : cases) {
        EXPECT_EQ(InitAppLanguageFrom(c.user), c.chosen);
        EXPECT_EQ(GetCurrentLangId(), c.chosen);
        EXPECT_EQ(Text(IDS_GREETING), c.greeting) << std::hex << c.user;
    }
}

TEST_F(Resources, InitAppLanguageReturnsTheUserLanguage) {
    const LANGID user = GetUserDefaultLangID();
    // The two functions return different things. For a user language of 0x0807, InitAppLanguage
    // gives back 0x0807, while InitAppLanguageFrom gives the 0x407 chosen from it.
    EXPECT_EQ(InitAppLanguage(), user);
    EXPECT_EQ(GetCurrentLangId(), InitAppLanguageFrom(user));
}

TEST_F(Resources, MissingTextsFallBackToEnglishOrEmpty) {
    InitAppLanguageFrom(0x040C);
    EXPECT_EQ(Text(IDS_ENGLISH_ONLY), "English only");
    EXPECT_EQ(Text(IDS_OTHER_BLOCK), "Other block");
    EXPECT_EQ(Text(IDS_MISSING), "");
    EXPECT_EQ(Text(9999), "");
}

TEST_F(Resources, LongTextIsCutAt2047Characters) {
    // LoadStringTableW32 is told no buffer size, so a caller must offer 2048 bytes as Text does:
    // 2047 characters and the NUL.
    EXPECT_EQ(Text(IDS_LONG), std::string(2047, 'L'));
}

TEST_F(Resources, FormattedTextUsesTheCurrentLanguage) {
    fw::CString text("stale");
    EXPECT_EQ(&LoadStringTableMFC(text, IDS_FORMAT, 3, "Piano"), &text);
    EXPECT_EQ(text.str(), "Slot 3 holds Piano");
    InitAppLanguageFrom(0x080C);
    LoadStringTableMFC(text, IDS_FORMAT, 5, "Orgue");
    EXPECT_EQ(text.str(), "L'emplacement 5 contient Orgue");
    // A missing format empties the text, so the French sentence of the previous call can't remain
    // in it.
    LoadStringTableMFC(text, IDS_MISSING, 1);
    EXPECT_TRUE(text.empty());
}

TEST_F(Resources, MenusInTheCurrentLanguageOrEnglish) {
    InitAppLanguageFrom(0x040C);
    EXPECT_EQ(MenuTitle(IDM_TRANSLATED), "&Banque");
    EXPECT_EQ(MenuTitle(IDM_ENGLISH_ONLY), "&File");
    EXPECT_EQ(MenuTitle(999), "<none>");
    InitAppLanguageFrom(0x0409);
    EXPECT_EQ(MenuTitle(IDM_TRANSLATED), "&Bank");
}

TEST_F(Resources, LoadpMenuDetachesThePreviousMenu) {
    fw::CMenu menu;
    ASSERT_EQ(LoadpMenu(&menu, IDM_ENGLISH_ONLY), TRUE);
    // The handle is kept now because the menu object holds only the new one after the second load.
    // Once detached it is the test's to destroy.
    HMENU first = menu.GetSafeHmenu();
    ASSERT_EQ(LoadpMenu(&menu, IDM_TRANSLATED), TRUE);
    EXPECT_NE(menu.GetSafeHmenu(), first);
    EXPECT_TRUE(IsMenu(first));  // detached, still usable by whoever holds it
    DestroyMenu(first);
}

LOGFONTA Describe(const fw::CFont& font) {
    LOGFONTA description = {};
    GetObjectA(font.GetSafeHandle(), sizeof(description), &description);
    return description;
}

TEST(FindFontTest, DivisorScalesTheFirstFontOfTheFace) {
    fw::CFont whole, half;
    ASSERT_EQ(FindFont(&whole, "Tahoma", 0), TRUE);
    ASSERT_EQ(FindFont(&half, "Tahoma", 2), TRUE);
    const LOGFONTA w = Describe(whole), h = Describe(half);
    EXPECT_STREQ(w.lfFaceName, "Tahoma");
    // A height of 0 would halve to 0 and prove nothing about the divisor.
    ASSERT_NE(w.lfHeight, 0);
    // The cast drops the fraction toward zero: a height of -13 gives -6, not -7.
    EXPECT_EQ(h.lfHeight, static_cast<LONG>(w.lfHeight / 2.0));
    EXPECT_EQ(h.lfWidth, static_cast<LONG>(w.lfWidth / 2.0));
}

TEST(FindFontTest, AbsentFaceFails) {
    fw::CFont font;
    EXPECT_EQ(FindFont(&font, "No Such Face 1234", 0), FALSE);
    EXPECT_EQ(font.GetSafeHandle(), nullptr);
}

} // namespace
