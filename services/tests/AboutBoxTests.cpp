// The about box: caption, version texts, credit line and how it closes.
#include <vector>

#include "DialogTestSupport.h"
#include "lumora_res.h"

using lumora_test::ScriptedTest;
using lumora_test::Shown;
using lumora_test::ShownDialogs;
using lumora_test::Script;

namespace {

class AboutBox : public ScriptedTest {
protected:
    void TearDown() override {
        // The resource module outlives a single test, so it is put back to the program's own image
        // for the next one.
        SetHInstance(nullptr);
        ScriptedTest::TearDown();
    }
    // Scripts one answer before opening the box, because the call returns only once the dialog has
    // ended. It uses EXPECT checks since ASSERT cannot be used in a function that returns a value;
    // an empty Shown then avoids indexing an empty list.
    Shown ShowAbout(UINT id, UINT flags, UINT answer = LUMORA_ANSWER_CLICK_BOX) {
        Script({answer});
        EXPECT_EQ(DisplayAboutBox(id, flags), TRUE);
        const std::vector<Shown> shown = ShownDialogs();
        EXPECT_EQ(shown.size(), 1u);
        return shown.empty() ? Shown{} : shown[0];
    }
};

} // namespace

TEST_F(AboutBox, UnknownApplicationShowsNothing) {
    // 7 is the sum of ids 1, 2 and 4 but no id itself; 18 stands for a wave port, not an
    // application.
    EXPECT_EQ(DisplayAboutBox(7, 0), FALSE);
    EXPECT_EQ(DisplayAboutBox(18, 1), FALSE);
    EXPECT_EQ(GetShownDialogCount(), 0u);
}

TEST_F(AboutBox, VersionTextsOfTheResourceModule) {
    SetHInstance(GetModuleHandleA("Lumora.dll"));
    // The caption follows the application id while the version texts follow the module set above.
    // Flags 0 leaves the credit text empty.
    const Shown shown = ShowAbout(2, 0);
    EXPECT_EQ(shown.record.dialog, UINT(IDD_ABOUT));
    EXPECT_STREQ(shown.record.caption, "Caldery");
    EXPECT_EQ(shown.Text(IDC_ABOUT_FILE_VERSION), "Quadrel Series shared services, version 1.0.0.0");
    EXPECT_EQ(shown.Text(IDC_ABOUT_PRODUCT_VERSION), "Quadrel Series, version 1.0.0.0");
    EXPECT_EQ(shown.Text(IDC_ABOUT_LEGAL), "Copyright (C) 2026 Torvane Corporation");
    EXPECT_EQ(shown.Text(IDC_ABOUT_VISIT), "Visit our WEB Site");
    EXPECT_EQ(shown.Text(IDC_ABOUT_WEB_ADDRESS), "http://www.quadrel-series.example/");
    EXPECT_EQ(shown.Text(IDC_ABOUT_CREDIT), "");
}

TEST_F(AboutBox, ProgramWithoutVersionRecordShowsEmptyVersions) {
    SetHInstance(GetModuleHandleA(nullptr));  // this test program has no version record
    const Shown shown = ShowAbout(1, 0);
    EXPECT_STREQ(shown.record.caption, "Tessaly");
    // The text's fixed part remains when both the description and the version number are empty.
    EXPECT_EQ(shown.Text(IDC_ABOUT_FILE_VERSION), ", version ");
    EXPECT_EQ(shown.Text(IDC_ABOUT_PRODUCT_VERSION), ", version ");
    EXPECT_EQ(shown.Text(IDC_ABOUT_LEGAL), "");
}

TEST_F(AboutBox, CreditLineOnlyForTheBankManagerWhenAsked) {
    struct Case { UINT id; UINT flags; const char* credit; };
    // Flags 3 shows the credit and flags 2 does not, so bit 0 alone decides. Ids 8 and 255 show
    // none even with that bit set.
    const Case cases[] = {
        {1, 1, "Sound engine and control software by the Quadrel Series team"},
        {1, 3, "Sound engine and control software by the Quadrel Series team"},
        {1, 0, ""},
        {1, 2, ""},
        {8, 1, ""},
        {255, 1, ""},
    };
    for (const Case& c : cases) {
        const Shown shown = ShowAbout(c.id, c.flags);
        EXPECT_EQ(shown.Text(IDC_ABOUT_CREDIT), c.credit) << c.id << "/" << c.flags;
    }
}

TEST_F(AboutBox, AddressAndCreditFromTheSettings) {
    SetString("Web Address", "http://sound.example/quadrel");
    SetString("Credit Line", "Made by the test");
    // Flag bit 0 is needed here, otherwise the credit would stay empty whatever the setting holds.
    const Shown shown = ShowAbout(1, 1);
    EXPECT_EQ(shown.Text(IDC_ABOUT_WEB_ADDRESS), "http://sound.example/quadrel");
    EXPECT_EQ(shown.Text(IDC_ABOUT_CREDIT), "Made by the test");
}

TEST_F(AboutBox, TextsInTheCurrentLanguage) {
    SetHInstance(GetModuleHandleA("Lumora.dll"));
    // 0x0413 splits into primary language 0x13 and sub-language 1, which selects Dutch. The choice
    // must come before the box opens, as its texts are loaded then.
    InitAppLanguageFrom(0x0413);
    const Shown shown = ShowAbout(32, 0);
    EXPECT_STREQ(shown.record.caption, "Quadrel Series Softwarebeheer");
    EXPECT_EQ(shown.Text(IDC_ABOUT_VISIT), "Bezoek onze website");
    // Only the library's format text is translated; the description comes from the version record
    // and stays English.
    EXPECT_EQ(shown.Text(IDC_ABOUT_FILE_VERSION), "Quadrel Series shared services, versie 1.0.0.0");
}

TEST_F(AboutBox, ClicksAndTheCloseCommandEndIt) {
    // A click on the box or on a plain text (which lets the click through) ends it with
    // IDOK; the close command with IDCANCEL.
    struct Case { UINT answer; int result; };
    const Case cases[] = {
        {LUMORA_ANSWER_CLICK_BOX, IDOK}, {IDC_ABOUT_LEGAL, IDOK}, {IDC_ABOUT_VISIT, IDOK},
        {IDC_ABOUT_CREDIT, IDOK}, {LUMORA_ANSWER_CLOSE, IDCANCEL},
    };
    // Flags are 0, so the credit text is empty here, yet a click on it must still be accepted and
    // close the box.
    for (const Case& c : cases) {
        const Shown shown = ShowAbout(1, 0, c.answer);
        EXPECT_EQ(shown.record.answersUsed, 1u) << c.answer;
        EXPECT_FALSE(shown.record.refused) << c.answer;
        EXPECT_EQ(shown.record.result, c.result) << c.answer;
    }
}

TEST_F(AboutBox, ClickOnTheAddressOpensItAndCloses) {
    // The address is a script here, so that opening it leaves a mark to look for.
    char folder[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, folder), 0u);
    // The process id keeps test programs running at the same time from sharing files.
    const std::string base = std::string(folder) + "quadrel-about-" + std::to_string(GetCurrentProcessId());
    const std::string script = base + ".bat";
    const std::string mark = base + ".opened";
    // A mark left by an earlier run with the same process id would make the wait below succeed at
    // once.
    DeleteFileA(mark.c_str());
    HANDLE file = CreateFileA(script.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The quotes keep the redirection working when the temporary folder's path contains spaces.
    const std::string body = "echo opened> \"" + mark + "\"\r\n";
    DWORD written = 0;
    WriteFile(file, body.data(), static_cast<DWORD>(body.size()), &written, nullptr);
    // The file was opened without sharing, so it must be closed before the shell can read and run
    // it.
    CloseHandle(file);
    SetString("Web Address", script.c_str());

    const Shown shown = ShowAbout(1, 0, IDC_ABOUT_WEB_ADDRESS);
    EXPECT_EQ(shown.record.result, IDOK);
    EXPECT_FALSE(shown.record.refused);
    // The shell starts the script on its own; give it a while to leave its mark.
    bool opened = false;
    // Waits at most 200 times 50 ms, about ten seconds, and stops as soon as the mark exists.
    for (int i = 0; i < 200 && !opened; ++i) {
        opened = GetFileAttributesA(mark.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (!opened)
            Sleep(50);
    }
    // EXPECT lets the test continue after a failure, so both files are still deleted.
    EXPECT_TRUE(opened);
    DeleteFileA(mark.c_str());
    DeleteFileA(script.c_str());
}
