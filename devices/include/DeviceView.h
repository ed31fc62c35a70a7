// The device view: one list per kind of the multimedia devices a program may use, the
// same way whether the card's driver put its devices into the system or the virtual
// card serves them on its pipe. The system's own devices (winmm) come first, in the
// system's order; then the card's own, when a card answers on its pipe
// (QUADREL_CARD_PIPE, else "\\.\pipe\zezar_ud").
//
// The records and kinds are plain C++, shared with the virtual card, which lists its
// devices with the same kinds; ListDevices, the open devices and the test seam are Win32.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace devices {

// Wire values: the virtual card reports its devices with these numbers.
enum class DeviceKind : uint32_t {
    MidiOut = 0,
    MidiIn = 1,
    Mixer = 2,
    WaveOut = 3,
    Joystick = 4,
};
constexpr uint32_t kDeviceKinds = 5;  // kinds are numbered 0 to kDeviceKinds - 1

enum class DeviceSource : uint32_t {
    System = 0,  // a winmm device: `id` is its device id
    Card = 1,    // one of the virtual card's devices: `id` is its number on the card
    Test = 2,    // a name given by SetTestSystemDevices in place of the system's devices
};

struct Device {
    DeviceKind kind = DeviceKind::MidiOut;
    DeviceSource source = DeviceSource::System;
    uint32_t id = 0;
    std::string name;

    bool operator==(const Device& o) const {
        return kind == o.kind && source == o.source && id == o.id && name == o.name;
    }
};

// Every device of `kind`: the system's, then the card's. A card that does not answer
// adds nothing. Costs one pipe connection and round trip to the card per call.
std::vector<Device> ListDevices(DeviceKind kind);

// An open mixer of either backend. Levels are 0 to 65535 per channel; a control has one
// or two channels (one channel read or written means both alike). With a window given at
// opening, every change of one of the mixer's controls, by this program or any other,
// posts MM_MIXM_CONTROL_CHANGE to it: wParam Handle(), lParam the control's identifier.
// The card's mixer is watched every kMixerWatchMs over its pipe for that.
class CMixer {
public:
    static constexpr uint32_t kMixerWatchMs = 50;

    // A mixer of ListDevices(DeviceKind::Mixer); `window` (an HWND, 0 for none) hears of
    // changes. Null when it cannot be opened (a test stand-in never opens).
    static std::unique_ptr<CMixer> Open(const Device& device, uintptr_t window);
    virtual ~CMixer() = default;

    // What the change notifications carry in wParam.
    virtual uintptr_t Handle() const = 0;
    // Whether the mixer has a control with this identifier.
    virtual bool HasControl(uint32_t control) = 0;
    // False when the control cannot be read or written (no such control, the mixer gone).
    virtual bool GetValue(uint32_t control, uint32_t channels, uint32_t values[2]) = 0;
    virtual bool SetValue(uint32_t control, uint32_t channels, const uint32_t values[2]) = 0;
};

// An open wave output of either backend, for 16-bit PCM. Play plays one buffer `loops`
// times (at least once) and calls `done` when it has played or a Reset stopped it; done
// runs on a thread of the system or of the device view, never the opener's. The card's
// outputs are played in real time: a thread of the opener sends the samples in pieces of
// kWavePieceMs as their time comes, so the card hears each piece with the speaker gains
// of that moment.
struct WaveFormat {
    uint16_t channels = 1;
    uint32_t rate = 44100;
};

class CWaveOutput {
public:
    static constexpr uint32_t kWavePieceMs = 50;
    // Open's errors (the system's values): the output is held by another opener, the
    // format is not one it plays, anything else.
    static constexpr uint32_t kErrorAllocated = 4;
    static constexpr uint32_t kErrorBadFormat = 32;
    static constexpr uint32_t kErrorFailed = 1;

    // A device of ListDevices(DeviceKind::WaveOut); null with `error` set when it cannot
    // be opened (a test stand-in never opens: kErrorFailed).
    static std::unique_ptr<CWaveOutput> Open(const Device& device, const WaveFormat& format,
                                             std::function<void()> done, uint32_t& error);
    // Stops what plays (without calling done) and closes the output.
    virtual ~CWaveOutput() = default;

    // False when a buffer still plays or the output failed.
    virtual bool Play(std::vector<uint8_t> data, uint32_t loops) = 0;
    virtual void Pause() = 0;
    // Stops what plays; done follows for it.
    virtual void Reset() = 0;
};

// Joysticks: the axis ranges and buttons a joystick reports, and where its stick is.
struct JoystickCaps {
    uint32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    uint32_t buttons = 0;
};
struct JoystickPosition {
    uint32_t x = 0, y = 0;
    uint32_t buttons = 0;  // bit 0: the first button
};
// False when the device cannot tell (no joystick plugged into it).
bool GetJoystickCaps(const Device& device, JoystickCaps& caps);
bool GetJoystickPosition(const Device& device, JoystickPosition& position);

// Reports a joystick to a window (an HWND) every `periodMs` while it changes, as the
// system's joystick capture does: MM_JOY1MOVE (wParam the buttons down, lParam x | y << 16),
// MM_JOY1BUTTONDOWN and MM_JOY1BUTTONUP (wParam the changed buttons' JOY_BUTTONnCHG bits
// and the buttons down). The card's game port is read by a thread of the opener; when its
// joystick goes (or the card does), `lostMessage` is posted once and nothing more comes.
class CJoystickCapture {
public:
    // Null when the joystick cannot be captured.
    static std::unique_ptr<CJoystickCapture> Open(const Device& device, uintptr_t window, uint32_t periodMs,
                                                  uint32_t lostMessage);
    // Releases the capture.
    virtual ~CJoystickCapture() = default;
};

// Test only: `names` stand in for the system's devices of `kind` (source Test, ids 0 to
// n - 1); nullptr gives the system's back. Applies to this module's lists only. A
// stand-in joystick has axes 0 to 65535 and four buttons, its stick resting in the
// middle; one window at a time can capture it (another Open gives null, as the system
// refuses a joystick another window holds) and its capture reports nothing.
void SetTestSystemDevices(DeviceKind kind, const std::vector<std::string>* names);

} // namespace devices
