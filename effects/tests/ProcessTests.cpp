// The real Ravelo.exe started as its own process against a virtual card served on a
// thread of this test: the boot-up run and its requests, the second start, and a missing
// DSP library. The program's mutex, caption and settings root are fixed names: the
// settings are saved before and restored after each test, and CTest runs these tests
// alone. A process still running after its guard time is killed and fails the test.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CardOutputRequests.h"
#include "ControlText.h"
#include "Lumora.h"
#include "ProgramTests.h"
#include "TestCard.h"
#include "common/ByteOrder.h"
#include "core/Controls.h"
#include "cardmodel/DeviceRequests.h"
#include "core/PresetImage.h"
#include "core/Settings.h"

namespace {

using namespace ravelo;
using quadrel_test::Suffix;

// Judges Ravelo.exe from outside: by its exit code, its windows and the requests that reach the
// virtual card. The fixture writes the settings and a presets file of three records, and a test
// then starts the program and compares what the card logged with controls built from the same
// in-memory image. A test that counts requests takes the card's next sequence number before the
// start, so that only what follows is compared. Settings must be in place before a process starts.
constexpr DWORD kGuardMilliseconds = 60000;
const char kCaption[] = "Ravelo";
constexpr int kSharedBoxText = 106, kSharedBoxFirstButton = 108;

// AddGlobalTestEnvironment takes ownership, so googletest deletes the object and nothing here may.
// The registration runs during static initialisation, before the tests are run.
quadrel_test::CTestCard* const g_environment = static_cast<quadrel_test::CTestCard*>(
    ::testing::AddGlobalTestEnvironment(new quadrel_test::CTestCard("quadrel-ravelo-process-")));

card::VirtualCard& Card() { return g_environment->Card(); }

// The visible shared message box of `process`, or with `box` false its main window.
HWND WindowOf(DWORD process, bool box) {
    return quadrel_test::TopWindowOf(process, [box](HWND window) {
        if (!IsWindowVisible(window))
            return false;
        char text[64] = "";
        GetWindowTextA(window, text, sizeof(text));
        // A box is known by its child control 108, not by its caption. For a main window the exact
        // caption is needed and no owner, so an owned dialog with the same caption is passed over.
        const bool isBox = GetDlgItem(window, kSharedBoxFirstButton) != nullptr;
        return isBox == box && (isBox || (std::string(text) == kCaption && !GetWindow(window, GW_OWNER)));
    });
}

// Searches the top-level windows of every process, hidden ones too, going on from the last match
// until none is left.
int WindowsCaptioned(const char* caption) {
    int count = 0;
    for (HWND w = FindWindowA(nullptr, caption); w; w = FindWindowExA(nullptr, w, nullptr, caption))
        ++count;
    return count;
}

// The controls sent since `from`, as "number:byte[,byte]", and whether a switch went out.
std::string SentControls(uint32_t from, bool* switched = nullptr) {
    std::string out;
    for (const card::JournalEntry& entry : Card().Journal(from)) {
        if (entry.code == cardmodel::kRequestCommandAc && switched)
            *switched = true;
        if (entry.code != cardmodel::kRequestCommand)
            continue;
        // Number 48 with the single data byte 255 gives "48:255". A further entry is set off by a
        // blank, and one without data is the bare number with no colon.
        out += (out.empty() ? "" : " ") + std::to_string(common::LoadU32(entry.input.data()));
        for (size_t i = 0; i < entry.data.size(); ++i)
            out += (i ? "," : ":") + std::to_string(entry.data[i]);
    }
    return out;
}

class RaveloProcess : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = (std::filesystem::temp_directory_path() / ("ravelo-process-" + Suffix())).string();
        std::filesystem::create_directories(folder_);
        // The guard member settings_ is constructed before SetUp runs, so the user's own values
        // are already saved when these writes replace them.
        Put(setting::kDspDll, "Pendrel.dll");
        Put(setting::kDataPath, folder_);
        // The card's mixer, as a fresh installation names it: no message at start.
        Put(setting::kMixerSubName, "Ardel 9407");
        Put(setting::kMasterVolumeId, "1");
        Put(setting::kLineVolumeId, "2");
        Put(setting::kMidiVolumeId, "3");
        // Apart from the pitch, each field set here differs between records, so the controls sent
        // show which record was loaded. Record 1, for instance, has surround volume 11 and volumes
        // 71 and 81.
        for (int i = 0; i < 3; ++i) {
            EffectsPreset preset;
            preset.SetName(i ? "Preset " + std::to_string(i) : std::string("Default"));
            preset.Set(field::kSurroundVolume, 10 + i);
            preset.Set(field::EqLeftGain(1), 60 + i);
            preset.Set(field::kEqMode, i);
            preset.Set(field::kChorusDepth, 30 + i);
            preset.Set(field::ReverbSend(0), 40 + i);
            preset.Set(field::Pitch(0), 64);
            preset.Set(field::Volume(0), 70 + i);
            preset.Set(field::Volume(1), 80 + i);
            image_.Write(i, preset);
        }
        const std::vector<uint8_t> bytes = image_.Serialise();
        // Binary mode keeps a byte of value 10 from being written as two. The stream is a
        // temporary, so the file is closed at the end of this statement, before a test starts the
        // program.
        std::ofstream(folder_ + "\\" + kPresetsFileName, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        Card().Reset();
    }
    void TearDown() override {
        // The programs_ member is destroyed only after TearDown, so a process left by a failed
        // test may still hold files here. With the error code remove_all reports that instead of
        // throwing.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    static void Put(const SSetting& setting, const std::string& value) {
        WriteRegPrivateProfileString(setting.section, setting.name, value.c_str(), kSettingsRoot);
    }
    // Reads the record back from the image, so the expected preset has passed through the same
    // storage form as the file.
    EffectsPreset Record(int n) const {
        EffectsPreset preset;
        image_.Read(n, &preset);
        return preset;
    }
    PROCESS_INFORMATION Start(const std::string& arguments) { return programs_.Start("Ravelo.exe", arguments); }
    long ExitCode(const PROCESS_INFORMATION& started) const { return programs_.ExitCode(started); }
    HWND WaitForWindow(const PROCESS_INFORMATION& started, bool box) {
        HWND window = nullptr;
        // Waiting also ends when the process does, so a program that fails at start does not cost
        // the full guard time. The result is then null with a failure recorded, and callers must
        // check it before use.
        quadrel_test::WaitUntil(
            [&] { return (window = WindowOf(started.dwProcessId, box)) || !programs_.Running(started); },
            kGuardMilliseconds);
        if (!window)
            ADD_FAILURE() << (box ? "no message box" : "no main window");
        return window;
    }
    void Quit(const PROCESS_INFORMATION& started, HWND window) {
        // Posted rather than sent, so the test thread is not held inside the window's handler
        // while the program closes.
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(ExitCode(started), 0);
    }

    std::string folder_;
    PresetImage image_;
    // Declared in this order so that the programs are gone before the settings return.
    quadrel_test::CSettingsKeyGuard settings_{kSettingsRoot, "SOFTWARE\\Quadrel Tests\\Ravelo saved-" + Suffix()};
    quadrel_test::CStartedPrograms programs_{kGuardMilliseconds};
};

TEST_F(RaveloProcess, BootUpSendsTheStartupPresetInOrderWithoutSwitches) {
    struct Case {
        const char* arguments;
        const char* load;  // "" leaves it absent
        const char* boot;
        int record;        // -1: the card is not touched; 99: the all-zero preset
    };
    const Case cases[] = {
        {"/BOOTUP", "Yes", "1", 1},
        {"x/BOOTUPx", "Yes", "2", 2},  // found inside a longer word
        {"/BOOTUP", "Yes", "0", 0},    // preset 000, "Default"
        {"/BOOTUP", "yes", "1", -1},   // only an exact "Yes" is on
        {"/BOOTUP", "", "1", -1},
        {"/BOOTUP", "Yes", "", -1},    // no start-up preset
        {"/BOOTUP", "Yes", "7", 99},   // past the end: the current preset stays all zero
    };
    for (const Case& c : cases) {
        // Both values are removed first because the cases share one settings root. Otherwise the
        // case with an empty load text would still find the "yes" of the case before it. The names
        // are spelled out and must match those in setting::kLoadBootPreset and
        // setting::kBootPreset.
        SHDeleteValueA(HKEY_LOCAL_MACHINE, (std::string(kSettingsRoot) + "\\General").c_str(), "Load Boot Preset");
        SHDeleteValueA(HKEY_LOCAL_MACHINE, (std::string(kSettingsRoot) + "\\General").c_str(), "Boot Preset");
        if (*c.load)
            Put(setting::kLoadBootPreset, c.load);
        if (*c.boot)
            Put(setting::kBootPreset, c.boot);
        // Taken before the start; taken later, it could miss the first requests of the run.
        const uint32_t from = Card().NextSequence();
        const PROCESS_INFORMATION run = Start(c.arguments);
        EXPECT_EQ(ExitCode(run), 0) << c.arguments;
        EXPECT_EQ(WindowsCaptioned(kCaption), 0);
        bool switched = false;
        const std::string sent = SentControls(from, &switched);
        EXPECT_FALSE(switched) << c.arguments;
        if (c.record < 0) {
            EXPECT_EQ(sent, "") << c.load << " " << c.boot;
        } else {
            EXPECT_EQ(sent, ravelo_test::ControlText(WholePresetControls(c.record == 99 ? EffectsPreset() : Record(c.record), false)))
                << c.arguments << " " << c.boot;
        }
    }
}

TEST_F(RaveloProcess, BootUpSetsTheLineAndMidiVolumesAndLeavesTheMaster) {
    Put(setting::kLoadBootPreset, "Yes");
    Put(setting::kBootPreset, "1");
    const uint32_t from = Card().NextSequence();
    EXPECT_EQ(ExitCode(Start("/BOOTUP")), 0);
    std::vector<std::vector<uint32_t>> sets;
    // The size test keeps the four 32-bit reads, the last at offset 12, inside the input.
    for (const card::JournalEntry& e : Card().Journal(from))
        if (e.code == card::kMixerSet && e.input.size() == 16)
            sets.push_back({common::LoadU32(e.input.data()), common::LoadU32(e.input.data() + 4),
                            common::LoadU32(e.input.data() + 8), common::LoadU32(e.input.data() + 12)});
    // Record 1 holds volumes 71 and 81, and each goes out times 512: 36352 for the line and 41472
    // for MIDI, the same left and right. Comparing whole lists also fixes the order, line first.
    const std::vector<std::vector<uint32_t>> expected = {{card::kMixerLineVolume, 2, 71 * 512, 71 * 512},
                                                         {card::kMixerMidiVolume, 2, 81 * 512, 81 * 512}};
    EXPECT_EQ(sets, expected);
    EXPECT_EQ(Card().Mixer().Controls()[0].left, card::kMixerDefaultLevel);
}

TEST_F(RaveloProcess, SecondStartRestoresTheFirstWindowAndEnds) {
    const PROCESS_INFORMATION first = Start("");
    HWND window = WaitForWindow(first, false);
    ASSERT_NE(window, nullptr);
    // Minimised so that the second start has something to restore; the assertion makes sure the
    // later check cannot pass on a window that never was an icon.
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window));
    const PROCESS_INFORMATION second = Start("");
    EXPECT_EQ(ExitCode(second), 0);
    // The window may be restored only after the second process has ended, so its state is polled
    // for up to two seconds before it is checked.
    quadrel_test::WaitUntil([&] { return !IsIconic(window); }, 2000);
    EXPECT_FALSE(IsIconic(window));
    EXPECT_EQ(WindowsCaptioned(kCaption), 1);
    // A wait of zero returns at once, and a timeout means that the process handle is not
    // signalled: the first program still runs.
    EXPECT_EQ(WaitForSingleObject(first.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    // A boot-up run meanwhile runs anyway and sends the start-up preset.
    Put(setting::kLoadBootPreset, "Yes");
    Put(setting::kBootPreset, "2");
    // The first program is already open, so what it sent at its own start stays out of the
    // comparison.
    const uint32_t from = Card().NextSequence();
    EXPECT_EQ(ExitCode(Start("/BOOTUP")), 0);
    EXPECT_EQ(SentControls(from), ravelo_test::ControlText(WholePresetControls(Record(2), false)));
    EXPECT_EQ(WaitForSingleObject(first.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    Quit(first, window);
}

TEST_F(RaveloProcess, AMissingDspLibraryIsNamedAndTheWindowStillOpens) {
    Put(setting::kDspDll, "NoSuchDspLibrary.dll");
    const PROCESS_INFORMATION run = Start("");
    HWND box = WaitForWindow(run, true);
    ASSERT_NE(box, nullptr);
    char text[1024] = "";
    GetDlgItemTextA(box, kSharedBoxText, text, sizeof(text));
    char reason[512] = "";
    // The reason is fetched from the system, so the expected text follows the language of the
    // Windows it runs on.
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_MOD_NOT_FOUND,
                   MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), reason, sizeof(reason), nullptr);
    std::string why = reason;
    // System messages usually end in a full stop and a line break. Both are cut off here, and the
    // expected text adds one full stop of its own.
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == '.'))
        why.pop_back();
    EXPECT_EQ(std::string(text), "App Error 1: Can't load functions from the Dll. Most of the functions won't work! "
                                 "Error: " + why + ".");
    PostMessageA(box, WM_COMMAND, kSharedBoxFirstButton, 0);
    HWND window = WaitForWindow(run, false);
    ASSERT_NE(window, nullptr);
    Quit(run, window);
}

} // namespace
