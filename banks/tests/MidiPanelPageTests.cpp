// The MIDI panel of the Memory Explorer page with real windows, MxMidi32 and the virtual
// card's MIDI ports; the card's MIDI journal is the witness of what was sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BankFixture.h"
#include "CardServer.h"
#include "Lumora.h"
#include "Messages.h"
#include "MxMidi32.h"
#include "PanelFixture.h"
#include "Texts.h"
#include "tessaly_res.h"

namespace {

using namespace tessaly_test;

const char kCardOut[] = "Ardel 9407, Midi Out";
const char kCardIn[] = "Ardel 9407, Midi In";

struct SSent {
    int status, data1, data2;
    bool operator==(const SSent& o) const { return status == o.status && data1 == o.data1 && data2 == o.data2; }
};
std::ostream& operator<<(std::ostream& out, const SSent& s) {
    return out << std::hex << "{" << s.status << "," << s.data1 << "," << s.data2 << "}";
}

class MidiPanel : public CPanelTest {
protected:
    void SetUp() override {
        CPanelTest::SetUp();
        // A system output beside the card's own ports.
        MxMidiSetTestDevices(0, "Some Synth\0");
        WriteRegPrivateProfileString("Midi Devices", "Internal Midi Out Device Sub Name", "Ardel 9407", nullptr);
        WriteRegPrivateProfileString("Midi Devices", "Internal Midi In Device Sub Name", "Ardel 9407", nullptr);
    }
    void TearDown() override {
        CPanelTest::TearDown();
        MxMidiSetTestDevices(0, nullptr);
    }
    void OpenExplorer() {
        OpenPanel();
        panel_->SetActivePage(tessaly::CMainPanel::kExplorerPage);
        ASSERT_TRUE(Page().IsWindow());
        PumpMessages();
    }
    tessaly::CMemoryExplorer& Page() { return panel_->Explorer(); }
    // The menu id of an output (input) device by name.
    UINT DeviceId(bool output, const std::string& name) {
        const int n = output ? GetNumOutDevices() : GetNumInDevices();
        for (int i = 0; i < n; ++i) {
            char text[128] = {};
            output ? GetMidiOutDescription(i, text, sizeof(text)) : GetMidiInDescription(i, text, sizeof(text));
            if (name == text)
                return static_cast<UINT>((output ? ID_MIDI_OUT_FIRST : ID_MIDI_IN_FIRST) + i + 1);
        }
        ADD_FAILURE() << name;
        return 0;
    }
    void Choose(bool output, const std::string& name) { Page().SendMessage(WM_COMMAND, DeviceId(output, name), 0); }
    // The events the card received since `from`.
    std::vector<SSent> Sent(uint32_t from, card::VirtualCard& on = Card()) {
        std::vector<SSent> sent;
        for (const auto& entry : on.Devices().MidiJournal(from))
            if (entry.kind == card::MidiEntryKind::Event)
                sent.push_back({entry.event.status, entry.event.data1, entry.event.data2});
        return sent;
    }
    uint32_t Now(card::VirtualCard& on = Card()) { return on.Devices().NextMidiSequence(); }
    // The card takes events without answering each: wait for `count` of them.
    std::vector<SSent> SentAtLeast(uint32_t from, size_t count, card::VirtualCard& on = Card(), int most = 3000) {
        for (int waited = 0; Sent(from, on).size() < count && waited < most; waited += 20) {
            PumpMessages();
            Sleep(20);
        }
        return Sent(from, on);
    }
    bool Checked(UINT id) { return (GetMenuState(Page().MenuBar().GetMenu(), id, MF_BYCOMMAND) & MF_CHECKED) != 0; }
    // The check marks of the four advanced options, in menu order of their values.
    std::vector<bool> Options() {
        return {Checked(ID_MIDI_DISPLAY_IN), Checked(ID_MIDI_INTERNAL_ONLY), Checked(ID_MIDI_TRANSMIT_CLOCK),
                Checked(ID_MIDI_CLOSE_INACTIVE)};
    }
    static std::string Stored(const char* section, const char* name) {
        char text[128] = {};
        DWORD size = sizeof(text);
        return GetRegPrivateProfileString(section, name, "(none)", text, &size, nullptr) ? text : "(none)";
    }
    // The 25000 report of a device that cannot be had.
    static std::string CantSelect(const std::string& device) {
        return "Device(s):\n" + device + "\n can't be selected.\nIt(they) may be used by another application...";
    }
    LRESULT Press(int note) {
        MidiEvent on = {MXMIDI_AT_ONCE, 0x90, static_cast<BYTE>(note), 127, 0};
        return Page().SendMessage(UM_PLAYEVENT, reinterpret_cast<WPARAM>(&on), 1);
    }
};

TEST_F(MidiPanel, FirstPressWithAnotherOutputAsksAndIsSilentAfterYes) {
    OpenExplorer();
    Choose(true, "Some Synth");
    ASSERT_NE(Page().OutputPort(), 0u);
    AnswerMessageBoxes({kYesButton});
    const uint32_t before = Now();
    EXPECT_EQ(Press(60), 2);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].rfind("Internal Synthesiser MIDI Out device not selected.", 0), 0u);
    EXPECT_EQ(Page().OutputDevice() + ID_MIDI_OUT_FIRST + 1, DeviceId(true, kCardOut));
    EXPECT_TRUE(Sent(before).empty());
    // The next press sounds, after the patch of no choice: program change 0, control 0.
    ResetBoxes();
    EXPECT_EQ(Press(62), 0);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(SentAtLeast(before, 3), (std::vector<SSent>{{0xC0, 0, 0}, {0xB0, 0, 0}, {0x90, 62, 127}}));
    EXPECT_EQ(Page().GetDlgItemText(IDC_STATIC_MIDI_NOTE), "D3 (62)");
}

TEST_F(MidiPanel, DrumPatchChosenInTheViewPreviewsNote60OnTheDrumChannel) {
    OpenPanel();
    fixture::BankContents contents = fixture::SmallBank("DRUMBANK", 3, {{4, 2}});
    contents.drums.push_back({25, 0, 0, 0});
    const fixture::TempBankFile bank("panel-drums-" + Suffix() + ".94b", contents);
    ASSERT_TRUE(bank.Written());
    ASSERT_LE(panel_->Downloader().LoadBankFile(bank.Path()), 7);
    panel_->SetActivePage(tessaly::CMainPanel::kExplorerPage);
    PumpMessages();
    Choose(true, kCardOut);
    const uint32_t before = Now();
    Page().View().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RADIO_DRUMSETS, BN_CLICKED), 0);
    PumpMessages();
    const std::vector<SSent> preview = SentAtLeast(before, 3);
    ASSERT_GE(preview.size(), 3u);
    EXPECT_EQ(std::vector<SSent>(preview.begin(), preview.begin() + 3),
              (std::vector<SSent>{{0xB9, 0, 0}, {0xC9, 25, 0}, {0x99, 60, 127}}));
    EXPECT_EQ(Page().GetDlgItemText(IDC_STATIC_MIDI_BANK_NAME), "Bank : DRUMBANK (0)");
    EXPECT_EQ(Page().GetDlgItemText(IDC_STATIC_MIDI_INST), "Inst: 25");
    // The note off follows 500 ms later.
    const std::vector<SSent> all = SentAtLeast(before, 6);
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all.back(), (SSent{0x89, 60, 127}));
}

TEST_F(MidiPanel, LeavingThePageClosesThePortsAndComingBackReopensThem) {
    OpenExplorer();
    Choose(true, kCardOut);
    Choose(false, kCardIn);
    ASSERT_NE(Page().OutputPort(), 0u);
    ASSERT_NE(Page().InputPort(), 0u);
    panel_->SetActivePage(tessaly::CMainPanel::kDownloaderPage);
    EXPECT_EQ(Page().OutputPort(), 0u);
    EXPECT_EQ(Page().InputPort(), 0u);
    panel_->SetActivePage(tessaly::CMainPanel::kExplorerPage);
    EXPECT_NE(Page().OutputPort(), 0u);
    EXPECT_NE(Page().InputPort(), 0u);
}

TEST_F(MidiPanel, APortHeldByAnotherOpenerFallsBackToNone) {
    OpenExplorer();
    int device = -1;
    for (int i = 0; i < GetNumOutDevices(); ++i) {
        char text[128] = {};
        GetMidiOutDescription(i, text, sizeof(text));
        if (std::string(text) == kCardOut)
            device = i;
    }
    ASSERT_GE(device, 0);
    const MXPORT held = OpenMidiOut(nullptr, device, 0, 0x13320);
    ASSERT_GT(held, 32u);
    ResetBoxes();
    Choose(true, kCardOut);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CantSelect(kCardOut)});
    EXPECT_EQ(Page().OutputDevice(), -1);
    EXPECT_EQ(Page().OutputPort(), 0u);
    EXPECT_EQ(Page().MenuBar().Button(1)->Caption(), "No MIDI Out");
    CloseMidiOut(held);
}

TEST_F(MidiPanel, GuardedCallsLetGoOfTheCardsPortsOnly) {
    OpenExplorer();
    Choose(true, kCardOut);
    Choose(false, kCardIn);
    EXPECT_EQ(Page().SendMessage(UM_DSPCALL, 1, 0), 3);
    EXPECT_EQ(Page().OutputPort(), 0u);
    EXPECT_EQ(Page().InputPort(), 0u);
    EXPECT_EQ(Page().SendMessage(UM_DSPCALL, 2, 0), 0);
    EXPECT_NE(Page().OutputPort(), 0u);
    EXPECT_NE(Page().InputPort(), 0u);
    Choose(true, "Some Synth");
    EXPECT_EQ(Page().SendMessage(UM_DSPCALL, 1, 0), 1);
    EXPECT_NE(Page().OutputPort(), 0u);
}

TEST_F(MidiPanel, ABankLoadLetsGoOfTheCardsPortsAndTakesThemBack) {
    OpenExplorer();
    Choose(true, kCardOut);
    Choose(false, kCardIn);
    const fixture::TempBankFile bank("panel-load-" + Suffix() + ".94b", fixture::SmallBank("LOADBANK", 3));
    ASSERT_TRUE(bank.Written());
    panel_->SetActivePage(tessaly::CMainPanel::kDownloaderPage);
    // The option off: the ports stay open while the Bank Downloader page shows.
    Page().SendMessage(WM_COMMAND, ID_MIDI_CLOSE_INACTIVE, 0);
    Choose(true, kCardOut);
    Choose(false, kCardIn);
    ASSERT_NE(Page().OutputPort(), 0u);
    const MXPORT before = Page().OutputPort();
    const uint32_t journal = Now();
    const size_t calls = Page().DspCalls().size();
    ASSERT_LE(panel_->Downloader().LoadBankFile(bank.Path()), 7);
    const std::vector<int> seen(Page().DspCalls().begin() + static_cast<std::ptrdiff_t>(calls), Page().DspCalls().end());
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), 1);
    EXPECT_EQ(seen.back(), 2);
    // The output was reset and closed for the load, and opened again after it.
    bool reset = false;
    for (const auto& entry : Card().Devices().MidiJournal(journal))
        reset = reset || entry.kind == card::MidiEntryKind::Reset;
    EXPECT_TRUE(reset);
    EXPECT_NE(Page().OutputPort(), 0u);
    EXPECT_NE(Page().OutputPort(), before);
    EXPECT_NE(Page().InputPort(), 0u);
}

TEST_F(MidiPanel, AFloodOfMidiInIsPassedOnWithoutFreezingThePage) {
    OpenExplorer();
    Choose(true, kCardOut);
    Choose(false, kCardIn);
    Page().SendMessage(WM_COMMAND, ID_MIDI_INTERNAL_ONLY, 0);  // no question for forwarded notes
    std::vector<midi::Event> flood;
    // 2,000 events here; `cardctl midi-in` floods of 10,000 are measured in the notes.
    constexpr int kEvents = 2000;
    for (int i = 0; i < kEvents; ++i)
        flood.push_back({midi::kAtOnce, static_cast<uint8_t>(i % 2 ? 0x80 : 0x90), static_cast<uint8_t>(40 + i % 40), 100});
    const uint32_t from = Now();
    ASSERT_EQ(Card().Devices().InjectMidiIn(0, flood), 0u);
    const DWORD start = GetTickCount();
    // Every note is played with the patch before it: three messages an event (the
    // journal keeps the latest 16384 entries, its sequence counts them all).
    // One message a turn: a batch of the flood must not hold the page for the rest.
    int turns = 0;
    DWORD longest = 0;
    while (Now() - from < 3 * kEvents && GetTickCount() - start < 120000) {
        MSG message;
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            continue;
        }
        const DWORD before = GetTickCount();
        DispatchMessageA(&message);
        longest = std::max(longest, GetTickCount() - before);
        ++turns;
    }
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_GE(turns, kEvents / 32);
    EXPECT_EQ(Now() - from, 3u * kEvents);
    const std::vector<SSent> tail = Sent(Now() - 3);
    ASSERT_EQ(tail.size(), 3u);
    EXPECT_EQ(tail.back(), (SSent{0x80, 40 + (kEvents - 1) % 40, 100}));
    std::printf("MIDI In flood: %d events passed on in %lu ms, in %d turns of the message loop, the longest %lu ms\n",
                kEvents, static_cast<unsigned long>(elapsed), turns, static_cast<unsigned long>(longest));
    // The page still answers.
    EXPECT_EQ(Page().SendMessage(UM_DSPCALL, 2, 0), 0);
}

TEST_F(MidiPanel, ACardThatStopsUnderOpenPortsLeavesThePageUsable) {
    OpenPanel();
    // The MIDI ports of a card of this test's own, which can stop; the DSP library stays
    // with the suite's card.
    char suiteCard[MAX_PATH] = {};
    GetEnvironmentVariableA("QUADREL_CARD_PIPE", suiteCard, sizeof(suiteCard));
    const std::string pipe = "\\\\.\\pipe\\quadrel-tessaly-stopping-" + Suffix();
    card::VirtualCard other(1);
    auto server = std::make_unique<card::CCardServer>(other);
    ASSERT_TRUE(server->Start(pipe));
    SetEnvironmentVariableA("QUADREL_CARD_PIPE", pipe.c_str());
    panel_->SetActivePage(tessaly::CMainPanel::kExplorerPage);
    PumpMessages();
    Page().SendMessage(WM_COMMAND, ID_MIDI_INTERNAL_ONLY, 0);  // no question: every press is sent
    Choose(true, kCardOut);
    Choose(false, kCardIn);
    ASSERT_NE(Page().OutputPort(), 0u);
    ASSERT_NE(Page().InputPort(), 0u);
    uint32_t from = Now(other);
    EXPECT_EQ(Press(60), 0);
    EXPECT_EQ(SentAtLeast(from, 3, other).size(), 3u);

    const UINT inId = DeviceId(false, kCardIn);
    server->Stop();
    ResetBoxes();
    // The input ends with the card: the page is told at once, reports it as a failed
    // open and falls back to none.
    for (int waited = 0; Page().InputPort() != 0 && waited < 5000; waited += 20) {
        PumpMessages();
        Sleep(20);
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CantSelect(kCardIn)});
    EXPECT_EQ(Page().InputPort(), 0u);
    EXPECT_EQ(Page().InputDevice(), -1);
    EXPECT_EQ(Page().MenuBar().Button(0)->Caption(), "No MIDI In");
    // The next press fails at the card: the output is let go, reported and replaced.
    ResetBoxes();
    EXPECT_EQ(Press(62), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CantSelect(kCardOut)});
    EXPECT_EQ(Page().OutputPort(), 0u);
    EXPECT_EQ(Page().OutputDevice(), -1);
    EXPECT_EQ(Page().MenuBar().Button(1)->Caption(), "No MIDI Out");
    // Presses are dropped now, without a word; leaving and coming back has nothing to
    // reopen.
    EXPECT_EQ(Press(64), 0);
    panel_->SetActivePage(tessaly::CMainPanel::kDownloaderPage);
    panel_->SetActivePage(tessaly::CMainPanel::kExplorerPage);
    EXPECT_EQ(BoxTexts().size(), 1u);
    // Choosing the input while the card is away is a failed open (the page's menu still
    // lists it).
    ResetBoxes();
    Page().SendMessage(WM_COMMAND, inId, 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CantSelect(kCardIn)});
    EXPECT_EQ(Page().InputPort(), 0u);

    // The card back: choosing its ports again opens them, the output plays and the
    // input is passed on to it.
    server = std::make_unique<card::CCardServer>(other);
    ASSERT_TRUE(server->Start(pipe));
    ResetBoxes();
    Choose(true, kCardOut);
    Choose(false, kCardIn);
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_NE(Page().OutputPort(), 0u);
    ASSERT_NE(Page().InputPort(), 0u);
    from = Now(other);
    EXPECT_EQ(Press(65), 0);
    EXPECT_EQ(SentAtLeast(from, 3, other), (std::vector<SSent>{{0xC0, 0, 0}, {0xB0, 0, 0}, {0x90, 65, 127}}));
    from = Now(other);
    ASSERT_EQ(other.Devices().InjectMidiIn(0, {{midi::kAtOnce, 0x90, 67, 90}}), 0u);
    EXPECT_EQ(SentAtLeast(from, 3, other), (std::vector<SSent>{{0xC0, 0, 0}, {0xB0, 0, 0}, {0x90, 67, 90}}));
    ClosePanel();
    SetEnvironmentVariableA("QUADREL_CARD_PIPE", suiteCard);
}

TEST_F(MidiPanel, OptionsAreSavedReadBackAndDefaulted) {
    const char section[] = "Midi Advanced Options";
    WriteRegPrivateProfileString(section, "Transmit Midi Clock", "maybe", nullptr);  // neither: the default
    OpenExplorer();
    EXPECT_EQ(Options(), (std::vector<bool>{false, true, false, true}));
    for (UINT id : {ID_MIDI_DISPLAY_IN, ID_MIDI_INTERNAL_ONLY, ID_MIDI_TRANSMIT_CLOCK, ID_MIDI_CLOSE_INACTIVE})
        Page().SendMessage(WM_COMMAND, id, 0);
    EXPECT_EQ(Options(), (std::vector<bool>{true, false, true, false}));
    Page().SendMessage(WM_COMMAND, ID_MIDI_SAVE_OPTIONS, 0);
    EXPECT_EQ(Stored(section, "Display Midi In Events"), "Yes");
    EXPECT_EQ(Stored(section, "Mouse Keyboard for Internal Synth. only"), "No");
    EXPECT_EQ(Stored(section, "Transmit Midi Clock"), "Yes");
    EXPECT_EQ(Stored(section, "Close Midi Port when Midi Panel not Active"), "No");

    // Default configuration sets the marks and stores nothing.
    Page().SendMessage(WM_COMMAND, ID_MIDI_DEFAULT_OPTIONS, 0);
    EXPECT_EQ(Options(), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(Stored(section, "Display Midi In Events"), "Yes");

    // The next start reads what was saved.
    ClosePanel();
    OpenExplorer();
    EXPECT_EQ(Options(), (std::vector<bool>{true, false, true, false}));
    Page().SendMessage(WM_COMMAND, ID_MIDI_DEFAULT_OPTIONS, 0);
    Page().SendMessage(WM_COMMAND, ID_MIDI_SAVE_OPTIONS, 0);
    EXPECT_EQ(Stored(section, "Display Midi In Events"), "No");
    EXPECT_EQ(Stored(section, "Mouse Keyboard for Internal Synth. only"), "Yes");
    EXPECT_EQ(Stored(section, "Transmit Midi Clock"), "No");
    EXPECT_EQ(Stored(section, "Close Midi Port when Midi Panel not Active"), "Yes");
}

TEST_F(MidiPanel, TheSavedDevicesAreChosenAtTheNextStart) {
    const char section[] = "Midi Devices";
    OpenExplorer();
    Choose(true, kCardOut);
    Choose(false, kCardIn);
    Page().SendMessage(WM_COMMAND, ID_MIDI_SAVE_DEVICES, 0);
    EXPECT_EQ(Stored(section, "Midi Out"), kCardOut);
    EXPECT_EQ(Stored(section, "Midi In"), kCardIn);

    ClosePanel();
    OpenExplorer();
    EXPECT_EQ(Page().OutputDevice() + ID_MIDI_OUT_FIRST + 1, DeviceId(true, kCardOut));
    EXPECT_EQ(Page().InputDevice() + ID_MIDI_IN_FIRST + 1, DeviceId(false, kCardIn));
    EXPECT_NE(Page().OutputPort(), 0u);
    EXPECT_NE(Page().InputPort(), 0u);
    EXPECT_EQ(Page().MenuBar().Button(1)->Caption(), kCardOut);

    // No device saved is "No", and nothing is opened from it.
    Page().SendMessage(WM_COMMAND, ID_MIDI_OUT_FIRST, 0);
    Page().SendMessage(WM_COMMAND, ID_MIDI_IN_FIRST, 0);
    Page().SendMessage(WM_COMMAND, ID_MIDI_SAVE_DEVICES, 0);
    EXPECT_EQ(Stored(section, "Midi Out"), "No");
    EXPECT_EQ(Stored(section, "Midi In"), "No");
    ClosePanel();
    OpenExplorer();
    EXPECT_EQ(Page().OutputDevice(), -1);
    EXPECT_EQ(Page().InputDevice(), -1);
}

} // namespace
