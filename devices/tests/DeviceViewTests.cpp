// The device view: the system's devices, then the virtual card's, and the test seam.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <string>

#include "CardServer.h"
#include "DeviceView.h"

using devices::Device;
using devices::DeviceKind;
using devices::DeviceSource;

namespace {

// Checks how ListDevices puts its list together, against a virtual card served inside the test
// process. The fixture starts a card server on a pipe of its own and points the device view to it
// through the environment variable. The tests then compare the lists with what winmm reports
// directly, so they hold on a machine with any number of MIDI devices. Teardown undoes the
// settings that would otherwise leak into the next test.
class DeviceView : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time from sharing a pipe.
        pipe_ = "\\\\.\\pipe\\quadrel-device-view-tests-" + std::to_string(GetCurrentProcessId());
        // A fatal failure here also skips the test body, which would be pointless without a
        // server.
        ASSERT_TRUE(server_.Start(pipe_)) << GetLastError();
        SetEnvironmentVariableA("QUADREL_CARD_PIPE", pipe_.c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableA("QUADREL_CARD_PIPE", nullptr);
        devices::SetTestSystemDevices(DeviceKind::MidiOut, nullptr);
        devices::SetTestSystemDevices(DeviceKind::MidiIn, nullptr);
    }

    std::string pipe_;
    card::VirtualCard card_{1};
    // Built from card_, so it must be declared after it; it is then also destroyed first.
    card::CCardServer server_{card_};
};

// What winmm itself reports, in its order.
std::vector<std::string> SystemNames(DeviceKind kind) {
    std::vector<std::string> names;
    const UINT n = kind == DeviceKind::MidiOut ? midiOutGetNumDevs() : midiInGetNumDevs();
    for (UINT i = 0; i < n; ++i) {
        if (kind == DeviceKind::MidiOut) {
            MIDIOUTCAPSA caps{};
            if (midiOutGetDevCapsA(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR)
                names.push_back(caps.szPname);
        } else {
            MIDIINCAPSA caps{};
            if (midiInGetDevCapsA(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR)
                names.push_back(caps.szPname);
        }
    }
    return names;
}

} // namespace

TEST_F(DeviceView, TheSystemsDevicesComeFirstThenTheCards) {
    const struct {
        DeviceKind kind;
        const char* cardName;
    } kinds[] = {{DeviceKind::MidiOut, "Ardel 9407, Midi Out"}, {DeviceKind::MidiIn, "Ardel 9407, Midi In"}};
    for (const auto& k : kinds) {
        const std::vector<std::string> system = SystemNames(k.kind);
        const std::vector<Device> list = devices::ListDevices(k.kind);
        // Fatal, because the loop below indexes the list by the system's count. The extra one is
        // the card's single device of this kind.
        ASSERT_EQ(list.size(), system.size() + 1);
        for (size_t i = 0; i < system.size(); ++i) {
            EXPECT_EQ(list[i].source, DeviceSource::System);
            EXPECT_EQ(list[i].name, system[i]);
        }
        EXPECT_EQ(list.back(), (Device{k.kind, DeviceSource::Card, 0, k.cardName}));
    }
}

TEST_F(DeviceView, WithoutACardOnlyTheSystemsDevicesRemain) {
    // Names a pipe that nobody serves. Clearing the variable would not do, as the default pipe
    // would be tried and a real card might answer there.
    SetEnvironmentVariableA("QUADREL_CARD_PIPE", (pipe_ + "-nobody").c_str());
    const std::vector<Device> list = devices::ListDevices(DeviceKind::MidiOut);
    EXPECT_EQ(list.size(), SystemNames(DeviceKind::MidiOut).size());
    for (const Device& d : list)
        EXPECT_EQ(d.source, DeviceSource::System);
}

TEST_F(DeviceView, TestDevicesStandInForTheSystemsOnly) {
    const std::vector<std::string> names = {"Test Synth", "Test Port 2"};
    devices::SetTestSystemDevices(DeviceKind::MidiOut, &names);
    std::vector<Device> list = devices::ListDevices(DeviceKind::MidiOut);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (Device{DeviceKind::MidiOut, DeviceSource::Test, 0, "Test Synth"}));
    EXPECT_EQ(list[1], (Device{DeviceKind::MidiOut, DeviceSource::Test, 1, "Test Port 2"}));
    EXPECT_EQ(list[2].source, DeviceSource::Card);
    EXPECT_EQ(devices::ListDevices(DeviceKind::MidiIn).size(), SystemNames(DeviceKind::MidiIn).size() + 1);

    devices::SetTestSystemDevices(DeviceKind::MidiOut, nullptr);
    list = devices::ListDevices(DeviceKind::MidiOut);
    EXPECT_EQ(list.size(), SystemNames(DeviceKind::MidiOut).size() + 1);
}
