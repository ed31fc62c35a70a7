// The button bar built from per-test settings, with the shared message box answered by
// script and the exclusion service asking the test driver.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlwapi.h>

#include <fw/Handles.h>

#include <optional>
#include <vector>

#include "ButtonBar.h"
#include "Lumora.h"
#include "TestSupport.h"
#include "TextFitCheck.h"
#include "lumora_res.h"
#include "manager_res.h"

using taskbar::CBarButton;
using taskbar::CButtonBar;
using taskbar::CRegistrySettings;
using taskbar_test::ProbeCommand;
using taskbar_test::ReadText;
using taskbar_test::TempFolder;
using taskbar_test::WaitUntil;

namespace {

// Compared as a whole with the text of the message box, so a changed word or line break in the
// English question fails the exit test.
const char kExitQuestion[] =
    "Warning: You are about to exit Quadrel Series Manager.\nDo you wish to continue?\n"
    "Tip: You can relaunch Quadrel Series Manager by double-clicking on the Quadrel Manager icon in the Quadrel "
    "Series program group.";

// Holds one recorded dialog by value. Text searches only the first controlCount entries of the
// record and returns the first control with the given identifier.
struct Shown {
    LUMORA_SHOWN_DIALOG record;
    std::string Text(UINT id) const {
        for (UINT i = 0; i < record.controlCount; ++i)
            if (record.controls[i].id == id)
                return record.controls[i].text;
        // A missing control yields a text that the expectations do not contain, so the comparison
        // fails and prints the reason.
        return "<no control>";
    }
};

// Reads the records in the order of their index. The tests expect a new script to restart this
// list, so it must be fetched before the next call of Script.
std::vector<Shown> ShownDialogs() {
    std::vector<Shown> shown(GetShownDialogCount());
    for (UINT i = 0; i < shown.size(); ++i)
        EXPECT_TRUE(GetShownDialog(i, &shown[i].record));
    return shown;
}

// An empty list still sets a script (every dialog gets the close command); only a null
// list turns scripting off, and an empty vector's data() may be null.
void Script(std::vector<UINT> answers) {
    static const UINT kNone = 0;
    ScriptDialogAnswers(answers.empty() ? &kNone : answers.data(), static_cast<UINT>(answers.size()));
}

// SendMessage returns only after the window has handled the message, so a caller can check the
// outcome on its next line. The point 4, 4 is in client coordinates and lies inside a button 18
// pixels high.
void Click(const CBarButton& button) {
    const HWND window = button.GetSafeHwnd();
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

// Runs what was posted to this thread's windows (the dialog's close command is posted).
void PumpMessages() {
    MSG message;
    // PeekMessage returns false on an empty queue, which ends the loop, where GetMessage would
    // wait. The null window takes messages for all windows of this thread.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

RECT WindowRect(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

// The bar hides by moving to a fixed position and shrinking to nothing, so this checks both the
// corner and the empty size. IsWindowVisible would not be an equal test.
bool Hidden(HWND window) {
    const RECT rect = WindowRect(window);
    return rect.left == taskbar::kHiddenPosition && rect.top == taskbar::kHiddenPosition &&
           rect.right == rect.left && rect.bottom == rect.top;
}

// Every test has its own settings root and product key, the test driver keeping the
// register, and a script that answers any dialog so nothing waits for a person.
class ButtonBar : public ::testing::Test {
protected:
    // Redirects the settings before anything is written or a bar is created. The test's name and
    // the process identifier form the root, so tests that run at the same time in several
    // processes do not share entries.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::string("SOFTWARE\\Quadrel Tests\\Taskbar bar.") + info->name() + "-" +
                std::to_string(GetCurrentProcessId());
        productKey_ = root_ + " product";
        SetHInstance(GetModuleHandleA(nullptr));
        SetRegRootLocation(root_.c_str());
        SetProductKeyForTests(productKey_.c_str());
        // Names the driver under the test's product key, so the answers about application IDs come
        // from the test driver and its log can be compared.
        WriteRegPrivateProfileString(nullptr, "Driver Name", "taskbar_test_driver.dll", productKey_.c_str());
        WriteRegPrivateProfileDWORD(nullptr, "No Protection", 0, productKey_.c_str());
        // Kept loaded so that its log outlives each open and close of the driver.
        driver_ = LoadLibraryA("taskbar_test_driver.dll");
        // A fatal assertion here leaves SetUp at once and skips the test body, but GoogleTest
        // still runs TearDown, which therefore has to cope with a null driver_.
        ASSERT_NE(driver_, nullptr);
        fw::BindProc(driver_, driverLog_, "TestDriverLog");
        const auto clear = fw::ProcAddress<void (*)()>(driver_, "ClearTestDriverLog");
        ASSERT_NE(driverLog_, nullptr);
        ASSERT_NE(clear, nullptr);
        // Empties the log before the test, since it is later compared as one exact string and an
        // older probe would break the match.
        clear();
        Script({});
    }
    // Destroys the bar while the script and the test's settings still apply, then restores the
    // process-wide state and deletes the keys. Some tests close the bar themselves, hence the
    // check that its window still exists.
    void TearDown() override {
        if (bar_.IsWindow())
            bar_.DestroyWindow();
        ScriptDialogAnswers(nullptr, 0);
        SetProductKeyForTests(nullptr);
        SetRegRootLocation("");
        // The language belongs to the process and not to the fixture: without this line, the
        // German test would leave its language to the tests after it.
        InitAppLanguageFrom(0x0409);
        // Deletes the key with its subkeys, so the sections written by Entry go along with the
        // root.
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, root_.c_str());
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, productKey_.c_str());
        if (driver_)
            FreeLibrary(driver_);
    }

    // Writes one numbered section. Apart from the label, a value left at its default is not
    // written, so the bar meets a missing value and not an empty one. Call it before Create and
    // number the entries from 0 without a gap, because reading ends at the first missing label.
    void Entry(int number, const char* label, const std::string& command = "", const char* arguments = "",
               std::optional<DWORD> applicationId = std::nullopt) {
        const std::string section = taskbar::EntrySection(number);
        WriteRegPrivateProfileString(section.c_str(), "Menu String", label, "");
        if (!command.empty())
            WriteRegPrivateProfileString(section.c_str(), "Menu Command", command.c_str(), "");
        if (*arguments)
            WriteRegPrivateProfileString(section.c_str(), "Menu CmdLine", arguments, "");
        if (applicationId)
            WriteRegPrivateProfileDWORD(section.c_str(), "Menu Application ID", *applicationId, "");
    }

    // Returns the first button with this label. When there is none, it records a failure without
    // stopping the test, so a caller that stores the pointer asserts it before use.
    const CBarButton* Button(const char* label) const {
        for (const auto& button : bar_.GetButtons())
            if (button->GetLabel() == label)
                return button.get();
        ADD_FAILURE() << "no button " << label;
        return nullptr;
    }

    std::string root_;
    std::string productKey_;
    HMODULE driver_ = nullptr;
    // Points into the driver's module and is valid only while driver_ keeps that module loaded.
    const char* (*driverLog_)() = nullptr;
    CRegistrySettings settings_;
    // Constructed from settings_, so it must stay declared after it: members are initialised in
    // the order of declaration and destroyed in reverse.
    CButtonBar bar_{settings_};
};

} // namespace

// Entry 3 must appear at the top and entry 0 at the bottom. The separator makes a line of its own
// and is not counted among the buttons.
TEST_F(ButtonBar, ButtonsAndSeparatorsStackWithTheLastEntryOnTop) {
    Entry(0, "Bank Manager", "Tessaly.exe");
    Entry(1, "Separator");
    Entry(2, "About", "About");
    Entry(3, "Exit", "Exit");
    ASSERT_TRUE(bar_.Create());
    EXPECT_TRUE(Hidden(bar_.GetSafeHwnd()));

    ASSERT_EQ(bar_.GetButtons().size(), 3u);
    ASSERT_EQ(bar_.GetSeparators().size(), 1u);
    const CBarButton* exit = Button("Exit");
    const CBarButton* about = Button("About");
    const CBarButton* bank = Button("Bank Manager");
    ASSERT_TRUE(exit && about && bank);
    // Exit and About have fixed command identifiers whatever their entry number. A program gets
    // 32800 plus its number, here 32800 + 0.
    EXPECT_EQ(GetDlgCtrlID(exit->GetSafeHwnd()), 32771);
    EXPECT_EQ(GetDlgCtrlID(about->GetSafeHwnd()), 32775);
    EXPECT_EQ(GetDlgCtrlID(bank->GetSafeHwnd()), 32800);

    const RECT top = WindowRect(exit->GetSafeHwnd());
    const RECT middle = WindowRect(about->GetSafeHwnd());
    const RECT line = WindowRect(bar_.GetSeparators()[0].GetSafeHwnd());
    const RECT bottom = WindowRect(bank->GetSafeHwnd());
    EXPECT_EQ(middle.top - top.top, 18);
    // The separator sits between these two buttons and adds its 5 pixels to the 18 of a button, so
    // the tops are 23 apart.
    EXPECT_EQ(bottom.top - middle.top, 18 + 5);
    // The line may lie anywhere in the gap but must not overlap the button above or below it.
    EXPECT_GE(line.top, middle.bottom);
    EXPECT_LE(line.bottom, bottom.top);
    // The labels differ in length, yet the buttons share one width.
    EXPECT_EQ(bottom.right - bottom.left, top.right - top.left);

    char caption[64] = "";
    GetWindowTextA(bar_.GetSafeHwnd(), caption, sizeof(caption));
    EXPECT_STREQ(caption, "Quadrel Series Manager");
    const LONG_PTR exStyle = GetWindowLongPtrA(bar_.GetSafeHwnd(), GWL_EXSTYLE);
    // A tool window gets no button on the taskbar and does not appear in the Alt+Tab list.
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    for (const auto& button : bar_.GetButtons())
        EXPECT_EQ(button->GetState(), CBarButton::kNormal) << button->GetLabel();
    EXPECT_EQ(GetShownDialogCount(), 0u);
}

// The last argument of Entry is the application ID that selects the driver's answer. Only ID 4,
// answered 0x401, may disable its button.
TEST_F(ButtonBar, ConfigurationConflictGreysTheButtonAndItCannotBeClicked) {
    TempFolder folder;
    const std::string refusedOutput = folder.File("refused.txt");
    const std::string freeOutput = folder.File("free.txt");
    Entry(0, "Conflict", ProbeCommand(refusedOutput), "conflict", 4);   // answered 0x401
    Entry(1, "Ignorable", ProbeCommand(freeOutput), "ignorable", 5);    // 0x800
    Entry(2, "Other running", ProbeCommand(freeOutput), "other", 6);    // 0x001
    Entry(3, "Free", ProbeCommand(freeOutput), "free", 8);              // 0xFFFF
    ASSERT_TRUE(bar_.Create());
    // Built from the last entry; only the registered probe is taken back.
    EXPECT_STREQ(driverLog_(), "R8 U8 R6 R5 R4 ");

    const CBarButton* conflict = Button("Conflict");
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->GetState(), CBarButton::kDisabled);
    EXPECT_FALSE(IsWindowEnabled(conflict->GetSafeHwnd()));
    // The answers 0x800, 0x001 and 0xFFFF stand for different outcomes, but none of them greys a
    // button.
    for (const char* label : {"Ignorable", "Other running", "Free"}) {
        const CBarButton* button = Button(label);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->GetState(), CBarButton::kNormal) << label;
        EXPECT_TRUE(IsWindowEnabled(button->GetSafeHwnd())) << label;
    }

    // The bar starts out hidden. It has to be shown first, or its hiding after a click could not
    // serve as the sign that a command was sent.
    bar_.ShowAtCursor();
    ASSERT_FALSE(Hidden(bar_.GetSafeHwnd()));
    // Windows keeps real mouse input from a disabled window, but SendMessage still delivers to it,
    // so the button itself has to ignore these messages.
    Click(*conflict);
    EXPECT_EQ(conflict->GetState(), CBarButton::kDisabled);
    EXPECT_FALSE(Hidden(bar_.GetSafeHwnd())) << "the greyed button sent its command";

    Click(*Button("Free"));
    EXPECT_TRUE(Hidden(bar_.GetSafeHwnd()));
    // The started program runs in its own process and writes its file some time after the click
    // has returned, so the test polls for the text.
    ASSERT_TRUE(WaitUntil([&] { return !ReadText(freeOutput).empty(); }));
    // The probe writes the command line it was started with and a line end, which shows the
    // command, one blank and the argument.
    EXPECT_EQ(ReadText(freeOutput), ProbeCommand(freeOutput) + " free\r\n");
    EXPECT_EQ(ReadText(refusedOutput), "");
    EXPECT_EQ(GetShownDialogCount(), 0u);
}

// The quotes and the blank inside the arguments must reach the program unchanged. They are joined
// to the command as one string and not split into words.
TEST_F(ButtonBar, ClickStartsTheCommandWithItsArgumentsThenHides) {
    TempFolder folder;
    const std::string output = folder.File("started.txt");
    Entry(0, "Start it", ProbeCommand(output), "--bank \"two words\"");
    ASSERT_TRUE(bar_.Create());
    const CBarButton* button = Button("Start it");
    ASSERT_TRUE(button);
    bar_.ShowAtCursor();
    Click(*button);
    EXPECT_TRUE(Hidden(bar_.GetSafeHwnd()));
    ASSERT_TRUE(WaitUntil([&] { return !ReadText(output).empty(); }));
    EXPECT_EQ(ReadText(output), ProbeCommand(output) + " --bank \"two words\"\r\n");
}

// Follows the states through a press that is given up: hot on entering, pressed on button down,
// normal once the pointer leaves, and still normal after the release.
TEST_F(ButtonBar, PressedButtonLeftBeforeReleaseDoesNotClick) {
    TempFolder folder;
    const std::string output = folder.File("never.txt");
    Entry(0, "Start it", ProbeCommand(output));
    ASSERT_TRUE(bar_.Create());
    const CBarButton* button = Button("Start it");
    ASSERT_TRUE(button);
    bar_.ShowAtCursor();
    const HWND window = button->GetSafeHwnd();
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
    EXPECT_EQ(button->GetState(), CBarButton::kHot);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    EXPECT_EQ(button->GetState(), CBarButton::kPressed);
    // The point is in client coordinates, so -30 lies left of the button. It travels as the 16-bit
    // word 0xFFE2 and has to be read back as signed.
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-30, 4));
    EXPECT_EQ(button->GetState(), CBarButton::kNormal);
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(-30, 4));
    EXPECT_EQ(button->GetState(), CBarButton::kNormal);
    // A click hides the bar, so a bar that is still shown proves that the release sent no command.
    EXPECT_FALSE(Hidden(bar_.GetSafeHwnd())) << "a release outside the button clicked it";
}

TEST_F(ButtonBar, LaunchFailureIsToldAndTheBarStaysUsable) {
    Entry(0, "Missing", "C:\\no\\such\\program.exe");
    ASSERT_TRUE(bar_.Create());
    // Presses the first button of the message box. The box is modal, so the click below returns
    // only after this answer.
    Script({IDC_MESSAGE_BUTTON1});
    Click(*Button("Missing"));
    const auto shown = ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_STREQ(shown[0].record.caption, "Quadrel Series Software Manager");
    const std::string text = shown[0].Text(IDC_MESSAGE_TEXT);
    // rfind with start 0 can match only at the beginning, so this tests for a prefix and leaves
    // the error number after it open.
    EXPECT_EQ(text.rfind("Impossible to launch Application, Error:", 0), 0u) << text;
    // A number of 0 would mean that the error code was lost before the message was built.
    EXPECT_NE(text, "Impossible to launch Application, Error:0");
    EXPECT_TRUE(bar_.IsWindow());
    EXPECT_TRUE(IsWindowEnabled(Button("Missing")->GetSafeHwnd()));
}

// One entry has no command at all and the other has the special command "Sub Menu". Both clicks
// must still hide the bar.
TEST_F(ButtonBar, SpecialCommandsAndEmptyCommandsStartNothing) {
    Entry(0, "Nothing");
    Entry(1, "More", "Sub Menu");
    ASSERT_TRUE(bar_.Create());
    for (const char* label : {"Nothing", "More"}) {
        // Shows the bar again on each pass, because the click before has hidden it.
        bar_.ShowAtCursor();
        Click(*Button(label));
        EXPECT_TRUE(Hidden(bar_.GetSafeHwnd())) << label;
    }
    EXPECT_EQ(GetShownDialogCount(), 0u);  // no launch error: nothing was started
    EXPECT_TRUE(bar_.IsWindow());
}

TEST_F(ButtonBar, AboutShowsTheAboutBoxOfTheTaskbarManager) {
    Entry(0, "About", "About");
    ASSERT_TRUE(bar_.Create());
    Script({LUMORA_ANSWER_CLICK_BOX});  // a click on the about box closes it
    Click(*Button("About"));
    const auto shown = ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    // The caption is the same as that of the message boxes, so the dialog identifier is what tells
    // the about box from them.
    EXPECT_EQ(shown[0].record.dialog, UINT(IDD_ABOUT));
    EXPECT_STREQ(shown[0].record.caption, "Quadrel Series Software Manager");
    EXPECT_TRUE(bar_.IsWindow());
}

// Separators alone count as an empty list, because only buttons make the bar usable.
TEST_F(ButtonBar, EmptyListIsToldAndClosesTheBar) {
    struct Case {
        const char* name;
        std::vector<const char*> labels;
    };
    const Case cases[] = {{"no entries", {}}, {"separators only", {"Separator", "Separator"}}};
    for (const Case& c : cases) {
        // Removes what the case before has written, or its entries would still be read for this
        // one.
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, root_.c_str());
        for (size_t i = 0; i < c.labels.size(); ++i)
            Entry(static_cast<int>(i), c.labels[i]);
        Script({IDC_MESSAGE_BUTTON1});
        // Each case builds a bar of its own, since this one is closed by its own Create.
        CButtonBar bar(settings_);
        bar.Create();
        // The message box is shown and answered inside Create, so the window must already be gone
        // here, without any message being pumped.
        EXPECT_FALSE(bar.IsWindow()) << c.name;
        const auto shown = ShownDialogs();
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(shown[0].record.dialog, UINT(IDD_MESSAGE_BOX));
        EXPECT_STREQ(shown[0].record.caption, "Quadrel Series Software Manager");
        EXPECT_EQ(shown[0].Text(IDC_MESSAGE_TEXT),
                  "App Error 2: The button list is empty in the registry. Please re-install the software designed "
                  "for Quadrel Series.")
            << c.name;
    }
}

// Runs both answers on the same bar. No comes first because Yes destroys the window and the button
// with it.
TEST_F(ButtonBar, ExitAsksAndClosesOnYesOnly) {
    Entry(0, "Exit", "Exit");
    ASSERT_TRUE(bar_.Create());
    const CBarButton* exit = Button("Exit");
    ASSERT_TRUE(exit);

    Script({IDC_MESSAGE_BUTTON2});  // No
    Click(*exit);
    auto shown = ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].record.style, UINT(MB_YESNO));
    EXPECT_EQ(shown[0].Text(IDC_MESSAGE_TEXT), kExitQuestion);
    EXPECT_TRUE(bar_.IsWindow());

    Script({IDC_MESSAGE_BUTTON1});  // Yes
    Click(*exit);
    // One and not two: setting the script for Yes has restarted the count after the first
    // question.
    EXPECT_EQ(GetShownDialogCount(), 1u);
    EXPECT_FALSE(bar_.IsWindow());
}

TEST_F(ButtonBar, ExitQuestionInTheUsersLanguage) {
    Entry(0, "Exit", "Exit");
    // Set before the bar is created, so that whatever it loads from then on is in this language.
    // TearDown sets it back.
    InitAppLanguageFrom(0x0807);  // Swiss German reads the German texts
    ASSERT_TRUE(bar_.Create());
    Script({IDC_MESSAGE_BUTTON2});
    Click(*Button("Exit"));
    const auto shown = ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    char expected[256];
    const wchar_t question[] = L"Warnung: Sie sind dabei, Quadrel Series Manager zu beenden.\nM\u00f6chten Sie fortfahren?\nTipp: ";
    // The length -1 converts the terminating null as well, so expected is a complete string. The
    // system's ANSI code page is used because the recorded text is in narrow characters.
    WideCharToMultiByte(CP_ACP, 0, question, -1, expected, sizeof(expected), nullptr, nullptr);
    // Compares only up to "Tipp: ", so the wording of the tip itself may change without failing
    // this test.
    EXPECT_EQ(shown[0].Text(IDC_MESSAGE_TEXT).rfind(expected, 0), 0u) << shown[0].Text(IDC_MESSAGE_TEXT);
    EXPECT_TRUE(bar_.IsWindow());
}

TEST_F(ButtonBar, ExitRequestOfASecondInstanceClosesWithoutAsking) {
    Entry(0, "Exit", "Exit");
    ASSERT_TRUE(bar_.Create());
    // Carries the command identifier of Exit with 517 in lParam. Sent this way, it closes the bar
    // at once, while a click on the Exit button asks first.
    SendMessageA(bar_.GetSafeHwnd(), WM_COMMAND, 32771, 517);
    EXPECT_FALSE(bar_.IsWindow());
    EXPECT_EQ(GetShownDialogCount(), 0u);
}

TEST_F(ButtonBar, RightClickOnTheIconOpensTheBarOnTopAndDeactivationHidesIt) {
    Entry(0, "Bank Manager", "Tessaly.exe");
    Entry(1, "Exit", "Exit");
    ASSERT_TRUE(bar_.Create());
    const HWND bar = bar_.GetSafeHwnd();
    // Imitates the shell's message for the notification icon: wParam holds the icon's identifier
    // and lParam the mouse message.
    SendMessageA(bar, taskbar::UM_NOTIFYICON, taskbar::kNotifyIconId, WM_RBUTTONUP);
    ASSERT_FALSE(Hidden(bar));
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_TRUE(GetWindowLongPtrA(bar, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Two buttons of 18 pixels plus 7; the buttons' width plus the strip and 9.
    const RECT rect = WindowRect(bar);
    EXPECT_EQ(rect.bottom - rect.top, 2 * 18 + 7);
    const RECT button = WindowRect(Button("Exit")->GetSafeHwnd());
    const RECT strip = WindowRect(GetDlgItem(bar, IDC_STATIC_STRIP));
    EXPECT_EQ(rect.right - rect.left, (button.right - button.left) + (strip.right - strip.left) + 9);
    // The strip fills the client height: the window is 43 pixels high and loses a frame of one
    // pixel at the top and one at the bottom, leaving 41.
    EXPECT_EQ(strip.bottom - strip.top, rect.bottom - rect.top - 2);

    // Windows sends this when another window becomes active. Sending it directly spares the test
    // from taking the activation away from the desktop.
    SendMessageA(bar, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(Hidden(bar));
    EXPECT_TRUE(bar_.IsWindow());
}

TEST_F(ButtonBar, TheBarStaysOffTheTaskbarAndOpensWhollyInsideTheWorkArea) {
    Entry(0, "Bank Manager", "Tessaly.exe");
    Entry(1, "Exit", "Exit");
    ASSERT_TRUE(bar_.Create());
    const HWND bar = bar_.GetSafeHwnd();
    // Owned by a hidden window: no taskbar button, so nothing can minimise it.
    const HWND owner = GetWindow(bar, GW_OWNER);
    ASSERT_NE(owner, nullptr);
    EXPECT_FALSE(IsWindowVisible(owner));
    RECT work = {};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    // From every corner of the work area, the notification icon's corner included (the
    // real cursor is the desktop's, shared with the tests running meanwhile: not moved).
    const POINT cursors[] = {{work.left, work.top}, {work.right - 1, work.bottom - 1}, {work.right - 1, work.top},
                             {work.left, work.bottom - 1}};
    // ShowAt takes the position as an argument, so all four corners can be tried. At the right and
    // bottom, the cursor is on the last pixel inside, since a RECT excludes those edges.
    for (const POINT& cursor : cursors) {
        bar_.ShowAt(cursor);
        const RECT rect = WindowRect(bar);
        EXPECT_GE(rect.left, work.left) << cursor.x << "," << cursor.y;
        EXPECT_GE(rect.top, work.top) << cursor.x << "," << cursor.y;
        // The right and bottom edges are exclusive, so a bar that just touches the border has
        // equal values and still lies inside.
        EXPECT_LE(rect.right, work.right) << cursor.x << "," << cursor.y;
        EXPECT_LE(rect.bottom, work.bottom) << cursor.x << "," << cursor.y;
        // Checked on each pass, so it also covers a bar that was hidden and then shown again.
        EXPECT_TRUE(GetWindowLongPtrA(bar, GWL_EXSTYLE) & WS_EX_TOPMOST);
        bar_.Hide();
    }
}

TEST_F(ButtonBar, CloseCommandAndEscapeOnlyHide) {
    Entry(0, "Exit", "Exit");
    ASSERT_TRUE(bar_.Create());
    bar_.ShowAtCursor();
    SendMessageA(bar_.GetSafeHwnd(), WM_CLOSE, 0, 0);
    // Without this, the posted command would still wait in the queue and the bar would not yet be
    // hidden.
    PumpMessages();
    EXPECT_TRUE(bar_.IsWindow());
    EXPECT_TRUE(Hidden(bar_.GetSafeHwnd()));
    bar_.ShowAtCursor();
    // IDCANCEL is the command that the dialog manager sends for the Escape key.
    SendMessageA(bar_.GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(bar_.IsWindow());
    EXPECT_TRUE(Hidden(bar_.GetSafeHwnd()));
}

TEST_F(ButtonBar, EveryDialogOfTheTaskbarManagerFitsInEveryLanguage) {
    Entry(0, "Bank Manager", "Tessaly.exe");
    Entry(1, "Exit", "Exit");
    const CRegistrySettings settings;
    // Each opener pairs a name with a function that brings up its dialogs. The first captures
    // settings by reference, so settings must outlive the check below.
    const std::vector<text_fit::SOpener> openers = {
        {"button bar and its exit question",
         [&] {
             // Created inside the function, so each run of the opener builds new windows and
             // destroys them at its end.
             CButtonBar bar(settings);
             ASSERT_TRUE(bar.Create());
             bar.ShowAtCursor();
             // The bar is not modal and is measured by this call while it is open. The exit
             // question comes up afterwards, through the click on Exit.
             text_fit::MeasureNow(bar.GetSafeHwnd());
             for (const auto& button : bar.GetButtons())
                 if (button->GetLabel() == "Exit")
                     Click(*button);
         }},
        // Present in the resources, though no command opens them yet.
        {"restart questions",
         [] {
             // DoModal returns only once the dialog has closed, so the two questions are shown one
             // after the other.
             for (UINT id : {IDD_RESTART_OCTAVO, IDD_RESTART_MULTIMEDIA})
                 fw::CDialog(id).DoModal(nullptr);
         },
         true},
    };
    const auto problems = text_fit::CheckEveryDialog("QuadrelManager", GetModuleHandleA(nullptr), openers);
    EXPECT_TRUE(problems.empty()) << text_fit::Lines(problems);
}
