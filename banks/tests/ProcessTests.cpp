// The real Tessaly.exe started as its own process against a virtual card served on a
// thread of this test. The program's mutex, caption, hand-off block and settings root
// are fixed names: the settings are saved before and restored after each test, and
// CTest runs these tests alone. Every start is set up so that no message box is due; a
// process still running after its guard time is killed and fails the test.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <fw/FileDialogScript.h>
#include <fw/SingleInstance.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BankFixture.h"
#include "CardServer.h"
#include "DspLibrary.h"
#include "Lumora.h"
#include "ProgramTests.h"
#include "StartupBanksDialog.h"
#include "lumora_res.h"
#include "tessaly_res.h"
#include "core/Settings.h"
#include "TestCard.h"

namespace {

constexpr DWORD kGuardMilliseconds = 60000;
const char kCaption[] = "Tessaly";

using quadrel_test::Suffix;

quadrel_test::CTestCard* const g_environment = static_cast<quadrel_test::CTestCard*>(
    ::testing::AddGlobalTestEnvironment(new quadrel_test::CTestCard("quadrel-tessaly-process-")));

card::VirtualCard& Card() { return g_environment->Card(); }

// A visible top-level window of process `id` that `match` accepts, or null.
HWND WindowOf(DWORD id, bool (*match)(HWND window)) {
    return quadrel_test::TopWindowOf(id, [match](HWND window) { return IsWindowVisible(window) && match(window); });
}

// The main window of process `id` once it takes input, or null. The loading dialogs
// carry the same caption but have the panel as their owner, and the panel is disabled
// while one runs.
HWND MainWindowOf(DWORD id) {
    return WindowOf(id, [](HWND window) {
        char text[64] = "";
        GetWindowTextA(window, text, sizeof(text));
        return std::string(text) == kCaption && IsWindowEnabled(window) && !GetWindow(window, GW_OWNER);
    });
}

// The shared message box process `id` shows, or null.
HWND BoxOf(DWORD id) {
    return WindowOf(id, [](HWND window) { return GetDlgItem(window, IDC_MESSAGE_TEXT) != nullptr; });
}

// What the card holds, read through Pendrel's bankGetCaps without the port test.
struct SlotView {
    std::string name;
    uint32_t priority;
    bool operator==(const SlotView& other) const { return name == other.name && priority == other.priority; }
};
std::ostream& operator<<(std::ostream& out, const SlotView& slot) {
    return out << "{\"" << slot.name << "\", " << slot.priority << "}";
}

std::vector<SlotView> CardSlots() {
    tessaly::CDspLibrary dsp;
    const auto unguarded = [](const char* section, const char*, const char* fallback) {
        return std::string(section) == tessaly::kApiProtectionSection ? std::string("No") : std::string(fallback);
    };
    EXPECT_TRUE(dsp.Load("Pendrel.dll", unguarded));
    tessaly::SCardCaps caps;
    EXPECT_EQ(dsp.BankGetCaps(&caps), 0);
    std::vector<SlotView> slots;
    for (const auto& slot : caps.slots)
        slots.push_back({slot.slot < 0 ? "" : slot.name, slot.slot < 0 ? 0 : slot.priority});
    return slots;
}

// What the card holds once it holds `expected`, or after the guard time: a running
// instance carries out a request it took from a second start after that start ended.
std::vector<SlotView> CardSlotsOnce(const std::vector<SlotView>& expected) {
    std::vector<SlotView> slots;
    quadrel_test::WaitUntil([&] { return (slots = CardSlots()) == expected; }, kGuardMilliseconds);
    return slots;
}

// Eight slots, the given ones first, the rest free.
std::vector<SlotView> Slots(std::vector<SlotView> loaded) {
    loaded.resize(8, SlotView{"", 0});
    return loaded;
}

class TessalyProcess : public ::testing::Test {
protected:
    void SetUp() override {
        Put("General", "DSP Dll", "Pendrel.dll");
        Card().Reset();
    }

    static void Put(const char* section, const std::string& name, const std::string& text) {
        WriteRegPrivateProfileString(section, name.c_str(), text.c_str(), tessaly::kSettingsRoot);
    }
    static void StartupBank(int slot, const std::string& name, int priority) {
        Put(tessaly::kStartupSection, tessaly::StartupNameKey(slot), name);
        Put(tessaly::kStartupSection, tessaly::StartupPriorityKey(slot), std::to_string(priority));
    }

    PROCESS_INFORMATION Start(const std::string& arguments) { return programs_.Start("Tessaly.exe", arguments); }
    long ExitCode(const PROCESS_INFORMATION& started) const { return programs_.ExitCode(started); }

    // Starts a first instance and waits for its main window, which it shows once it has
    // carried out its command line.
    HWND StartFirstInstance(PROCESS_INFORMATION& first, const std::string& arguments = "") {
        first = Start(arguments);
        HWND window = nullptr;
        quadrel_test::WaitUntil(
            [&] { return (window = MainWindowOf(first.dwProcessId)) || !programs_.Running(first); },
            kGuardMilliseconds);
        EXPECT_NE(window, nullptr) << "the first instance opened no window";
        return window;
    }

    // Ends a first instance with "&Quit".
    void Quit(const PROCESS_INFORMATION& first, HWND window) {
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(ExitCode(first), 0);
    }

    // Declared in this order so that the programs are gone before the settings return.
    quadrel_test::CSettingsKeyGuard settings_{tessaly::kSettingsRoot, "SOFTWARE\\Quadrel Tests\\Tessaly saved-" + Suffix()};
    quadrel_test::CStartedPrograms programs_{kGuardMilliseconds};
};

TEST_F(TessalyProcess, SecondStartHandsItsBankToTheRunningInstance) {
    // "/PRIORITY" after the path leaves a trailing blank on it, which the load copes with.
    const fixture::TempBankFile bank("handed-" + Suffix() + ".94b", fixture::SmallBank("HANDEDBK", 3));
    ASSERT_TRUE(bank.Written());
    struct Case {
        std::string arguments;
        uint32_t priority;
    };
    const Case cases[] = {{"/LOADBANK " + bank.Path(), 3}, {"/LOADBANK " + bank.Path() + " /PRIORITY 9", 9}};
    for (const Case& c : cases) {
        Card().Reset();
        PROCESS_INFORMATION first = {};
        HWND window = StartFirstInstance(first);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(ExitCode(Start(c.arguments)), 0) << c.arguments;
        EXPECT_EQ(CardSlotsOnce(Slots({{"HANDEDBK", c.priority}})), Slots({{"HANDEDBK", c.priority}})) << c.arguments;
        EXPECT_EQ(WaitForSingleObject(first.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT))
            << "the running instance ended";
        Quit(first, window);
    }
}

TEST_F(TessalyProcess, FourStartsAtOnceEndWithTheirFourBanksLoaded) {
    // Three of the starts hand their bank to whichever came first, while it starts up.
    std::vector<std::unique_ptr<fixture::TempBankFile>> banks;
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        names.push_back("FOURBNK" + std::to_string(i));
        banks.push_back(std::make_unique<fixture::TempBankFile>(
            "four-" + std::to_string(i) + "-" + Suffix() + ".94b",
            fixture::SmallBank(names.back(), static_cast<uint8_t>(i), {{static_cast<uint8_t>(i), 0}})));
        ASSERT_TRUE(banks.back()->Written());
    }
    std::vector<PROCESS_INFORMATION> starts;
    for (const auto& bank : banks)
        starts.push_back(Start("/LOADBANK " + bank->Path()));
    const auto loaded = [&] {
        std::vector<std::string> found;
        for (const SlotView& slot : CardSlots())
            if (!slot.name.empty())
                found.push_back(slot.name);
        std::sort(found.begin(), found.end());
        return found;
    };
    std::vector<std::string> found;
    quadrel_test::WaitUntil([&] { return (found = loaded()) == names; }, kGuardMilliseconds);
    EXPECT_EQ(found, names);
    // The first start runs on; the others ended once their bank was handed over. The
    // last bank is on the card a moment before the first start's loading dialog closes
    // and its main window takes input again.
    std::vector<std::pair<PROCESS_INFORMATION, HWND>> running;
    quadrel_test::WaitUntil(
        [&] {
            running.clear();
            for (const PROCESS_INFORMATION& start : starts)
                if (HWND window = MainWindowOf(start.dwProcessId))
                    running.push_back({start, window});
            return !running.empty();
        },
        kGuardMilliseconds);
    EXPECT_EQ(running.size(), 1u);
    for (const auto& [start, window] : running)
        Quit(start, window);
    for (const PROCESS_INFORMATION& start : starts)
        EXPECT_EQ(ExitCode(start), 0);
}

TEST_F(TessalyProcess, ARequestThatFindsNoRunningWindowIsToldToTheUser) {
    // The single-instance mutex is taken, but no main window ever comes.
    fw::CSingleInstance taken;
    ASSERT_TRUE(taken.Create(kCaption));
    const PROCESS_INFORMATION second = Start("/LOADBANK C:\\banks\\gm.94b");
    HWND box = nullptr;
    quadrel_test::WaitUntil([&] { return (box = BoxOf(second.dwProcessId)) != nullptr; }, kGuardMilliseconds);
    ASSERT_NE(box, nullptr) << "no message box";
    char text[512] = "";
    GetDlgItemTextA(box, IDC_MESSAGE_TEXT, text, sizeof(text));
    EXPECT_EQ(std::string(text), "The bank manager that is already running did not answer. The command line "
                                 "\"/LOADBANK C:\\banks\\gm.94b\" was not carried out.");
    PostMessageA(box, WM_COMMAND, IDC_MESSAGE_BUTTON1, 0);
    EXPECT_EQ(ExitCode(second), 0);
    EXPECT_EQ(CardSlots(), Slots({}));
}

TEST_F(TessalyProcess, EmptyMemIsCarriedOutBeforeTheBankIsLoaded) {
    const fixture::TempBankFile old("old-" + Suffix() + ".94b", fixture::SmallBank("OLDBANK1", 1));
    const fixture::TempBankFile fresh("fresh-" + Suffix() + ".94b", fixture::SmallBank("FRESHBNK", 2, {{1, 0}}));
    ASSERT_TRUE(old.Written() && fresh.Written());
    struct Case {
        bool secondStart;  // else the first instance is started with the arguments
        std::string arguments;
        std::vector<SlotView> expected;
    };
    // The fresh bank takes the first free slot: slot 0 only once the old bank is gone.
    const Case cases[] = {
        {true, "/EMPTYMEM /LOADBANK " + fresh.Path(), Slots({{"FRESHBNK", 2}})},
        {true, "/LOADBANK " + fresh.Path() + " /EMPTYMEM", Slots({{"FRESHBNK", 2}})},
        {true, "/EMPTYMEM", Slots({})},
        {false, "/LOADBANK " + fresh.Path() + " /EMPTYMEM", Slots({{"FRESHBNK", 2}})},
    };
    for (const Case& c : cases) {
        Card().Reset();
        ASSERT_EQ(Card().LoadBank(old.WidePath()), 0);
        PROCESS_INFORMATION first = {};
        HWND window = StartFirstInstance(first, c.secondStart ? "" : c.arguments);
        ASSERT_NE(window, nullptr);
        if (c.secondStart) {
            EXPECT_EQ(ExitCode(Start(c.arguments)), 0) << c.arguments;
        }
        EXPECT_EQ(CardSlotsOnce(c.expected), c.expected) << c.arguments;
        Quit(first, window);
    }
}

TEST_F(TessalyProcess, BootUpLoadsTheStartupBanksInSlotOrderAndCloses) {
    const fixture::TempBankFile early("early-" + Suffix() + ".94b", fixture::SmallBank("EARLYBNK", 1));
    const fixture::TempBankFile late("late-" + Suffix() + ".94b", fixture::SmallBank("LATEBANK", 1, {{1, 0}}));
    const fixture::TempBankFile resident("resident-" + Suffix() + ".94b", fixture::SmallBank("DEFAULTB", 0, {{2, 0}}));
    ASSERT_TRUE(early.Written() && late.Written() && resident.Written());
    struct Case {
        const char* slot0;  // "" leaves it absent
        std::vector<SlotView> expected;
    };
    // The card starts with its default bank in slot 0; "Reserved" keeps it, anything
    // else empties the memory first. Start-up slot 2 is loaded before slot 5.
    const Case cases[] = {
        {"Reserved", Slots({{"DEFAULTB", 0}, {"EARLYBNK", 7}, {"LATEBANK", 40}})},
        {"", Slots({{"EARLYBNK", 7}, {"LATEBANK", 40}})},
        {"None", Slots({{"EARLYBNK", 7}, {"LATEBANK", 40}})},
    };
    for (const Case& c : cases) {
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(tessaly::kSettingsRoot) + "\\Startup Banks").c_str());
        if (*c.slot0)
            Put(tessaly::kStartupSection, tessaly::StartupNameKey(0), c.slot0);
        StartupBank(2, early.Path(), 7);
        StartupBank(5, late.Path(), 40);
        Put(tessaly::kStartupSection, "Close Once Banks Loaded", "Yes");
        Card().Reset();
        ASSERT_EQ(Card().LoadBank(resident.WidePath()), 0);
        EXPECT_EQ(ExitCode(Start("/BOOTUP")), 0) << c.slot0;
        EXPECT_EQ(CardSlots(), c.expected) << c.slot0;
    }
}

TEST_F(TessalyProcess, BankAddedInTheStartupDialogIsLoadedAtBootUpWithItsOwnPriority) {
    const fixture::TempBankFile bank("auto-" + Suffix() + ".94b", fixture::SmallBank("AUTOBANK", 9));
    const fixture::TempBankFile fixed("fixed-" + Suffix() + ".94b", fixture::SmallBank("FIXEDBNK", 9, {{1, 0}}));
    ASSERT_TRUE(bank.Written() && fixed.Written());
    StartupBank(0, fixed.Path(), 40);
    // The dialog, in this process, on the program's own settings.
    SetRegRootLocation(tessaly::kSettingsRoot);
    {
        fw::CFileDialogScript files;
        files.Choose(bank.Path());
        tessaly::CStartupBanksDialog dialog;
        ASSERT_TRUE(dialog.Create());
        dialog.SendMessage(WM_COMMAND, ID_STARTUP_ADD, 0);
        dialog.SendMessage(WM_COMMAND, ID_STARTUP_CLOSE_ONCE, 0);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    }
    char stored[64] = {};
    DWORD size = sizeof(stored);
    GetRegPrivateProfileString(tessaly::kStartupSection, "Priority Startup Bank Nb 1", "", stored, &size,
                               tessaly::kSettingsRoot);
    EXPECT_STREQ(stored, "65535");
    EXPECT_EQ(ExitCode(Start("/BOOTUP")), 0);
    EXPECT_EQ(CardSlots(), Slots({{"FIXEDBNK", 40}, {"AUTOBANK", 9}}));
}

TEST_F(TessalyProcess, BootUpWithOnlyTheReservedSlotEndsWithoutTouchingTheCard) {
    Put(tessaly::kStartupSection, tessaly::StartupNameKey(0), "Reserved");
    const uint32_t before = Card().NextSequence();
    EXPECT_EQ(ExitCode(Start("/BOOTUP")), 0);
    // No page was opened: the card's memory was not even read.
    for (const auto& entry : Card().Journal(before))
        EXPECT_TRUE(entry.code != cardmodel::kRequestReadBlock && entry.code != cardmodel::kRequestWriteBlock &&
                    entry.code != cardmodel::kRequestBankLoad)
            << std::hex << entry.code;
    EXPECT_EQ(CardSlots(), Slots({}));
}

} // namespace
