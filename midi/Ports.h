// The port objects behind MxMidi32's port numbers: one kind per device source (the
// system's winmm devices, the virtual card's ports, test devices). Each reports
// MXMIDI_ results; the exports serialise calls on one port.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "DeviceView.h"
#include "MxMidi32.h"
#include "events/InputQueue.h"

namespace mxmidi {

class COutputPort {
public:
    virtual ~COutputPort() = default;
    // Sends the events in order; each is a checked short message.
    virtual int Put(const std::vector<midi::Event>& events) = 0;
    virtual int Reset() = 0;
    virtual int Flush() = 0;
    virtual int Close() = 0;
};

// Received events go into the queue; the window is told by MM_MXMIDI_INPUT with the
// port's number when the queue asks for it, and when the device ends.
class CInputPort {
public:
    CInputPort(HWND window, MXPORT number) : window_(window), number_(number) {}
    virtual ~CInputPort() = default;
    virtual int Start() = 0;
    virtual int Stop() = 0;
    virtual int Close() = 0;
    midi::InputQueue& Queue() { return queue_; }

protected:
    // Called from the receiving thread.
    void Received(const std::vector<midi::Event>& events) {
        if (queue_.Push(events) && window_)
            PostMessageA(window_, MM_MXMIDI_INPUT, number_, 0);
    }
    // Called from the receiving thread when the device went away: nothing more arrives.
    void Ended() {
        if (queue_.End() && window_)
            PostMessageA(window_, MM_MXMIDI_INPUT, number_, 0);
    }

private:
    HWND window_;
    MXPORT number_;
    midi::InputQueue queue_;
};

// Each opens the device and returns the port, or sets `result` to the MXMIDI_ERR code.
std::unique_ptr<COutputPort> OpenSystemOutput(const devices::Device& device, int& result);
std::unique_ptr<CInputPort> OpenSystemInput(const devices::Device& device, HWND window, MXPORT number, int& result);
std::unique_ptr<COutputPort> OpenCardOutput(const devices::Device& device, int& result);
std::unique_ptr<CInputPort> OpenCardInput(const devices::Device& device, HWND window, MXPORT number, int& result);
std::unique_ptr<COutputPort> OpenTestOutput();
std::unique_ptr<CInputPort> OpenTestInput(HWND window, MXPORT number);

} // namespace mxmidi
