// Ports on the system's MIDI devices through winmm.
#include "Ports.h"

#include <mmsystem.h>

#include <utility>

namespace mxmidi {

namespace {

// Codes without a case of their own, the MIDIERR_ ones among them, come out as MXMIDI_ERR_DEVICE.
// Success maps to 0, which lets Put test the result as a condition.
int FromSystem(MMRESULT result) {
    switch (result) {
    case MMSYSERR_NOERROR:
        return MXMIDI_OK;
    case MMSYSERR_ALLOCATED:
        return MXMIDI_ERR_BUSY;
    case MMSYSERR_BADDEVICEID:
        return MXMIDI_ERR_BADDEVICE;
    case MMSYSERR_NOMEM:
        return MXMIDI_ERR_MEMORY;
    default:
        return MXMIDI_ERR_DEVICE;
    }
}

class CSystemOutput : public COutputPort {
public:
    explicit CSystemOutput(HMIDIOUT handle) : handle_(handle) {}
    ~CSystemOutput() override { Close(); }
    // Packs each message into one DWORD, status lowest: 0x90, 0x3C, 0x7F becomes 0x007F3C90. The
    // first failure ends the loop, so earlier events have gone out and later ones have not.
    int Put(const std::vector<midi::Event>& events) override {
        for (const midi::Event& e : events)
            if (const int result = FromSystem(midiOutShortMsg(handle_, e.status | DWORD(e.data1) << 8 | DWORD(e.data2) << 16)))
                return result;
        return MXMIDI_OK;
    }
    int Reset() override { return FromSystem(midiOutReset(handle_)); }
    int Flush() override { return MXMIDI_OK; }  // short messages leave at once
    int Close() override {
        if (!handle_)
            return MXMIDI_OK;
        // The handle is cleared whatever the system answers, so the destructor's Close after an
        // explicit one does nothing.
        return FromSystem(midiOutClose(std::exchange(handle_, nullptr)));
    }

private:
    HMIDIOUT handle_;
};

class CSystemInput : public CInputPort {
public:
    using CInputPort::CInputPort;
    // Closes while the base class's queue still exists, because the callback pushes into that
    // queue.
    ~CSystemInput() override { Close(); }
    // The system keeps `this` for the callback, so the object must stay at its address until the
    // input is closed.
    int Open(UINT id) {
        return FromSystem(midiInOpen(&handle_, id, reinterpret_cast<DWORD_PTR>(&OnInput),
                                     reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION));
    }
    int Start() override {
        // Cleared before the device starts, so no event of the new run is lost; Stop clears after
        // the device has stopped, to take the last arrivals too.
        Queue().Clear();
        return FromSystem(midiInStart(handle_));
    }
    int Stop() override {
        const int result = FromSystem(midiInStop(handle_));
        Queue().Clear();
        return result;
    }
    int Close() override {
        if (!handle_)
            return MXMIDI_OK;
        midiInReset(handle_);
        return FromSystem(midiInClose(std::exchange(handle_, nullptr)));
    }

private:
    // The system's thread: nothing may escape, and only posting is allowed.
    static void CALLBACK OnInput(HMIDIIN, UINT message, DWORD_PTR self, DWORD_PTR message1, DWORD_PTR message2) {
        if (message != MIM_DATA)
            return;
        try {
            // message1 carries status, data1 and data2 from its low byte up; message2 is the time
            // in milliseconds since midiInStart.
            const midi::Event e{static_cast<uint32_t>(message2), static_cast<uint8_t>(message1),
                                static_cast<uint8_t>(message1 >> 8), static_cast<uint8_t>(message1 >> 16)};
            reinterpret_cast<CSystemInput*>(self)->Received({e});
        } catch (...) {
        }
    }

    HMIDIIN handle_ = nullptr;
};

} // namespace

std::unique_ptr<COutputPort> OpenSystemOutput(const devices::Device& device, int& result) {
    HMIDIOUT handle = nullptr;
    result = FromSystem(midiOutOpen(&handle, device.id, 0, 0, CALLBACK_NULL));
    if (result != MXMIDI_OK)
        return nullptr;
    return std::make_unique<CSystemOutput>(handle);
}

std::unique_ptr<CInputPort> OpenSystemInput(const devices::Device& device, HWND window, MXPORT number, int& result) {
    auto port = std::make_unique<CSystemInput>(window, number);
    result = port->Open(device.id);
    if (result != MXMIDI_OK)
        return nullptr;
    return port;
}

} // namespace mxmidi
