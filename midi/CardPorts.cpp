// Ports on the virtual card's own MIDI devices, each over its own pipe connection: the
// card gives a port to one connection at a time and takes it back when that ends.
#include <utility>

#include "CardDeviceClient.h"
#include "Ports.h"
#include <fw/WorkerThread.h>

namespace mxmidi {

namespace {

using devices::DeviceKind;

// How long the input thread waits before asking the card again when nothing came.
constexpr DWORD kInputPollMs = 10;

int FromCard(uint32_t status) { return status == 0 ? MXMIDI_OK : MXMIDI_ERR_DEVICE; }

// The port's own connection, with the port taken on it.
int Connect(card::CCardDeviceClient& client, const devices::Device& device) {
    if (!client.Open(pendrel::CardPipeName()))
        return MXMIDI_ERR_DEVICE;
    switch (client.OpenPort(device.kind, device.id)) {
    case 0:
        return MXMIDI_OK;
    case card::kErrorBusy:
        return MXMIDI_ERR_BUSY;
    case cardmodel::kErrorInvalidParameter:
        return MXMIDI_ERR_BADDEVICE;
    default:
        return MXMIDI_ERR_DEVICE;
    }
}

class CCardOutput : public COutputPort {
public:
    explicit CCardOutput(uint32_t id) : id_(id) {}
    card::CCardDeviceClient& Client() { return client_; }
    int Put(const std::vector<midi::Event>& events) override { return FromCard(client_.PostMidiOut(id_, events)); }
    int Reset() override { return FromCard(client_.ResetMidiOut(id_)); }
    int Flush() override { return FromCard(client_.Settle()); }
    int Close() override { return FromCard(client_.ClosePort(DeviceKind::MidiOut, id_)); }

private:
    uint32_t id_;
    card::CCardDeviceClient client_;
};

// A card MIDI input, its reader on a worker thread of its own.
class CCardInput : public CInputPort, private fw::CWorkerThread {
public:
    CCardInput(HWND window, MXPORT number, uint32_t id) : CInputPort(window, number), id_(id) {}
    ~CCardInput() override { CWorkerThread::Stop(); }
    card::CCardDeviceClient& Client() { return client_; }

    int Start() override {
        if (Queue().HasEnded())
            return MXMIDI_ERR_DEVICE;
        if (IsCreated())
            return MXMIDI_OK;
        Queue().Clear();
        if (const uint32_t status = client_.StartMidiIn(id_))
            return FromCard(status);
        if (Create() && Resume())
            return MXMIDI_OK;
        CWorkerThread::Stop();
        client_.StopMidiIn(id_);
        return MXMIDI_ERR_MEMORY;
    }
    int Stop() override {
        CWorkerThread::Stop();
        Queue().Clear();
        return FromCard(client_.StopMidiIn(id_));
    }
    int Close() override {
        CWorkerThread::Stop();
        return FromCard(client_.ClosePort(DeviceKind::MidiIn, id_));
    }

private:
    // The thread has the connection to itself while it runs. When the card goes away
    // (or reading fails) the port has ended, and its reader is told.
    DWORD Run() override {
        try {
            std::vector<midi::Event> events;
            while (client_.ReadMidiIn(id_, events) == 0) {
                if (!events.empty())
                    Received(events);
                const DWORD wait = events.size() < card::kMaxFrameEvents ? kInputPollMs : 0;
                if (WaitForSingleObject(GetStopEvent(), wait) == WAIT_OBJECT_0)
                    return 0;
            }
        } catch (...) {
        }
        try {
            Ended();
        } catch (...) {
        }
        return 1;
    }

    uint32_t id_;
    card::CCardDeviceClient client_;
};

} // namespace

std::unique_ptr<COutputPort> OpenCardOutput(const devices::Device& device, int& result) {
    auto port = std::make_unique<CCardOutput>(device.id);
    result = Connect(port->Client(), device);
    return result == MXMIDI_OK ? std::move(port) : nullptr;
}

std::unique_ptr<CInputPort> OpenCardInput(const devices::Device& device, HWND window, MXPORT number, int& result) {
    auto port = std::make_unique<CCardInput>(window, number, device.id);
    result = Connect(port->Client(), device);
    return result == MXMIDI_OK ? std::move(port) : nullptr;
}

} // namespace mxmidi
