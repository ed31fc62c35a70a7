// Mixers of the device view: the card's mixer in the list, its controls read and written,
// and a change made elsewhere reaching the opener's window.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <string>

#include "CardServer.h"
#include "DeviceView.h"

using devices::CMixer;
using devices::Device;
using devices::DeviceKind;
using devices::DeviceSource;

namespace {

class Mixers : public ::testing::Test {
protected:
    void SetUp() override {
        pipe_ = "\\\\.\\pipe\\quadrel-mixer-tests-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(server_.Start(pipe_)) << GetLastError();
        SetEnvironmentVariableA("QUADREL_CARD_PIPE", pipe_.c_str());
    }
    void TearDown() override {
        server_.Stop();
        SetEnvironmentVariableA("QUADREL_CARD_PIPE", nullptr);
        devices::SetTestSystemDevices(DeviceKind::Mixer, nullptr);
    }
    Device CardMixer() {
        for (const Device& d : devices::ListDevices(DeviceKind::Mixer))
            if (d.source == DeviceSource::Card)
                return d;
        ADD_FAILURE() << "no card mixer";
        return Device{};
    }

    std::string pipe_;
    card::VirtualCard card_{1};
    card::CCardServer server_{card_};
};

// A message-only window that keeps the mixer notifications it gets.
struct Listener {
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == MM_MIXM_CONTROL_CHANGE) {
            auto* self = reinterpret_cast<Listener*>(GetWindowLongPtrA(window, GWLP_USERDATA));
            self->handle = wParam;
            self->control = static_cast<uint32_t>(lParam);
            ++self->count;
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    Listener() {
        WNDCLASSA type{};
        type.lpfnWndProc = Procedure;
        type.lpszClassName = "QuadrelMixerTestListener";
        RegisterClassA(&type);
        window = CreateWindowA(type.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~Listener() { DestroyWindow(window); }
    // Handles messages until one notification more than `before` came, or a second passed.
    bool WaitFor(int before) {
        for (int i = 0; i < 100 && count == before; ++i) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&message);
            Sleep(10);
        }
        return count > before;
    }
    HWND window = nullptr;
    WPARAM handle = 0;
    uint32_t control = 0;
    int count = 0;
};

} // namespace

TEST_F(Mixers, TheCardsMixerFollowsTheSystemsAndIsReadAndWritten) {
    const std::vector<std::string> stand_ins = {"Codec Mixer", "Ardel 9407 look-alike"};
    devices::SetTestSystemDevices(DeviceKind::Mixer, &stand_ins);
    const auto list = devices::ListDevices(DeviceKind::Mixer);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].source, DeviceSource::Test);
    EXPECT_EQ(list[2].name, "Ardel 9407, Mixer");
    EXPECT_EQ(CMixer::Open(list[0], 0), nullptr);  // a stand-in never opens

    auto mixer = CMixer::Open(list[2], 0);
    ASSERT_NE(mixer, nullptr);
    EXPECT_TRUE(mixer->HasControl(card::kMixerMasterVolume));
    EXPECT_FALSE(mixer->HasControl(77));
    const uint32_t stereo[2] = {1000, 2000};
    ASSERT_TRUE(mixer->SetValue(card::kMixerLineVolume, 2, stereo));
    uint32_t values[2] = {};
    ASSERT_TRUE(mixer->GetValue(card::kMixerLineVolume, 2, values));
    EXPECT_EQ(values[0], 1000u);
    EXPECT_EQ(values[1], 2000u);
    ASSERT_TRUE(mixer->GetValue(card::kMixerLineVolume, 1, values));
    EXPECT_EQ(values[0], 1000u);  // one channel: the left one
    const uint32_t mono[2] = {5000, 9};
    ASSERT_TRUE(mixer->SetValue(card::kMixerMidiVolume, 1, mono));
    EXPECT_EQ(card_.Mixer().Controls()[2].right, 5000u);
    EXPECT_FALSE(mixer->SetValue(77, 2, stereo));
}

TEST_F(Mixers, AChangeMadeElsewhereReachesTheWindow) {
    Listener listener;
    auto mixer = CMixer::Open(CardMixer(), reinterpret_cast<uintptr_t>(listener.window));
    ASSERT_NE(mixer, nullptr);
    Sleep(3 * CMixer::kMixerWatchMs);
    EXPECT_EQ(listener.count, 0);  // nothing changed yet
    ASSERT_EQ(card_.Mixer().Set(card::kMixerMasterVolume, 2, 40000, 40000), 0u);
    ASSERT_TRUE(listener.WaitFor(0));
    EXPECT_EQ(listener.handle, mixer->Handle());
    EXPECT_EQ(listener.control, card::kMixerMasterVolume);

    // Its own writes are reported too, as the system's mixers do.
    const int before = listener.count;
    const uint32_t values[2] = {10, 10};
    ASSERT_TRUE(mixer->SetValue(card::kMixerLineVolume, 2, values));
    ASSERT_TRUE(listener.WaitFor(before));
    EXPECT_EQ(listener.control, card::kMixerLineVolume);
}

TEST_F(Mixers, AMixerWhoseCardWentAwayFailsQuietly) {
    Listener listener;
    auto mixer = CMixer::Open(CardMixer(), reinterpret_cast<uintptr_t>(listener.window));
    ASSERT_NE(mixer, nullptr);
    server_.Stop();
    uint32_t values[2] = {};
    EXPECT_FALSE(mixer->GetValue(card::kMixerMasterVolume, 2, values));
    EXPECT_FALSE(mixer->SetValue(card::kMixerMasterVolume, 2, values));
    Sleep(3 * CMixer::kMixerWatchMs);
    mixer.reset();  // the watcher has ended or ends now
    EXPECT_EQ(listener.count, 0);
}
