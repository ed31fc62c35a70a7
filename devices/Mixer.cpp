// Mixers of the device view: winmm's, whose changes winmm itself reports to the window,
// and the virtual card's, watched over its pipe by a thread of the opener.
#include "DeviceView.h"

#include <windows.h>
#include <mmsystem.h>

#include <map>

#include <fw/WorkerThread.h>

#include "CardDeviceClient.h"

namespace devices {

namespace {

// Opens a mixer and reads, writes and watches its controls through one interface, whichever
// backend serves it. Open picks the backend by the device's source. For a system mixer, winmm does
// the work and posts the change messages itself. For a card mixer, each call is a request over the
// pipe, while a watcher thread polls the change counters and posts the same message for those that
// moved. Both put Handle() in wParam, so a window can tell by it which mixer a message is about.
class CSystemMixer : public CMixer {
public:
    explicit CSystemMixer(HMIXER mixer) : mixer_(mixer) {}
    ~CSystemMixer() override { mixerClose(mixer_); }

    uintptr_t Handle() const override { return reinterpret_cast<uintptr_t>(mixer_); }

    // Asks winmm for the one control with this identifier; only the success of the query matters,
    // and the description it fills in is dropped.
    bool HasControl(uint32_t control) override {
        MIXERCONTROLA info{};
        MIXERLINECONTROLSA query{};
        // winmm checks the structure sizes, so cbStruct and cbmxctrl must be set before the call.
        query.cbStruct = sizeof(query);
        query.dwControlID = control;
        query.cControls = 1;
        query.cbmxctrl = sizeof(info);
        query.pamxctrl = &info;
        return mixerGetLineControlsA(reinterpret_cast<HMIXEROBJ>(mixer_), &query,
                                     MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYID) == MMSYSERR_NOERROR;
    }

    // Leaves `values` untouched on failure. With one channel, the single level read is given for
    // both sides.
    bool GetValue(uint32_t control, uint32_t channels, uint32_t values[2]) override {
        MIXERCONTROLDETAILS_UNSIGNED levels[2] = {};
        MIXERCONTROLDETAILS details = Details(control, channels, levels);
        if (mixerGetControlDetailsA(reinterpret_cast<HMIXEROBJ>(mixer_), &details,
                                    MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR)
            return false;
        values[0] = levels[0].dwValue;
        values[1] = channels == 2 ? levels[1].dwValue : levels[0].dwValue;
        return true;
    }

    bool SetValue(uint32_t control, uint32_t channels, const uint32_t values[2]) override {
        MIXERCONTROLDETAILS_UNSIGNED levels[2] = {{values[0]}, {values[1]}};
        MIXERCONTROLDETAILS details = Details(control, channels, levels);
        return mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer_), &details,
                                      MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR;
    }

private:
    // Builds the request shared by reading and writing. It keeps the pointer to `levels`, so the
    // caller's array must live until the winmm call is over. Any channel count other than 2 is
    // taken as 1, and winmm then applies one level to all the control's channels.
    static MIXERCONTROLDETAILS Details(uint32_t control, uint32_t channels, MIXERCONTROLDETAILS_UNSIGNED* levels) {
        MIXERCONTROLDETAILS details{};
        details.cbStruct = sizeof(details);
        details.dwControlID = control;
        details.cChannels = channels == 2 ? 2 : 1;
        details.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
        details.paDetails = levels;
        return details;
    }

    HMIXER mixer_;
};

// Watches the card's mixer on a connection of its own and tells the window of every
// change; ends when stopped, or when the card goes away (nothing can change any more).
class CMixerWatcher : public fw::CWorkerThread {
public:
    // `seen` holds the change counter of each control as the opener last read it; Run reports only
    // counters that differ from these.
    CMixerWatcher(HWND window, uintptr_t mixer, std::map<uint32_t, uint32_t> seen)
        : window_(window), mixer_(mixer), seen_(std::move(seen)) {}
    // Must stop the thread before the map and the connection that Run uses are destroyed.
    ~CMixerWatcher() override { Stop(); }
    bool Connect() { return client_.Open(pendrel::CardPipeName()); }

protected:
    DWORD Run() override {
        // Sleeps on the stop event, so a stop cuts the 50 ms pause short.
        while (WaitForSingleObject(GetStopEvent(), CMixer::kMixerWatchMs) == WAIT_TIMEOUT) {
            std::vector<card::MixerControl> controls;
            if (client_.MixerState(controls) != 0)
                return 1;
            for (const card::MixerControl& c : controls) {
                // Compares counters, not levels, so a control that was changed and set back is
                // still reported. Several changes within one period give one message: a counter
                // going from 3 to 6 posts once.
                if (seen_[c.id] == c.changes)
                    continue;
                seen_[c.id] = c.changes;
                PostMessageA(window_, MM_MIXM_CONTROL_CHANGE, mixer_, c.id);
            }
        }
        return 0;
    }

private:
    HWND window_;
    uintptr_t mixer_;
    std::map<uint32_t, uint32_t> seen_;
    card::CCardDeviceClient client_;
};

// The card's mixer: calls go over a connection of their own; a watcher with a second
// connection tells the window of changes.
class CCardMixer : public CMixer {
public:
    explicit CCardMixer(HWND window) : window_(window) {}

    // Checks that the card answers before the mixer counts as open. Without a window no watcher is
    // made, and the first connection is enough.
    bool Connect() {
        if (!client_.Open(pendrel::CardPipeName()))
            return false;
        std::vector<card::MixerControl> controls;
        if (client_.MixerState(controls) != 0)
            return false;
        if (!window_)
            return true;
        // The counters are taken here, before the watcher starts, so a change made while it is
        // starting shows up in its first comparison instead of being lost.
        std::map<uint32_t, uint32_t> seen;
        for (const card::MixerControl& c : controls)
            seen[c.id] = c.changes;
        watcher_ = std::make_unique<CMixerWatcher>(window_, Handle(), std::move(seen));
        return watcher_->Connect() && watcher_->Create() && watcher_->Resume();
    }

    // The object's own address serves as the handle: it is unique while the mixer is open and
    // means nothing to winmm.
    uintptr_t Handle() const override { return reinterpret_cast<uintptr_t>(this); }

    bool HasControl(uint32_t control) override {
        card::MixerControl c;
        return Find(control, c);
    }

    // Each read fetches the state of the whole mixer and picks one control from it, so reading
    // many controls costs one round trip each.
    bool GetValue(uint32_t control, uint32_t channels, uint32_t values[2]) override {
        card::MixerControl c;
        if (!Find(control, c))
            return false;
        values[0] = c.left;
        values[1] = channels == 2 ? c.right : c.left;
        return true;
    }

    bool SetValue(uint32_t control, uint32_t channels, const uint32_t values[2]) override {
        // A one-channel write sends the left level on both sides, so values[1] is not read in that
        // case.
        return client_.MixerSet(control, channels == 2 ? 2 : 1, values[0], channels == 2 ? values[1] : values[0]) == 0;
    }

private:
    // Copies the control out, since the list it was found in ends with this call. False means
    // either that the card did not answer or that it has no such control.
    bool Find(uint32_t control, card::MixerControl& found) {
        std::vector<card::MixerControl> controls;
        if (client_.MixerState(controls) != 0)
            return false;
        for (const card::MixerControl& c : controls)
            if (c.id == control) {
                found = c;
                return true;
            }
        return false;
    }

    HWND window_;
    card::CCardDeviceClient client_;
    std::unique_ptr<CMixerWatcher> watcher_;
};

} // namespace

std::unique_ptr<CMixer> CMixer::Open(const Device& device, uintptr_t window) {
    if (device.kind != DeviceKind::Mixer)
        return nullptr;
    HWND notify = reinterpret_cast<HWND>(window);
    if (device.source == DeviceSource::System) {
        HMIXER mixer = nullptr;
        // The window handle goes in the callback argument, and CALLBACK_WINDOW tells winmm to
        // treat it as one. Without a window, CALLBACK_NULL asks for no notifications.
        if (mixerOpen(&mixer, device.id, reinterpret_cast<DWORD_PTR>(notify), 0,
                      notify ? CALLBACK_WINDOW : CALLBACK_NULL) != MMSYSERR_NOERROR)
            return nullptr;
        return std::make_unique<CSystemMixer>(mixer);
    }
    if (device.source == DeviceSource::Card) {
        auto mixer = std::make_unique<CCardMixer>(notify);
        // If connecting fails, the half-built mixer is destroyed on return, together with any
        // watcher it already made.
        return mixer->Connect() ? std::move(mixer) : nullptr;
    }
    return nullptr;
}

} // namespace devices
