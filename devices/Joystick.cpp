// Joysticks of the device view: winmm's, captured by the system, the joystick on the
// virtual card's game port, read by a thread of the opener, and the tests' stand-ins.
#include "DeviceView.h"

#include <windows.h>
#include <mmsystem.h>

#include <mutex>
#include <set>

#include <fw/WorkerThread.h>

#include "CardDeviceClient.h"

namespace devices {

namespace {

// A test stand-in: its stick rests in the middle of its axes.
constexpr uint32_t kTestAxisMax = 65535;
constexpr uint32_t kTestButtons = 4;

std::mutex g_testCapturesLock;
std::set<uint32_t> g_testCaptures;  // the stand-ins a window holds

// One window at a time holds a stand-in, as the system lets one window capture a
// joystick; its capture reports nothing.
class CTestCapture : public CJoystickCapture {
public:
    explicit CTestCapture(uint32_t id) : id_(id) {}
    // Gives the id back only if this object took it. A refused Take leaves held_ false, so
    // destroying the refused capture in Open does not free an id that another capture still holds.
    ~CTestCapture() override {
        if (!held_)
            return;
        std::lock_guard<std::mutex> lock(g_testCapturesLock);
        g_testCaptures.erase(id_);
    }
    bool Take() {
        std::lock_guard<std::mutex> lock(g_testCapturesLock);
        // The second part of insert's result is true only when the id was absent: the first Take
        // of id 0 gives true, another gives false until the holder is destroyed.
        held_ = g_testCaptures.insert(id_).second;
        return held_;
    }

private:
    uint32_t id_;
    bool held_ = false;
};

// Asks over a connection made for this one call. A successful answer may still say that no
// joystick is there, so callers check `present` as well.
bool CardGamePort(card::GamePortState& state) {
    card::CCardDeviceClient client;
    return client.Open(pendrel::CardPipeName()) && client.GamePort(state) == 0;
}

// Stands for a capture already obtained: Open builds it only after joySetCapture succeeded, so its
// destructor does not release a joystick that another window holds.
class CSystemCapture : public CJoystickCapture {
public:
    explicit CSystemCapture(UINT id) : id_(id) {}
    ~CSystemCapture() override { joyReleaseCapture(id_); }

private:
    UINT id_;
};

// Reads the game port every period and tells the window what changed, as the system's
// capture does; posts the lost message once when the joystick or the card goes.
class CCardCapture : public CJoystickCapture, public fw::CWorkerThread {
public:
    // A period of 0 becomes 10 ms; otherwise the wait in Run would time out at once and the loop
    // would read the port without a pause.
    CCardCapture(HWND window, uint32_t periodMs, uint32_t lostMessage)
        : window_(window), periodMs_(periodMs ? periodMs : 10), lost_(lostMessage) {}
    // Stops the thread here, while the members that Run uses still exist; the base class's
    // destructor runs only after they are gone.
    ~CCardCapture() override { Stop(); }
    // last_ is filled before the thread exists, so Run compares its first reading with the state
    // at the start and reports only later changes. The first step that fails skips the rest.
    bool Start() {
        return client_.Open(pendrel::CardPipeName()) && client_.GamePort(last_) == 0 && last_.present && Create() &&
               Resume();
    }

protected:
    DWORD Run() override {
        // The wait sets the pace and also ends the thread: a timeout means one more reading, a set
        // stop event leaves the loop without waiting out the period.
        while (WaitForSingleObject(GetStopEvent(), periodMs_) == WAIT_TIMEOUT) {
            card::GamePortState now;
            if (client_.GamePort(now) != 0 || !now.present) {
                PostMessageA(window_, lost_, 0, 0);
                return 1;
            }
            if (now.x != last_.x || now.y != last_.y)
                PostMessageA(window_, MM_JOY1MOVE, now.buttons, MAKELPARAM(now.x, now.y));
            // With last 0001 and now 0010 in binary, pressed is 0010 and released 0001. The
            // messages then carry 0x0202 and 0x0102: changed buttons in the high byte, buttons
            // down in the low one.
            const uint32_t pressed = now.buttons & ~last_.buttons, released = last_.buttons & ~now.buttons;
            if (pressed)
                PostMessageA(window_, MM_JOY1BUTTONDOWN, pressed << 8 | now.buttons, MAKELPARAM(now.x, now.y));
            if (released)
                PostMessageA(window_, MM_JOY1BUTTONUP, released << 8 | now.buttons, MAKELPARAM(now.x, now.y));
            last_ = now;
        }
        return 0;
    }

private:
    HWND window_;
    uint32_t periodMs_;
    uint32_t lost_;
    card::CCardDeviceClient client_;
    card::GamePortState last_;
};

} // namespace

bool GetJoystickCaps(const Device& device, JoystickCaps& caps) {
    if (device.kind != DeviceKind::Joystick)
        return false;
    if (device.source == DeviceSource::System) {
        JOYCAPSA system{};
        if (joyGetDevCapsA(device.id, &system, sizeof(system)) != JOYERR_NOERROR)
            return false;
        caps = {system.wXmin, system.wXmax, system.wYmin, system.wYmax, system.wNumButtons};
        return true;
    }
    if (device.source == DeviceSource::Test) {
        caps = {0, kTestAxisMax, 0, kTestAxisMax, kTestButtons};
        return true;
    }
    card::GamePortState state;
    // Tested from left to right, so the card is contacted only for a card device.
    if (device.source != DeviceSource::Card || !CardGamePort(state) || !state.present)
        return false;
    caps = {0, card::kJoystickAxisMax, 0, card::kJoystickAxisMax, card::kJoystickButtons};
    return true;
}

bool GetJoystickPosition(const Device& device, JoystickPosition& position) {
    if (device.kind != DeviceKind::Joystick)
        return false;
    if (device.source == DeviceSource::System) {
        JOYINFO info{};
        if (joyGetPos(device.id, &info) != JOYERR_NOERROR)
            return false;
        position = {info.wXpos, info.wYpos, info.wButtons};
        return true;
    }
    if (device.source == DeviceSource::Test) {
        // 65535 / 2 rounds down to 32767, and adding 1 gives 32768.
        position = {kTestAxisMax / 2 + 1, kTestAxisMax / 2 + 1, 0};
        return true;
    }
    card::GamePortState state;
    if (device.source != DeviceSource::Card || !CardGamePort(state) || !state.present)
        return false;
    position = {state.x, state.y, state.buttons};
    return true;
}

std::unique_ptr<CJoystickCapture> CJoystickCapture::Open(const Device& device, uintptr_t window, uint32_t periodMs,
                                                         uint32_t lostMessage) {
    HWND target = reinterpret_cast<HWND>(window);
    if (device.kind != DeviceKind::Joystick)
        return nullptr;
    if (device.source == DeviceSource::System) {
        if (joySetCapture(target, device.id, periodMs, TRUE) != JOYERR_NOERROR)
            return nullptr;
        return std::make_unique<CSystemCapture>(device.id);
    }
    if (device.source == DeviceSource::Test) {
        auto capture = std::make_unique<CTestCapture>(device.id);
        // The move is needed because the conditional makes a new pointer, and a unique_ptr cannot
        // be copied. On a refusal the capture is destroyed on return.
        return capture->Take() ? std::move(capture) : nullptr;
    }
    if (device.source != DeviceSource::Card)
        return nullptr;
    auto capture = std::make_unique<CCardCapture>(target, periodMs, lostMessage);
    return capture->Start() ? std::move(capture) : nullptr;
}

} // namespace devices
