// Wave outputs and joysticks of the device view against a card served by the test: the
// card's eight outputs and game port in the lists, an output played in real time and
// kept by the card, a second opener refused, a joystick read and captured, and the
// tests' stand-in joysticks held by one window at a time.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <string>

#include "CardServer.h"
#include "DeviceView.h"
#include "MessageRecorder.h"

using devices::CJoystickCapture;
using devices::CWaveOutput;
using devices::Device;
using devices::DeviceKind;
using devices::DeviceSource;

namespace {

// The message a joystick capture sends its window when the joystick goes away. Being in the WM_APP
// range, it cannot collide with the MM_JOY1 messages recorded beside it.
constexpr UINT kLost = WM_APP + 7;

// Serves a virtual card on a pipe of its own and makes the device view use it through
// QUADREL_CARD_PIPE. Tests act through the device view and look at the result in card_, or change
// card_ and watch what the view reports.
class WaveAndJoystick : public ::testing::Test {
protected:
    void SetUp() override {
        pipe_ = "\\\\.\\pipe\\quadrel-wave-tests-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(server_.Start(pipe_)) << GetLastError();
        SetEnvironmentVariableA("QUADREL_CARD_PIPE", pipe_.c_str());
    }
    void TearDown() override {
        devices::SetTestSystemDevices(DeviceKind::Joystick, nullptr);
        server_.Stop();
        SetEnvironmentVariableA("QUADREL_CARD_PIPE", nullptr);
    }
    // Keeps the card's devices of one kind, in list order, so counts and indexes in the tests do
    // not depend on the sound devices of the machine.
    static std::vector<Device> CardDevices(DeviceKind kind) {
        std::vector<Device> card;
        for (const Device& d : devices::ListDevices(kind))
            if (d.source == DeviceSource::Card)
                card.push_back(d);
        return card;
    }
    std::string pipe_;
    // Declared before server_, so it is built first and destroyed last, after the server that uses
    // it.
    card::VirtualCard card_{1};
    card::CCardServer server_{card_};
};

// A square wave as 16-bit mono samples: 50 at 8000, then 50 at -8000, which is 441 Hz at a rate of
// 44100. The result has two bytes per sample, so Tone(8820) is 17640 bytes.
std::vector<uint8_t> Tone(size_t samples) {
    std::vector<uint8_t> data;
    for (size_t i = 0; i < samples; ++i) {
        const int16_t s = static_cast<int16_t>(i % 100 < 50 ? 8000 : -8000);
        // Low byte first: 8000 is 0x1F40 and is stored as 0x40, 0x1F.
        data.push_back(static_cast<uint8_t>(s));
        data.push_back(static_cast<uint8_t>(s >> 8));
    }
    return data;
}

// How much the card has kept of one output, counted in samples. Recording hands the total back
// through its last argument; its return value is not needed here.
size_t Kept(card::VirtualCard& card, uint32_t output) {
    size_t total = 0;
    card.WaveOutputs().Recording(output, 0, 0, total);
    return total;
}

TEST_F(WaveAndJoystick, TheCardsOutputsPlayInRealTime) {
    const auto outputs = CardDevices(DeviceKind::WaveOut);
    ASSERT_EQ(outputs.size(), 8u);
    EXPECT_EQ(outputs[0].name, "Ardel 9407, Wave nb 1");
    EXPECT_EQ(outputs[7].name, "Ardel 9407, Wave nb 8");

    // Atomic because the callback runs on another thread: the loop below just sleeps and polls.
    std::atomic<int> done{0};
    // Starts at a value other than 0, so the check for 0 proves that Open wrote it.
    uint32_t error = 99;
    auto output = CWaveOutput::Open(outputs[1], {1, 44100}, [&] { ++done; }, error);
    ASSERT_NE(output, nullptr) << error;
    EXPECT_EQ(error, 0u);
    uint32_t refused = 0;
    EXPECT_EQ(CWaveOutput::Open(outputs[1], {1, 44100}, [] {}, refused), nullptr);  // a second opener
    EXPECT_EQ(refused, CWaveOutput::kErrorAllocated);
    // This output is free, so the refusal comes from the rate of 22050 and not from another
    // opener.
    EXPECT_EQ(CWaveOutput::Open(outputs[2], {1, 22050}, [] {}, refused), nullptr);
    EXPECT_EQ(refused, CWaveOutput::kErrorBadFormat);

    const DWORD start = GetTickCount();
    ASSERT_TRUE(output->Play(Tone(8820), 2));  // 0.2 s, twice
    // The refused call must leave no trace: done is still 1 and the card still holds two passes of
    // 8820 samples when the first play ends.
    EXPECT_FALSE(output->Play(Tone(10), 1));   // still playing
    // The limit of 5000 ms turns a callback that does not come into a failed check instead of a
    // hang. The unsigned subtraction stays right when the tick count wraps.
    while (!done && GetTickCount() - start < 5000)
        Sleep(5);
    const DWORD took = GetTickCount() - start;
    EXPECT_EQ(done, 1);
    // Two passes of 0.2 s take 400 ms; the 20 ms of slack allow for the coarse steps of
    // GetTickCount.
    EXPECT_GE(took, 380u);  // played at its pace, not at once
    EXPECT_EQ(Kept(card_, 1), 2u * 8820);

    // A reset stops what plays and says so.
    ASSERT_TRUE(output->Play(Tone(44100), 10));
    Sleep(150);
    output->Reset();
    // There is no wait before this check: the callback must have run by the time Reset returns.
    EXPECT_EQ(done, 2);
    const size_t kept = Kept(card_, 1);
    // The first play left 17640 samples and one pass of the new tone is 44100. A reset after about
    // 150 ms must stop within that first pass, so the total stays below 61740.
    EXPECT_LT(kept, 2u * 8820 + 44100);
    Sleep(200);
    EXPECT_EQ(Kept(card_, 1), kept);  // nothing more arrives
    output.reset();
    EXPECT_FALSE(card_.Devices().IsOpen(DeviceKind::WaveOut, 1));
}

TEST_F(WaveAndJoystick, TheGamePortsJoystickIsReadAndCaptured) {
    const auto ports = CardDevices(DeviceKind::Joystick);
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].name, "Ardel 9407, Game Port");
    devices::JoystickCaps caps;
    devices::JoystickPosition position;
    EXPECT_FALSE(devices::GetJoystickCaps(ports[0], caps));  // nothing plugged in
    EXPECT_FALSE(devices::GetJoystickPosition(ports[0], position));
    devices_test::CMessageRecorder reports({MM_JOY1MOVE, MM_JOY1BUTTONDOWN, MM_JOY1BUTTONUP, kLost});
    EXPECT_EQ(CJoystickCapture::Open(ports[0], reports.Window(), 100, kLost), nullptr);

    // The fields are plugged in, x, y and the button mask.
    ASSERT_EQ(card_.GamePort().Set({true, 1000, 2000, 0}), 0u);
    ASSERT_TRUE(devices::GetJoystickCaps(ports[0], caps));
    EXPECT_EQ(caps.xMax, 65535u);
    EXPECT_EQ(caps.buttons, 4u);
    ASSERT_TRUE(devices::GetJoystickPosition(ports[0], position));
    EXPECT_EQ(position.y, 2000u);

    auto capture = CJoystickCapture::Open(ports[0], reports.Window(), 100, kLost);
    ASSERT_NE(capture, nullptr);
    ASSERT_EQ(card_.GamePort().Set({true, 40000, 50000, 0}), 0u);
    ASSERT_TRUE(reports.WaitFor(MM_JOY1MOVE));
    // The position travels in lParam, x in the low word and y in the high word.
    EXPECT_EQ(LOWORD(reports.Messages().back().lParam), 40000);
    EXPECT_EQ(HIWORD(reports.Messages().back().lParam), 50000);
    ASSERT_EQ(card_.GamePort().Set({true, 40000, 50000, 2}), 0u);
    ASSERT_TRUE(reports.WaitFor(MM_JOY1BUTTONDOWN));
    // Mask 2 is the second button. The message carries both the flag for what changed and the flag
    // for what is now held down.
    EXPECT_EQ(reports.Messages().back().wParam, static_cast<WPARAM>(JOY_BUTTON2CHG | JOY_BUTTON2));
    ASSERT_EQ(card_.GamePort().Set({false, 0, 0, 0}), 0u);  // unplugged
    ASSERT_TRUE(reports.WaitFor(kLost));
}

TEST_F(WaveAndJoystick, AStandInJoystickIsReadAndHeldByOneWindowAtATime) {
    const std::vector<std::string> names = {"Test Stick"};
    devices::SetTestSystemDevices(DeviceKind::Joystick, &names);
    const auto list = devices::ListDevices(DeviceKind::Joystick);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (Device{DeviceKind::Joystick, DeviceSource::Test, 0, "Test Stick"}));
    EXPECT_EQ(list[1].name, "Ardel 9407, Game Port");  // the card's follows
    devices::JoystickCaps caps;
    devices::JoystickPosition position;
    ASSERT_TRUE(devices::GetJoystickCaps(list[0], caps));
    EXPECT_EQ(caps.xMax, 65535u);
    EXPECT_EQ(caps.yMax, 65535u);
    EXPECT_EQ(caps.buttons, 4u);
    ASSERT_TRUE(devices::GetJoystickPosition(list[0], position));
    EXPECT_EQ(position.x, 32768u);
    EXPECT_EQ(position.y, 32768u);
    EXPECT_EQ(position.buttons, 0u);

    devices_test::CMessageRecorder first({kLost}), second({kLost});
    auto held = CJoystickCapture::Open(list[0], first.Window(), 100, kLost);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(CJoystickCapture::Open(list[0], second.Window(), 100, kLost), nullptr);
    held.reset();
    // Destroying the first capture frees the joystick, so the window refused above now gets it.
    // This capture is a temporary and ends with the statement.
    EXPECT_NE(CJoystickCapture::Open(list[0], second.Window(), 100, kLost), nullptr);
}

} // namespace
