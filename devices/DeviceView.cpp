// The two backends of the device view: winmm's device lists and the virtual card's.
#include "DeviceView.h"

#include <windows.h>
#include <mmsystem.h>

#include <map>
#include <mutex>

#include "CardDeviceClient.h"

namespace devices {

namespace {

// Guards g_testDevices, which tests may replace while another thread lists devices.
std::mutex g_testLock;
// A kind with no entry uses the system's devices; an entry with an empty list means the system has
// none of that kind.
std::map<DeviceKind, std::vector<std::string>> g_testDevices;

// Returns whether an entry exists, not whether it added devices, so an empty test list still keeps
// SystemDevices from asking winmm. A device's id is its position in the list.
bool TestDevices(DeviceKind kind, std::vector<Device>& list) {
    std::lock_guard<std::mutex> lock(g_testLock);
    const auto names = g_testDevices.find(kind);
    if (names == g_testDevices.end())
        return false;
    for (size_t i = 0; i < names->second.size(); ++i)
        list.push_back({kind, DeviceSource::Test, static_cast<uint32_t>(i), names->second[i]});
    return true;
}

void SystemDevices(DeviceKind kind, std::vector<Device>& list) {
    if (TestDevices(kind, list))
        return;
    const UINT count = kind == DeviceKind::MidiOut  ? midiOutGetNumDevs()
                       : kind == DeviceKind::MidiIn ? midiInGetNumDevs()
                       : kind == DeviceKind::Mixer  ? mixerGetNumDevs()
                       : kind == DeviceKind::WaveOut ? waveOutGetNumDevs()
                                                     : joyGetNumDevs();
    for (UINT id = 0; id < count; ++id) {
        char name[MAXPNAMELEN] = {};
        // Starts as an error, so a kind without a case below adds nothing.
        MMRESULT result = MMSYSERR_ERROR;
        switch (kind) {
        case DeviceKind::MidiOut: {
            // Zeroed first, so the name copied after a failed call is an empty string and not
            // stray memory. The other cases do the same.
            MIDIOUTCAPSA caps{};
            result = midiOutGetDevCapsA(id, &caps, sizeof(caps));
            lstrcpynA(name, caps.szPname, sizeof(name));
            break;
        }
        case DeviceKind::MidiIn: {
            MIDIINCAPSA caps{};
            result = midiInGetDevCapsA(id, &caps, sizeof(caps));
            lstrcpynA(name, caps.szPname, sizeof(name));
            break;
        }
        case DeviceKind::Mixer: {
            MIXERCAPSA caps{};
            result = mixerGetDevCapsA(id, &caps, sizeof(caps));
            lstrcpynA(name, caps.szPname, sizeof(name));
            break;
        }
        case DeviceKind::WaveOut: {
            WAVEOUTCAPSA caps{};
            result = waveOutGetDevCapsA(id, &caps, sizeof(caps));
            lstrcpynA(name, caps.szPname, sizeof(name));
            break;
        }
        case DeviceKind::Joystick: {
            JOYCAPSA caps{};
            result = joyGetDevCapsA(id, &caps, sizeof(caps));
            lstrcpynA(name, caps.szPname, sizeof(name));
            break;
        }
        }
        // A device that cannot describe itself cannot be told apart from the others.
        if (result == MMSYSERR_NOERROR)
            list.push_back({kind, DeviceSource::System, id, name});
    }
}

// Opens a new client per call. When the pipe does not open or the card's list call returns
// nonzero, it adds nothing and reports no error, so the caller still gets the system's devices.
void CardDevices(DeviceKind kind, std::vector<Device>& list) {
    card::CCardDeviceClient client;
    std::vector<card::CardDeviceState> devices;
    if (!client.Open(pendrel::CardPipeName()) || client.List(devices) != 0)
        return;
    // The card lists its devices of different kinds together, so they are filtered here. The id
    // kept is the card's own, not the position in this list.
    for (const card::CardDeviceState& d : devices)
        if (d.device.kind == kind)
            list.push_back({kind, DeviceSource::Card, d.device.id, d.device.name});
}

} // namespace

// System or test devices come first, then the card's. Ids can repeat between the two, so a device
// is told apart by its source and id together.
std::vector<Device> ListDevices(DeviceKind kind) {
    std::vector<Device> list;
    SystemDevices(kind, list);
    CardDevices(kind, list);
    return list;
}

// Null removes the entry and brings the system's devices back, while an empty vector hides them.
// The names are copied, so the caller's vector may go away afterwards. The card's devices are not
// affected.
void SetTestSystemDevices(DeviceKind kind, const std::vector<std::string>* names) {
    std::lock_guard<std::mutex> lock(g_testLock);
    if (names)
        g_testDevices[kind] = *names;
    else
        g_testDevices.erase(kind);
}

} // namespace devices
