// The exclusion service and the port test without a driver: the service switched off,
// the driver missing, and mode 0 over a listed set of wave devices.
#include <windows.h>
#include <mmsystem.h>

#include <vector>

#include "DialogTestSupport.h"
#include "lumora_res.h"

using lumora_test::ScriptedTest;
using lumora_test::Shown;
using lumora_test::ShownDialogs;
using lumora_test::Script;

namespace {

class Exclusion : public ScriptedTest {};
class PortTest : public ScriptedTest {};

// The same question as over the card, but mode 0 puts a newline before each device name rather
// than after it, so the expected text is joined differently in ModeZeroProbesTheMatchingDevices.
const char* kQuestionStart = "Some Midi/Wave devices using the Digital Signal Processor are still playing :";
const char* kQuestionEnd =
    ".\nPlease Close this(those) device(s) and Retry."
    "\nIgnoring this message may cause the sound board to crash (Hard Reset needed)";

// Mind the argument order: `mode` stands before the two counters here but comes last in
// TestDSPPorts.
BOOL RunPortTest(BOOL tryOpen, DWORD mode, DWORD* outputs, DWORD* reserved) {
    return TestDSPPorts("Ardel 9407, Wave nb", "Ardel 9407, Wave Record", "Ardel 9407, Midi Out",
                        "Ardel 9407, Midi In", tryOpen, outputs, reserved, mode);
}

} // namespace

// The driver name is one that cannot load, so an attempt to reach the driver would give 0xFFFD and
// a message. Success without a dialog shows that the switch is looked at first, whatever the id,
// even 255.
TEST_F(Exclusion, ServiceOffNeedsNoDriver) {
    SetString("Driver Name", "NoSuchQuadrelDriver");
    SetNumber("No Protection", 1);
    for (UINT id : {1u, 2u, 4u, 8u, 18u, 20u, 255u}) {
        EXPECT_EQ(ApplicationProtectionRegister(id, 1), 0xFFFFu) << id;
        EXPECT_EQ(ApplicationProtectionUnregister(id, 0), 0xFFFFu) << id;
    }
    EXPECT_EQ(GetShownDialogCount(), 0u);
}

TEST_F(Exclusion, MissingDriverIsTold) {
    SetString("Driver Name", "NoSuchQuadrelDriver");
    SetNumber("No Protection", 0);  // present but zero: the service is on
    Script({IDC_MESSAGE_BUTTON1});
    EXPECT_EQ(ApplicationProtectionRegister(1, 1), 0xFFFDu);
    std::vector<Shown> shown = ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].record.dialog, UINT(IDD_MESSAGE_BOX));
    // The error box carries the name of the program being registered, Tessaly for id 1, not the
    // software manager's caption used by the conflict dialog.
    EXPECT_STREQ(shown[0].record.caption, "Tessaly");
    EXPECT_EQ(shown[0].Text(IDC_MESSAGE_TEXT),
              "Application Protection Error 1: Quadrel Series Drivers not loaded. The card may not be (well) "
              "installed. Please install it again.");

    // A new script also clears the record of shown dialogs, so the zero below counts from here.
    // Unregister reports the missing driver by returning 0, without a message.
    Script({});
    EXPECT_EQ(ApplicationProtectionUnregister(1, 0), 0u);
    EXPECT_EQ(GetShownDialogCount(), 0u);
}

TEST_F(Exclusion, MissingDriverIsToldInTheCurrentLanguage) {
    SetString("Driver Name", "NoSuchQuadrelDriver");
    InitAppLanguageFrom(0x0407);
    Script({IDC_MESSAGE_BUTTON1});
    // The second argument is 0, yet the message appears: that flag silences the explanation of a
    // conflict, not the driver error.
    EXPECT_EQ(ApplicationProtectionRegister(8, 0), 0xFFFDu);
    std::vector<Shown> shown = ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_STREQ(shown[0].record.caption, "Ravelo");
    EXPECT_EQ(shown[0].Text(IDC_MESSAGE_TEXT).rfind("Anwendungsschutzfehler 1: ", 0), 0u);
}

// With the service off, registering succeeds at once, so the mode 1 probes find both ports free.
TEST_F(PortTest, ServiceOffFindsThePortsFree) {
    SetNumber("No Protection", 1);
    EXPECT_EQ(RunPortTest(TRUE, 1, nullptr, nullptr), TRUE);
    EXPECT_EQ(GetShownDialogCount(), 0u);
}

// A probe that cannot reach the driver counts its port as busy. Both probes fail, which gives two
// error boxes before the question, so the question is the third entry.
TEST_F(PortTest, WithoutTheDriverBothPortsCountAsBusy) {
    SetString("Driver Name", "NoSuchQuadrelDriver");
    // the driver error for each port, then the question: Abort
    Script({IDC_MESSAGE_BUTTON1, IDC_MESSAGE_BUTTON1, IDC_MESSAGE_BUTTON1});
    EXPECT_EQ(RunPortTest(TRUE, 1, nullptr, nullptr), FALSE);
    std::vector<Shown> shown = ShownDialogs();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_STREQ(shown[2].record.caption, "Quadrel Series Software Manager");
    EXPECT_EQ(shown[2].record.style, UINT(MB_ABORTRETRYIGNORE));
    EXPECT_EQ(shown[2].Text(IDC_MESSAGE_TEXT),
              std::string(kQuestionStart) + "Ardel 9407, Wave nb 1...8\nArdel 9407, Wave Record\n" + kQuestionEnd);
}

// The second field marks a recording device, the third whether opening it succeeds: "Wave nb 1"
// opens and is not listed as busy. "Other card" matches neither name, so it is neither probed nor
// counted.
TEST_F(PortTest, ModeZeroProbesTheMatchingDevices) {
    const LUMORA_WAVE_DEVICE devices[] = {
        {"Ardel 9407, Wave nb 1", FALSE, TRUE},
        {"Other card, Wave Out", FALSE, FALSE},
        {"Ardel 9407, Wave nb 2", FALSE, FALSE},
        {"Ardel 9407, Wave Record", TRUE, FALSE},
    };
    // answers: the button clicked on the question, and the result
    struct Case { std::vector<UINT> answers; BOOL result; size_t questions; };
    const Case cases[] = {
        {{IDC_MESSAGE_BUTTON3}, TRUE, 1},                        // Ignore
        {{IDC_MESSAGE_BUTTON1}, FALSE, 1},                       // Abort
        {{LUMORA_ANSWER_CLOSE}, FALSE, 1},                       // closed
        {{IDC_MESSAGE_BUTTON2, IDC_MESSAGE_BUTTON1}, FALSE, 2},  // Retry, still busy, Abort
        {{IDC_MESSAGE_BUTTON2, IDC_MESSAGE_BUTTON3}, TRUE, 2},   // Retry, still busy, Ignore
    };
    for (const Case& c : cases) {
        unsigned probes = 0;
        SetWaveDevicesForTests(devices, 4, &probes);
        Script(c.answers);
        // Both counters start at 77 so that a value the call failed to write would show.
        DWORD outputs = 77;
        DWORD reserved = 77;
        EXPECT_EQ(RunPortTest(TRUE, 0, &outputs, &reserved), c.result);
        // The count covers the two matching playback devices, not the record one, and it stays at
        // 2 after a Retry instead of adding up to 4.
        EXPECT_EQ(outputs, 2u);
        EXPECT_EQ(reserved, 0u);
        // Each round opens the three matching devices once, including the one that was free
        // before: one question means 3 probes, a Retry makes it 6.
        EXPECT_EQ(probes, 3u * c.questions);
        const std::vector<Shown> shown = ShownDialogs();
        ASSERT_EQ(shown.size(), c.questions);
        for (const Shown& s : shown)
            EXPECT_EQ(s.Text(IDC_MESSAGE_TEXT), std::string(kQuestionStart) +
                                                    "\nArdel 9407, Wave nb 2\nArdel 9407, Wave Record" + kQuestionEnd);
    }
}

// With tryOpen FALSE the devices are matched by name but not opened. All four would fail to open,
// yet the result is TRUE without a question, and the three playback devices are counted.
TEST_F(PortTest, ModeZeroWithoutOpeningOnlyCounts) {
    const LUMORA_WAVE_DEVICE devices[] = {
        {"Ardel 9407, Wave nb 1", FALSE, FALSE},
        {"Ardel 9407, Wave nb 2", FALSE, FALSE},
        {"Ardel 9407, Wave nb 3", FALSE, FALSE},
        {"Ardel 9407, Wave Record", TRUE, FALSE},
    };
    unsigned probes = 0;
    SetWaveDevicesForTests(devices, 4, &probes);
    DWORD outputs = 0;
    // Starts at a non-zero value to show that the call writes 0 here even when it only counts.
    DWORD reserved = 5;
    EXPECT_EQ(RunPortTest(FALSE, 0, &outputs, &reserved), TRUE);
    EXPECT_EQ(outputs, 3u);
    EXPECT_EQ(reserved, 0u);
    EXPECT_EQ(probes, 0u);
    EXPECT_EQ(GetShownDialogCount(), 0u);
}

TEST_F(PortTest, ModeZeroOnTheSystemsDevices) {
    // Whatever devices this system has, a test that may not open them finds none busy.
    DWORD outputs = 99;
    // No device list is set, so the real system is asked. Names may or may not match on a given
    // machine, which is why only the upper bound of the count is checked. The second counter may
    // be null.
    EXPECT_EQ(RunPortTest(FALSE, 0, &outputs, nullptr), TRUE);
    EXPECT_LE(outputs, waveOutGetNumDevs());
    EXPECT_EQ(GetShownDialogCount(), 0u);
}
