// The Surround page: the marker and the surround values it sends, the leave-page
// refusals, the speaker test and the 3D mouse heard on the card's wave output (what left
// each speaker, with the gains of each moment), the joystick on the card's game port,
// and the faults of the wave output and the sound files.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "CardDeviceRequests.h"
#include "CardWaveOutputs.h"
#include "ConsoleFixture.h"
#include "DeviceView.h"
#include "ProgramTests.h"
#include "Texts.h"
#include "core/Surround.h"
#include "ravelo_res.h"

namespace {

using namespace ravelo;
using namespace ravelo_test;

constexpr uint32_t kSoundFrames = 4410;  // a tenth of a second
// Two seconds: a sound that outlasts the checks made while it plays, however slow the machine.
constexpr uint32_t kLongSoundFrames = 2 * 44100;
// The longest a test waits for what the card's real-time playing and the joystick's
// capture bring, on a loaded machine.
constexpr DWORD kWaitMs = 15000;
const char* const kSpeakerFiles[5] = {"o1l.pcm", "o1r.pcm", "o2l.pcm", "o2r.pcm", "ok.pcm"};

// One frame of the card's recording: front left, front right, rear left, rear right.
using Frame = std::array<int16_t, 4>;
// Runs of equal frames: the frame and how many times it came in a row.
using Runs = std::vector<std::pair<Frame, size_t>>;

// Stand-in joysticks listed before the card's game port, for as long as the object lives.
class CStandInJoysticks {
public:
    explicit CStandInJoysticks(const std::vector<std::string>& names) {
        devices::SetTestSystemDevices(devices::DeviceKind::Joystick, &names);
    }
    ~CStandInJoysticks() { devices::SetTestSystemDevices(devices::DeviceKind::Joystick, nullptr); }
    CStandInJoysticks(const CStandInJoysticks&) = delete;
    CStandInJoysticks& operator=(const CStandInJoysticks&) = delete;
};

const char kManyJoysticks[] = "Found more than one active joystick. Using the first one for control...";
const char kCantCapture[] = "Can't open first joystick device!...";

class SurroundPage : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        sounds_ = folder_ + "\\sounds";
        std::filesystem::create_directories(sounds_);
        // Each speaker's sound holds its own constant sample, so the recording tells them apart.
        for (int i = 0; i < 5; ++i)
            WriteSound(kSpeakerFiles[i], static_cast<int16_t>(1000 * (i + 1)), kSoundFrames);
        for (int i = 0; i < 5; ++i)
            WriteSound("son" + std::to_string(i + 1) + ".pcm", static_cast<int16_t>(100 * (i + 1)), kSoundFrames);
        WriteSetting(setting::kSoundPath, sounds_);
        WriteSetting(setting::kWaveSubName, "Ardel 9407, Wave nb");
    }
    void WriteSound(const std::string& name, int16_t sample, size_t frames) {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < frames; ++i) {
            bytes.push_back(static_cast<uint8_t>(sample & 0xFF));
            bytes.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
        }
        WriteFile(sounds_ + "\\" + name, bytes);
    }
    // Opens on preset 2 with the Surround page active; the boxes of the page's start
    // are kept.
    void OpenSeeingBoxes(int volume = 0, int delay = 0) {
        PresetImage image = Numbered(4);
        EffectsPreset preset;
        image.Read(2, &preset);
        preset.Set(field::kSurroundVolume, volume);
        preset.Set(field::kSurroundDelay, delay);
        image.Write(2, preset);
        Answer({});
        OpenPanel(image);
        ASSERT_TRUE(panel_->SetActivePage(CMainPanel::kSurroundPage));
        Pump();
    }
    void Open(int volume = 0, int delay = 0) {
        OpenSeeingBoxes(volume, delay);
        Answer({});
    }
    CSurroundPanel& Surround() { return panel_->Surround(); }
    // A press of the left button at a point of the picture, then its release.
    void Press(int x, int y) {
        const RECT p = Surround().Picture();
        Surround().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.left + x, p.top + y));
        Surround().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.left + x, p.top + y));
        Pump();
    }
    void ClickOn(int button) {
        Surround().SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                               reinterpret_cast<LPARAM>(Surround().GetDlgItem(button).GetSafeHwnd()));
        Pump();
    }
    void ChooseControl(int choice) {
        Surround().SendDlgItemMessage(IDC_COMBO_CONTROL, CB_SETCURSEL, static_cast<WPARAM>(choice));
        Surround().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COMBO_CONTROL, CBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(Surround().GetDlgItem(IDC_COMBO_CONTROL).GetSafeHwnd()));
        Pump();
    }
    void EnterFourSpeakerMode() {
        ClickOn(IDC_BUTTON_MODE);
        ASSERT_TRUE(Surround().FourSpeakerMode());
        Card().WaveOutputs().ClearAll();
    }
    // What the card's first wave output played, as runs of equal frames.
    Runs Recorded() {
        size_t total = 0;
        const std::vector<int16_t> samples = Card().WaveOutputs().Recording(0, 0, card::kWaveRecordLimit, total);
        Runs runs;
        for (size_t i = 0; i + 4 <= samples.size(); i += 4) {
            const Frame frame = {samples[i], samples[i + 1], samples[i + 2], samples[i + 3]};
            if (runs.empty() || runs.back().first != frame)
                runs.push_back({frame, 0});
            ++runs.back().second;
        }
        return runs;
    }
    // The speaker gains of the card's first wave channel.
    SpeakerLevels Gains() {
        const card::WaveChannel c = Card().Channels()[0];
        return {c.mainLeft, c.mainRight, c.auxLeft, c.auxRight};
    }
    std::string Message(UINT id) { return Text(id); }
    // How many of the boxes since the last script showed `text`.
    static int Shown(const std::string& text) {
        const std::vector<std::string> boxes = BoxTexts();
        return static_cast<int>(std::count(boxes.begin(), boxes.end(), text));
    }

    std::string sounds_;
};

TEST_F(SurroundPage, TheMarkerSetsTheSurroundVolumeAndDelay) {
    Open(255, 127);
    EXPECT_EQ(Surround().Marker().x, 6);
    EXPECT_EQ(Surround().Marker().y, 5);
    const int w = Surround().Picture().right - Surround().Picture().left;
    struct Case {
        int x, y;
        const char* sent;
        const char* volume;
        const char* delay;
    };
    const Case twoOutputs[] = {
        {95, 56, "48:0 49:0 51:0 50:0", "0", "0"},
        {6, 5, "48:255 49:127 51:0 50:0", "255", "127"},
        {w - 5, 30, "48:255 49:64 51:0 50:0", "255", "64"},  // the top right mirrors the top left
        {20, 140, "", "255", "64"},                          // the bottom needs four outputs
    };
    for (const Case& c : twoOutputs) {
        const uint32_t from = Card().NextSequence();
        Press(c.x, c.y);
        EXPECT_EQ(Sent(from), c.sent) << c.x << "," << c.y;
        EXPECT_EQ(Surround().GetDlgItemText(IDC_STATIC_SURROUND_VOLUME), c.volume);
        EXPECT_EQ(Surround().GetDlgItemText(IDC_STATIC_SURROUND_DELAY), c.delay);
    }
    EXPECT_EQ(panel_->StatusText(2), "002 (*)");

    uint32_t from = Card().NextSequence();
    ClickOn(IDC_BUTTON_OUTPUTS);
    EXPECT_EQ(Sent(from), "48:255 49:64 51:127 50:0");
    EXPECT_EQ(Surround().GetDlgItemText(IDC_BUTTON_OUTPUTS), "4 Outs");
    from = Card().NextSequence();
    Press(20, 140);  // bottom left: (x - left, bottom - y)
    EXPECT_EQ(Sent(from), "48:214 49:99 51:127 50:0");
    EXPECT_EQ(console_->Preset().Raw(field::kSurroundVolume), 214);
    EXPECT_EQ(console_->Preset().Raw(field::kSurroundDelay), 99);
}

TEST_F(SurroundPage, LeavingIsRefusedInOrderAndQuitLeavesTheFourSpeakerModeFirst) {
    Open();
    uint32_t from = Card().NextSequence();
    EnterFourSpeakerMode();
    EXPECT_EQ(Sent(from).rfind("110:0 ", 0), 0u) << Sent(from);  // surround off, then the whole preset
    EXPECT_FALSE(panel_->GetDlgItem(IDOK).IsWindowEnabled());
    EXPECT_EQ(Surround().GetDlgItemText(IDC_BUTTON_MODE), "Back to Surrnd.");
    EXPECT_FALSE(Surround().GetDlgItem(IDC_STATIC_SURROUND_VOLUME).IsWindowVisible());
    ClickOn(IDC_BUTTON_BOOST);
    ASSERT_TRUE(Surround().ThreeDRunning());
    EXPECT_FALSE(Surround().GetDlgItem(IDC_BUTTON_MODE).IsWindowEnabled());
    EXPECT_TRUE(Surround().GetDlgItem(IDC_COMBO_CONTROL).IsWindowVisible());

    const auto tryLeaving = [&](UINT expected) {
        Answer({});
        EXPECT_FALSE(panel_->SetActivePage(CMainPanel::kGeneralPage));
        EXPECT_EQ(panel_->GetActiveIndex(), CMainPanel::kSurroundPage);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(expected)});
    };
    tryLeaving(IDS_LEAVE_FOUR_SPEAKERS);
    WriteSetting(setting::kAllowFourSpeakerMode, "Yes");
    tryLeaving(IDS_STOP_MOUSE_FIRST);
    ClickOn(IDC_BUTTON_BOOST);
    // A first sound long enough to outlast what follows, however slow the machine.
    WriteSound("o1l.pcm", 1000, 30 * 44100);
    ClickOn(IDC_BUTTON_OUTPUTS);
    ASSERT_TRUE(Surround().Testing());
    tryLeaving(IDS_STOP_TEST_FIRST);
    // Quit is refused the same way while the test runs.
    Answer({});
    panel_->SendMessage(PSM_PRESSBUTTON, PSBTN_CANCEL);
    Pump();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(IDS_STOP_TEST_FIRST)});
    ClickOn(IDC_BUTTON_OUTPUTS);
    EXPECT_FALSE(Surround().Testing());

    from = Card().NextSequence();
    panel_->SendMessage(PSM_PRESSBUTTON, PSBTN_CANCEL);
    Pump();
    EXPECT_EQ(Sent(from).rfind("110:127 ", 0), 0u) << Sent(from);  // surround back on
    EXPECT_EQ(PropSheet_GetCurrentPageHwnd(panel_->GetSafeHwnd()), nullptr);  // closed
}

TEST_F(SurroundPage, TheSpeakerTestSoundsEachSpeakerInTurnThenAll) {
    Open();
    EnterFourSpeakerMode();
    WriteSound(kSpeakerFiles[0], 1000, kLongSoundFrames);
    ClickOn(IDC_BUTTON_OUTPUTS);
    ASSERT_TRUE(Surround().Testing());
    EXPECT_EQ(Surround().GetDlgItemText(IDC_BUTTON_OUTPUTS), "Stop Config.");
    EXPECT_FALSE(Surround().GetDlgItem(IDC_BUTTON_BOOST).IsWindowEnabled());
    EXPECT_TRUE(PumpUntil([&] { return !Surround().Testing(); }, kWaitMs));
    const Runs expected = {{{1000, 0, 0, 0}, kLongSoundFrames},
                           {{0, 2000, 0, 0}, kSoundFrames},
                           {{0, 0, 3000, 0}, kSoundFrames},
                           {{0, 0, 0, 4000}, kSoundFrames},
                           {{5000, 5000, 5000, 5000}, kSoundFrames}};
    EXPECT_EQ(Recorded(), expected);
    EXPECT_EQ(Surround().GetDlgItemText(IDC_BUTTON_OUTPUTS), "4 Speak. Config.");
}

TEST_F(SurroundPage, ASpeakerBoxPlaysThatSpeakerAlone) {
    Open();
    EnterFourSpeakerMode();
    const int h = Surround().Picture().bottom - Surround().Picture().top;
    WriteSound(kSpeakerFiles[2], 3000, kLongSoundFrames);
    Press(10, h - 10);  // rear left
    ASSERT_TRUE(Surround().Testing());
    EXPECT_TRUE(PumpUntil([&] { return !Surround().Testing(); }, kWaitMs));
    EXPECT_EQ(Recorded(), (Runs{{{0, 0, 3000, 0}, kLongSoundFrames}}));
    EXPECT_EQ(Gains(), (SpeakerLevels{0, 0, 65535, 0}));
}

TEST_F(SurroundPage, TheThreeDMouseSetsTheFourGainsOfItsPoint) {
    Open();
    EnterFourSpeakerMode();
    EXPECT_EQ(Surround().ControlChoice(), CSurroundPanel::kControlMouse);  // no joystick
    ClickOn(IDC_BUTTON_BOOST);
    ASSERT_TRUE(Surround().ThreeDRunning());
    const RECT p = Surround().Picture();
    const int w = p.right - p.left, h = p.bottom - p.top;
    // The listener: the omnidirectional part alone, full on every speaker.
    Press(kListenerX, kListenerY);
    EXPECT_EQ(Gains(), (SpeakerLevels{65535, 65535, 65535, 65535}));
    // Straight ahead: both fronts alike, the rears only the omnidirectional trace.
    Press(kListenerX, 20);
    EXPECT_NEAR(Gains().frontLeft, Gains().frontRight, 1.0);
    EXPECT_GT(Gains().frontLeft, 40000u);
    EXPECT_LT(Gains().rearLeft, 100u);
    for (const Spot& at : {Spot{30, 30}, Spot{250, 140}, Spot{200, 40}, Spot{40, 130}}) {
        Press(at.x, at.y);
        EXPECT_EQ(Surround().ThreeDPoint().x, at.x);
        EXPECT_EQ(Gains(), ThreeDGainsAt(at.x, at.y, w, h)) << at.x << "," << at.y;
    }
    // The looping 3D sound ("son1.pcm") leaves the card with the gains of the moment.
    const SpeakerLevels g = Gains();
    const Frame now = {card::Scaled(100, static_cast<uint16_t>(g.frontLeft)),
                       card::Scaled(100, static_cast<uint16_t>(g.frontRight)),
                       card::Scaled(100, static_cast<uint16_t>(g.rearLeft)),
                       card::Scaled(100, static_cast<uint16_t>(g.rearRight))};
    EXPECT_TRUE(PumpUntil([&] { return !Recorded().empty() && Recorded().back().first == now; }, kWaitMs));
    Surround().SendMessage(WM_COMMAND, MAKEWPARAM(ID_SOUND_FIRE, 0), 0);
    EXPECT_EQ(Surround().Sound(), 2);
    ClickOn(IDC_BUTTON_BOOST);
    EXPECT_FALSE(Surround().ThreeDRunning());
}

TEST_F(SurroundPage, TheJoystickOnTheGamePortMovesTheSoundAndItsButtonsChangeIt) {
    ASSERT_EQ(Card().GamePort().Set({true, 32768, 32768, 0}), 0u);
    Open();
    EXPECT_EQ(Surround().ControlChoice(), CSurroundPanel::kControlJoystick);
    EXPECT_FALSE(Surround().JoystickCaptured());  // tried at start, then released
    EnterFourSpeakerMode();
    ClickOn(IDC_BUTTON_BOOST);
    ASSERT_TRUE(Surround().ThreeDRunning());
    ASSERT_TRUE(Surround().JoystickCaptured());
    const RECT p = Surround().Picture();
    const int w = p.right - p.left, h = p.bottom - p.top;

    // Moved from outside, as a user types it.
    quadrel_test::CStartedPrograms programs(10000);
    EXPECT_EQ(programs.ExitCode(programs.Start("cardctl.exe", "joystick 0 0 0")), 0);
    EXPECT_TRUE(
        PumpUntil([&] { return Surround().ThreeDPoint().x == 6 && Surround().ThreeDPoint().y == 5; }, kWaitMs))
        << Surround().ThreeDPoint().x << "," << Surround().ThreeDPoint().y;  // held inside the 3D area
    EXPECT_EQ(Gains(), ThreeDGainsAt(6, 5, w, h));
    ASSERT_EQ(Card().GamePort().Set({true, 49152, 16384, 0}), 0u);
    const Spot mapped = JoystickPoint(49152, 16384, 0, 65535, 0, 65535, w, h);
    EXPECT_TRUE(PumpUntil([&] { return Surround().ThreeDPoint().x == mapped.x; }, kWaitMs));
    EXPECT_EQ(Surround().ThreeDPoint().y, mapped.y);
    EXPECT_EQ(mapped.x, w * 3 / 4);

    // Buttons 1 and 3 the next sound, 2 and 4 the previous one, round the five.
    const struct {
        uint32_t buttons;
        int sound;
    } presses[] = {{1, 1}, {4, 2}, {2, 1}, {8, 0}, {2, 4}};
    for (const auto& press : presses) {
        ASSERT_EQ(Card().GamePort().Set({true, 49152, 16384, press.buttons}), 0u);
        EXPECT_TRUE(PumpUntil([&] { return Surround().Sound() == press.sound; }, kWaitMs)) << press.buttons;
        ASSERT_EQ(Card().GamePort().Set({true, 49152, 16384, 0}), 0u);
        Sleep(250);
        Pump();
    }

    // Unplugged: back to the mouse, told, and the 3D mouse goes on.
    ASSERT_EQ(Card().GamePort().Set({false, 0, 0, 0}), 0u);
    EXPECT_TRUE(PumpUntil([&] { return !Surround().JoystickCaptured(); }, kWaitMs));
    EXPECT_EQ(Surround().ControlChoice(), CSurroundPanel::kControlMouse);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(IDS_NO_JOYSTICK)});
    EXPECT_TRUE(Surround().ThreeDRunning());
    Press(30, 30);
    EXPECT_EQ(Gains(), ThreeDGainsAt(30, 30, w, h));
}

TEST_F(SurroundPage, WithTwoJoysticksTheFirstIsTakenAndTheUserTold) {
    const CStandInJoysticks sticks({"Test Stick"});
    ASSERT_EQ(Card().GamePort().Set({true, 32768, 32768, 0}), 0u);  // and one on the card's game port
    OpenSeeingBoxes();
    // The page's try at its start tells (once, among the console's start-up boxes),
    // preselects the joystick and lets it go again.
    EXPECT_EQ(Shown(kManyJoysticks), 1);
    EXPECT_EQ(Surround().ControlChoice(), CSurroundPanel::kControlJoystick);
    EXPECT_FALSE(Surround().JoystickCaptured());
    EnterFourSpeakerMode();
    Answer({});
    ClickOn(IDC_BUTTON_BOOST);
    ASSERT_TRUE(Surround().ThreeDRunning());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kManyJoysticks});
    ASSERT_TRUE(Surround().JoystickCaptured());
    EXPECT_EQ(Surround().Joystick().name, "Test Stick");
    EXPECT_EQ(Surround().ControlChoice(), CSurroundPanel::kControlJoystick);
}

TEST_F(SurroundPage, AJoystickThatCannotBeCapturedLeavesTheMouse) {
    const CStandInJoysticks sticks({"Test Stick"});
    // Held by another program's window: the page lists it but cannot capture it.
    auto held = devices::CJoystickCapture::Open(devices::ListDevices(devices::DeviceKind::Joystick).at(0), 0,
                                                CSurroundPanel::kJoystickPeriodMs, 0);
    ASSERT_NE(held, nullptr);
    OpenSeeingBoxes();
    EXPECT_EQ(Shown(kCantCapture), 1);
    EXPECT_EQ(Surround().ControlChoice(), CSurroundPanel::kControlMouse);
    EnterFourSpeakerMode();
    ClickOn(IDC_BUTTON_BOOST);
    ASSERT_TRUE(Surround().ThreeDRunning());
    Answer({});
    ChooseControl(CSurroundPanel::kControlJoystick);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kCantCapture, Message(IDS_NO_JOYSTICK)}));
    EXPECT_EQ(Surround().Joystick().name, "Test Stick");
    EXPECT_FALSE(Surround().JoystickCaptured());
    EXPECT_EQ(Surround().ControlChoice(), CSurroundPanel::kControlMouse);
    // The mouse still moves the sound.
    const RECT p = Surround().Picture();
    Press(30, 30);
    EXPECT_EQ(Surround().ThreeDPoint().x, 30);
    EXPECT_EQ(Gains(), ThreeDGainsAt(30, 30, p.right - p.left, p.bottom - p.top));

    // Let go by the other program: choosing the joystick takes it.
    held.reset();
    Answer({});
    ChooseControl(CSurroundPanel::kControlJoystick);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(Surround().JoystickCaptured());
    EXPECT_EQ(Surround().ControlChoice(), CSurroundPanel::kControlJoystick);
}

TEST_F(SurroundPage, WithoutAJoystickTheMouseStays) {
    Open();
    EnterFourSpeakerMode();
    ClickOn(IDC_BUTTON_BOOST);
    ChooseControl(CSurroundPanel::kControlJoystick);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(IDS_NO_JOYSTICK)});
    EXPECT_EQ(Surround().ControlChoice(), CSurroundPanel::kControlMouse);
    EXPECT_FALSE(Surround().JoystickCaptured());
}

TEST_F(SurroundPage, AWaveOutputThatCannotPlayStartsNothing) {
    Open();
    EnterFourSpeakerMode();
    const std::string sound = sounds_ + "\\o1l.pcm";
    const std::string bad = TextFormat(IDS_SOUND_FILE_BAD, sound.c_str());
    const struct {
        const char* subName;  // null: none set
        std::function<void()> fault;
        std::string message;
    } cases[] = {
        {nullptr, nullptr, Message(IDS_NO_WAVE_SUB_NAME)},
        {"No such output", nullptr, Message(IDS_NO_WAVE_PLAYER)},
        // The output opens once, then not again.
        {"Ardel 9407, Wave nb", [] { Card().FailNext(card::kDeviceOpen, 1, 5, 1); }, Message(IDS_CANT_OPEN_WAVE)},
        {"Ardel 9407, Wave nb", [this] { WriteSound("o1l.pcm", 1, 0); }, bad},
        {"Ardel 9407, Wave nb", [this] { WriteFile(sounds_ + "\\o1l.pcm", {1, 2, 3}); }, bad},
        {"Ardel 9407, Wave nb", [&] { std::filesystem::remove(sound); }, bad},
    };
    for (const auto& c : cases) {
        if (c.subName)
            WriteSetting(setting::kWaveSubName, c.subName);
        else
            SHDeleteValueA(HKEY_LOCAL_MACHINE, (root_ + "\\Surround").c_str(), "Wave Device Sub Name");
        if (c.fault)
            c.fault();
        Answer({});
        ClickOn(IDC_BUTTON_OUTPUTS);
        EXPECT_FALSE(Surround().Testing()) << c.message;
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
        Sleep(150);
        EXPECT_TRUE(Recorded().empty()) << c.message;
    }

    // Another program holds the only output the sub name names.
    WriteSound("o1l.pcm", 1000, kSoundFrames);
    std::unique_ptr<devices::CWaveOutput> other;
    for (const devices::Device& d : devices::ListDevices(devices::DeviceKind::WaveOut))
        if (d.name == "Ardel 9407, Wave nb 1") {
            uint32_t error = 0;
            other = devices::CWaveOutput::Open(d, {1, 44100}, [] {}, error);
        }
    ASSERT_NE(other, nullptr);
    WriteSetting(setting::kWaveSubName, "Ardel 9407, Wave nb 1");
    Answer({});
    ClickOn(IDC_BUTTON_OUTPUTS);
    EXPECT_FALSE(Surround().Testing());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(IDS_NO_WAVE_PLAYER)});
    // It stays with its holder.
    EXPECT_TRUE(other->Play(std::vector<uint8_t>(200, 0), 1));
}

} // namespace
