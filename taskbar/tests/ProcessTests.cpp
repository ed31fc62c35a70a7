// The real QuadrelManager.exe started with its command lines. These tests use the
// program's fixed settings root, saved before and restored after each test, so CTest
// runs them alone.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "CardServer.h"
#include "Lumora.h"
#include "Settings.h"
#include "ProgramTests.h"
#include "TestSupport.h"
#include "lumora_res.h"

using quadrel_test::CSettingsKeyGuard;
using quadrel_test::CStartedPrograms;
using taskbar_test::kGuardMilliseconds;
using taskbar_test::ProbeCommand;
using taskbar_test::ReadText;
using taskbar_test::TempFolder;
using taskbar_test::WaitUntil;

namespace {

const char kBarCaption[] = "Quadrel Series Manager";
const char kMessageCaption[] = "Quadrel Series Software Manager";
const std::string kBackupRoot =
    "SOFTWARE\\Quadrel Tests\\Taskbar-Icon saved-" + std::to_string(GetCurrentProcessId());

// The top-level window of process `id` with the caption, or null.
HWND FindProcessWindow(DWORD id, const char* caption) {
    return quadrel_test::TopWindowOf(id, [caption](HWND window) {
        char text[256] = "";
        GetWindowTextA(window, text, sizeof(text));
        return std::string(text) == caption;
    });
}

class ManagerProcess : public ::testing::Test {
protected:
    void SetUp() override {
        General("DSP Dll", "Lumora.dll");  // any library that exists will do
        Put("Menu Entry 00", "Menu String", "Exit");
        Put("Menu Entry 00", "Menu Command", "Exit");
    }

    void Put(const char* section, const char* name, const std::string& text) {
        WriteRegPrivateProfileString(section, name, text.c_str(), taskbar::kSettingsRoot);
    }
    void General(const char* name, const std::string& text) { Put(taskbar::kGeneral, name, text); }

    // Starts the taskbar manager with `arguments`; the test ends it or waits for its end.
    PROCESS_INFORMATION Start(const std::string& arguments) { return programs_.Start("QuadrelManager.exe", arguments); }
    long ExitCode(const PROCESS_INFORMATION& started) const { return programs_.ExitCode(started); }
    static bool Running(const PROCESS_INFORMATION& started) { return CStartedPrograms::Running(started); }

    // Starts a first instance and waits until its bar exists.
    PROCESS_INFORMATION StartFirstInstance(const std::string& arguments = "") {
        const PROCESS_INFORMATION first = Start(arguments);
        EXPECT_TRUE(WaitUntil([&] { return FindProcessWindow(first.dwProcessId, kBarCaption) != nullptr; }))
            << "the first instance did not open its bar";
        return first;
    }

    // Declared in this order so that the programs are gone before the settings return.
    CSettingsKeyGuard settings_{taskbar::kSettingsRoot, kBackupRoot};
    CStartedPrograms programs_{kGuardMilliseconds};
};

} // namespace

TEST_F(ManagerProcess, ExitWithoutARunningInstanceEndsAtOnceWithoutLoadingTheLibrary) {
    // Loading this name would fail with a message box that nobody answers.
    General("DSP Dll", "NoSuchDspLibrary.dll");
    EXPECT_EQ(ExitCode(Start("/EXIT")), 0);
}

TEST_F(ManagerProcess, MissingDspLibraryIsToldAndNoBarOpens) {
    General("DSP Dll", "NoSuchDspLibrary.dll");
    const PROCESS_INFORMATION manager = Start("");
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = FindProcessWindow(manager.dwProcessId, kMessageCaption)) != nullptr; }));
    char text[2048] = "";
    GetDlgItemTextA(box, IDC_MESSAGE_TEXT, text, sizeof(text));
    const std::string shown = text;
    const std::string start = "Quadrel Series Manager Error 1:Can't load functions from the Dll: ";
    const std::string end =
        "Quadrel Series Drivers may not be loaded in memory, the card may not be (well) installed. Please install it "
        "again or Uninstall Quadrel Series software.";
    EXPECT_EQ(shown.rfind(start, 0), 0u) << shown;
    ASSERT_GT(shown.size(), start.size() + end.size()) << "no reason given: " << shown;
    EXPECT_EQ(shown.substr(shown.size() - end.size()), end);
    EXPECT_EQ(FindProcessWindow(manager.dwProcessId, kBarCaption), nullptr);

    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDC_MESSAGE_BUTTON1, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDC_MESSAGE_BUTTON1)));
    EXPECT_EQ(ExitCode(manager), 1);
}

TEST_F(ManagerProcess, SecondStartEndsAndExitClosesTheRunningInstance) {
    const PROCESS_INFORMATION first = StartFirstInstance();
    EXPECT_EQ(ExitCode(Start("")), 0);
    EXPECT_TRUE(Running(first)) << "a plain second start closed the first instance";

    EXPECT_EQ(ExitCode(Start("/EXIT")), 0);
    EXPECT_EQ(ExitCode(first), 0);
}

// The effects console and the bank manager stood in for by the probe program, each
// recording its command line in a file of its own.
class BootUp : public ManagerProcess {
protected:
    void SetUp() override {
        ManagerProcess::SetUp();
        General("Ravelo Path", ProbeCommand(ravelo_));
        General("Tessaly Path", ProbeCommand(tessaly_));
    }

    // Waits for both programs and checks that each was started with " /BOOTUP".
    void ExpectBothStarted() {
        ASSERT_TRUE(WaitUntil([&] { return !ReadText(ravelo_).empty() && !ReadText(tessaly_).empty(); }));
        EXPECT_EQ(ReadText(ravelo_), ProbeCommand(ravelo_) + " /BOOTUP\r\n");
        EXPECT_EQ(ReadText(tessaly_), ProbeCommand(tessaly_) + " /BOOTUP\r\n");
    }

    TempFolder folder_;
    const std::string ravelo_ = folder_.File("ravelo.txt");
    const std::string tessaly_ = folder_.File("tessaly.txt");
};

TEST_F(BootUp, WithARunningInstanceStartsBothProgramsAndEnds) {
    const PROCESS_INFORMATION first = StartFirstInstance();
    EXPECT_EQ(ExitCode(Start("/BOOTUP")), 0);
    ExpectBothStarted();
    EXPECT_TRUE(Running(first));

    EXPECT_EQ(ExitCode(Start("/EXIT")), 0);
    EXPECT_EQ(ExitCode(first), 0);
}

TEST_F(BootUp, AsFirstInstanceStartsBothProgramsAndStays) {
    const PROCESS_INFORMATION first = StartFirstInstance("/BOOTUP");
    ExpectBothStarted();

    EXPECT_EQ(ExitCode(Start("/EXIT")), 0);
    EXPECT_EQ(ExitCode(first), 0);
}

TEST_F(BootUp, WaitsForACardThatAnswersLateThenStartsBothPrograms) {
    // The DSP library opens the card when it loads, and no card serves this pipe yet: at
    // logon the card's own entry may start after this one.
    const std::string pipe = "\\\\.\\pipe\\quadrel-taskbar-late-" + std::to_string(GetCurrentProcessId());
    SetEnvironmentVariableA("QUADREL_CARD_PIPE", pipe.c_str());
    General("DSP Dll", "Pendrel.dll");
    const PROCESS_INFORMATION first = Start("/BOOTUP");
    Sleep(1500);
    EXPECT_TRUE(Running(first));
    EXPECT_EQ(FindProcessWindow(first.dwProcessId, kMessageCaption), nullptr) << "it gave up at once";
    EXPECT_EQ(ReadText(ravelo_) + ReadText(tessaly_), "") << "started before the card answered";

    card::VirtualCard card(1);
    card::CCardServer server(card);
    ASSERT_TRUE(server.Start(pipe)) << GetLastError();
    ExpectBothStarted();
    EXPECT_TRUE(WaitUntil([&] { return FindProcessWindow(first.dwProcessId, kBarCaption) != nullptr; }));
    EXPECT_EQ(ExitCode(Start("/EXIT")), 0);
    EXPECT_EQ(ExitCode(first), 0);
    SetEnvironmentVariableA("QUADREL_CARD_PIPE", nullptr);
}
