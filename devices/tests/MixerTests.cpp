// Mixers of the device view: the card's mixer in the list, its controls read and written,
// and a change made elsewhere reaching the opener's window.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <string>

#include "CardServer.h"
#include "DeviceView.h"
#include "MessageRecorder.h"

using devices::CMixer;
using devices::Device;
using devices::DeviceKind;
using devices::DeviceSource;

namespace {

// Runs a virtual card behind a pipe server and points QUADREL_CARD_PIPE at that pipe, so the
// device view lists this card. Tests change the card directly through card_ and check the effect
// through CMixer, or the other way round.
class Mixers : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps two test processes running side by side from serving
        // the same pipe.
        pipe_ = "\\\\.\\pipe\\quadrel-mixer-tests-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(server_.Start(pipe_)) << GetLastError();
        SetEnvironmentVariableA("QUADREL_CARD_PIPE", pipe_.c_str());
    }
    void TearDown() override {
        server_.Stop();
        SetEnvironmentVariableA("QUADREL_CARD_PIPE", nullptr);
        devices::SetTestSystemDevices(DeviceKind::Mixer, nullptr);
    }
    // Returns the first device whose source is the card. A function that returns a value cannot
    // use a fatal assertion, so a missing mixer is recorded as a failure and an empty Device goes
    // back to the caller.
    Device CardMixer() {
        for (const Device& d : devices::ListDevices(DeviceKind::Mixer))
            if (d.source == DeviceSource::Card)
                return d;
        ADD_FAILURE() << "no card mixer";
        return Device{};
    }

    std::string pipe_;
    // Must stay ahead of server_, which is built on it: members are destroyed in reverse order, so
    // the card outlives its server.
    card::VirtualCard card_{1};
    card::CCardServer server_{card_};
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
    // With one channel the first value goes to both sides: the right side becomes 5000, and the 9
    // behind it is ignored.
    const uint32_t mono[2] = {5000, 9};
    ASSERT_TRUE(mixer->SetValue(card::kMixerMidiVolume, 1, mono));
    EXPECT_EQ(card_.Mixer().Controls()[2].right, 5000u);
    EXPECT_FALSE(mixer->SetValue(77, 2, stereo));
}

TEST_F(Mixers, AChangeMadeElsewhereReachesTheWindow) {
    devices_test::CMessageRecorder listener({MM_MIXM_CONTROL_CHANGE});
    auto mixer = CMixer::Open(CardMixer(), listener.Window());
    ASSERT_NE(mixer, nullptr);
    // Three watch periods give an unwanted report time to arrive before the count is checked.
    Sleep(3 * CMixer::kMixerWatchMs);
    EXPECT_EQ(listener.Count(MM_MIXM_CONTROL_CHANGE), 0u);  // nothing changed yet
    // Set on the card itself, past the open mixer, so the watcher has to notice the change.
    ASSERT_EQ(card_.Mixer().Set(card::kMixerMasterVolume, 2, 40000, 40000), 0u);
    ASSERT_TRUE(listener.WaitFor(MM_MIXM_CONTROL_CHANGE));
    EXPECT_EQ(listener.Messages().back().wParam, mixer->Handle());
    EXPECT_EQ(static_cast<uint32_t>(listener.Messages().back().lParam), card::kMixerMasterVolume);

    // Its own writes are reported too, as the system's mixers do.
    const size_t before = listener.Count(MM_MIXM_CONTROL_CHANGE);
    const uint32_t values[2] = {10, 10};
    ASSERT_TRUE(mixer->SetValue(card::kMixerLineVolume, 2, values));
    // The count was taken before the write, so this wait needs a new message and is not satisfied
    // by the one from the master volume.
    ASSERT_TRUE(listener.WaitFor(MM_MIXM_CONTROL_CHANGE, before + 1));
    EXPECT_EQ(static_cast<uint32_t>(listener.Messages().back().lParam), card::kMixerLineVolume);
}

TEST_F(Mixers, AMixerWhoseCardWentAwayFailsQuietly) {
    devices_test::CMessageRecorder listener({MM_MIXM_CONTROL_CHANGE});
    auto mixer = CMixer::Open(CardMixer(), listener.Window());
    ASSERT_NE(mixer, nullptr);
    // The card goes away while the mixer is still open; from here its reads and writes must return
    // false.
    server_.Stop();
    uint32_t values[2] = {};
    EXPECT_FALSE(mixer->GetValue(card::kMixerMasterVolume, 2, values));
    EXPECT_FALSE(mixer->SetValue(card::kMixerMasterVolume, 2, values));
    Sleep(3 * CMixer::kMixerWatchMs);
    mixer.reset();  // the watcher has ended or ends now
    // Counted after the mixer is gone, so a report sent while closing would show up too.
    EXPECT_EQ(listener.Count(MM_MIXM_CONTROL_CHANGE), 0u);
}
