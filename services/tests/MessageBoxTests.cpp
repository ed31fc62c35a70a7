// The shared message box: captions, icons, button sets and results.
#include <thread>
#include <vector>

#include "DialogTestSupport.h"
#include "lumora_res.h"

using lumora_test::ScriptedTest;
using lumora_test::Shown;
using lumora_test::ShownDialogs;
using lumora_test::Script;

namespace {

// The tests here follow one order: Script sets the clicks before the call, because
// CustomAfxMessageBox returns only after the box was answered, and ShownDialogs is read
// afterwards.
class SharedMessageBox : public ScriptedTest {};

} // namespace

TEST_F(SharedMessageBox, ButtonSetsAndResults) {
    // style, the button clicked, the result, and the texts of Butt1..Butt3 ("" hidden)
    struct Case { UINT style; UINT click; int result; const char* texts[3]; };
    // The result depends on the button set, not on the button's position: button 1 gives 1, 3, 6
    // or 4 for styles 0, 2, 3 and 5. The values are those of IDOK to IDNO. The Yes/No pair is
    // expected for a style of exactly 4; 0x24 is expected to show OK alone.
    const Case cases[] = {
        {0, IDC_MESSAGE_BUTTON1, 1, {"&OK", "", ""}},
        {1, IDC_MESSAGE_BUTTON2, 2, {"&OK", "&Cancel", ""}},
        {1, IDC_MESSAGE_BUTTON1, 1, {"&OK", "&Cancel", ""}},
        {2, IDC_MESSAGE_BUTTON1, 3, {"&Abort", "&Retry", "&Ignore"}},
        {2, IDC_MESSAGE_BUTTON2, 4, {"&Abort", "&Retry", "&Ignore"}},
        {2, IDC_MESSAGE_BUTTON3, 5, {"&Abort", "&Retry", "&Ignore"}},
        {3, IDC_MESSAGE_BUTTON1, 6, {"&Yes", "&No", "&Cancel"}},
        {3, IDC_MESSAGE_BUTTON3, 2, {"&Yes", "&No", "&Cancel"}},
        {4, IDC_MESSAGE_BUTTON2, 7, {"&Yes", "&No", ""}},
        {5, IDC_MESSAGE_BUTTON1, 4, {"&Retry", "&Cancel", ""}},
        {5, IDC_MESSAGE_BUTTON2, 2, {"&Retry", "&Cancel", ""}},
        {0x30, IDC_MESSAGE_BUTTON1, 1, {"&OK", "", ""}},  // OK with the exclamation icon
        {0x24, IDC_MESSAGE_BUTTON1, 1, {"&OK", "", ""}},  // Yes/No with a question icon
    };
    const UINT ids[3] = {IDC_MESSAGE_BUTTON1, IDC_MESSAGE_BUTTON2, IDC_MESSAGE_BUTTON3};
    for (const Case& c : cases) {
        Script({c.click});
        EXPECT_EQ(CustomAfxMessageBox(1, "Text", c.style, 0), c.result) << std::hex << c.style;
        const std::vector<Shown> shown = ShownDialogs();
        // Exactly one box per round also shows that no record of an earlier round is left, and it
        // guards the index 0 used below.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].record.dialog, UINT(IDD_MESSAGE_BOX));
        EXPECT_EQ(shown[0].record.style, c.style);
        EXPECT_FALSE(shown[0].record.refused);
        for (int i = 0; i < 3; ++i) {
            const bool expected = c.texts[i][0] != '\0';
            EXPECT_EQ(shown[0].Visible(ids[i]), expected) << std::hex << c.style << " button " << i;
            // Only a visible button has its text compared; what a hidden one holds is left open.
            if (expected) {
                EXPECT_EQ(shown[0].Text(ids[i]), c.texts[i]) << std::hex << c.style;
            }
        }
    }
}

TEST_F(SharedMessageBox, ClosingWithoutAButtonReturnsCancel) {
    // Styles 0, 2, 4 and 0x30 offer no Cancel button, yet closing must still report IDCANCEL, so
    // callers have to expect a result that no button of their box stands for.
    for (UINT style : {0u, 2u, 4u, 0x30u}) {
        Script({LUMORA_ANSWER_CLOSE});
        EXPECT_EQ(CustomAfxMessageBox(8, "Close me", style, 0), IDCANCEL) << style;
    }
}

TEST_F(SharedMessageBox, HiddenButtonCannotBeClicked) {
    // Style 4 uses only two buttons, so the click on the third is refused and the box ends with
    // the same result as one closed without a button.
    Script({IDC_MESSAGE_BUTTON3});
    EXPECT_EQ(CustomAfxMessageBox(1, "Yes or no?", 4, 0), IDCANCEL);
    const std::vector<Shown> shown = ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].record.refused);
}

TEST_F(SharedMessageBox, CaptionAndIconByApplication) {
    struct Case { UINT id; const char* caption; UINT icon; };
    // Ids match as whole values, not bit by bit: 7 = 1 + 2 + 4 and 18 = 16 + 2 combine known ids
    // but get an empty caption and no icon. 255 has an entry of its own.
    const Case cases[] = {
        {1, "Tessaly", 193}, {2, "Caldery", 194}, {4, "Octavo", 128}, {8, "Ravelo", 136},
        {16, "Mirelle", 129}, {32, "Quadrel Series Software Manager", 142}, {255, "Unknown Application", 128},
        {7, "", 0}, {18, "", 0},
    };
    for (const Case& c : cases) {
        Script({IDC_MESSAGE_BUTTON1});
        // The style stays 0x30 in every round, so a different icon can come only from the id.
        EXPECT_EQ(CustomAfxMessageBox(c.id, "Which program?", 0x30, 0), IDOK);
        const std::vector<Shown> shown = ShownDialogs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_STREQ(shown[0].record.caption, c.caption) << c.id;
        EXPECT_EQ(shown[0].record.icon, c.icon) << c.id;
        EXPECT_EQ(shown[0].Text(IDC_MESSAGE_TEXT), "Which program?");
    }
}

TEST_F(SharedMessageBox, ButtonsInTheCurrentLanguage) {
    struct Case { LANGID user; const char* yes; const char* no; const char* caption; };
    const Case cases[] = {
        {0x0407, "&Ja", "&Nein", "Unbekannte Anwendung"},
        {0x040C, "&Oui", "&Non", "Application inconnue"},
        {0x0413, "&Ja", "&Nee", "Onbekende toepassing"},
    };
    // German and Dutch share "&Ja", so it takes the No button and the caption to tell the two
    // apart.
    for (const Case& c : cases) {
        InitAppLanguageFrom(c.user);
        Script({IDC_MESSAGE_BUTTON1});
        EXPECT_EQ(CustomAfxMessageBox(255, "?", 4, 0), IDYES);
        const std::vector<Shown> shown = ShownDialogs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Text(IDC_MESSAGE_BUTTON1), c.yes) << std::hex << c.user;
        EXPECT_EQ(shown[0].Text(IDC_MESSAGE_BUTTON2), c.no) << std::hex << c.user;
        EXPECT_STREQ(shown[0].record.caption, c.caption) << std::hex << c.user;
    }
}

TEST_F(SharedMessageBox, LongTextIsShownWhole) {
    // The 30 lines add up to 800 characters: ten of 26 and twenty of 27, line breaks included.
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "Line " + std::to_string(i) + " of a long message.\n";
    Script({IDC_MESSAGE_BUTTON1});
    EXPECT_EQ(CustomAfxMessageBox(1, text, 0, 0), IDOK);
    const std::vector<Shown> shown = ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text(IDC_MESSAGE_TEXT), text);
}

TEST_F(SharedMessageBox, ABoxShownFromAWorkerThreadBelongsToTheProgramsWindow) {
    // The program's window is in front; a worker thread of the program shows a box.
    HWND window = CreateWindowExA(0, "Static", "Program window", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The box looks for its owner while the program is in front, so the window is brought forward
    // and made active before the worker starts.
    SetForegroundWindow(window);
    SetActiveWindow(window);
    Script({IDC_MESSAGE_BUTTON1});
    int result = 0;
    // The worker sets this event after storing its result, which lets the main thread wait for it
    // and for window messages at once.
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread worker([&] {
        result = CustomAfxMessageBox(1, "Can't download c:\\bank.94b soundbank...", 0, 0);
        SetEvent(done);
    });
    // The main thread must keep handling messages while it waits. The box is owned by a window of
    // this thread, and Windows sends that window messages as the box opens and closes; a plain
    // join here could leave both threads waiting for each other.
    while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG message;
        // The queue is emptied completely, because the next wait wakes only for input that arrives
        // after this check.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
    }
    // Joining before result is read makes sure the worker has finished with the locals it captured
    // by reference.
    worker.join();
    CloseHandle(done);
    DestroyWindow(window);
    EXPECT_EQ(result, IDOK);
    const std::vector<Shown> shown = ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    // Owned by the program's window, the box shares its input and takes the keyboard
    // whenever the program is in front (the desktop's foreground is shared with the other
    // tests running at the same time, so the focus itself is not asserted here).
    EXPECT_EQ(shown[0].record.owner, window);
}
