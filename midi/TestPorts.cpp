// Ports on test devices (MxMidiSetTestDevices): an output that takes every event and
// plays nothing, an input that never receives.
#include "Ports.h"

namespace mxmidi {

namespace {

class CTestOutput : public COutputPort {
public:
    int Put(const std::vector<midi::Event>&) override { return MXMIDI_OK; }
    int Reset() override { return MXMIDI_OK; }
    int Flush() override { return MXMIDI_OK; }
    int Close() override { return MXMIDI_OK; }
};

class CTestInput : public CInputPort {
public:
    using CInputPort::CInputPort;
    int Start() override { return MXMIDI_OK; }
    int Stop() override { return MXMIDI_OK; }
    int Close() override { return MXMIDI_OK; }
};

} // namespace

std::unique_ptr<COutputPort> OpenTestOutput() { return std::make_unique<CTestOutput>(); }

std::unique_ptr<CInputPort> OpenTestInput(HWND window, MXPORT number) {
    return std::make_unique<CTestInput>(window, number);
}

} // namespace mxmidi
