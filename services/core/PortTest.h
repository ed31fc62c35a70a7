// The DSP port test's decisions: which devices count as busy, the question put to the
// user and the retry loop. The probing itself is the caller's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumora {

constexpr const char* kWavePlaybackBusyLine = "Ardel 9407, Wave nb 1...8\n";
constexpr const char* kWaveRecordBusyLine = "Ardel 9407, Wave Record\n";

// The wave devices of the system, one list for output and one for input.
class WaveDeviceList {
public:
    virtual ~WaveDeviceList() = default;
    virtual unsigned Count(bool input) = 0;
    // "" when the device cannot be asked for its name.
    virtual std::string Name(bool input, unsigned index) = 0;
    // Opens the device with the probe format and closes it; false when it cannot be opened.
    virtual bool Probe(bool input, unsigned index) = 0;
};

// A fixed list of devices: the test double that stands for the system's devices.
struct ListedWaveDevice {
    std::string name;
    bool input;
    bool opens;  // whether probing it succeeds
};

class ListedWaveDevices : public WaveDeviceList {
public:
    // `probes`, when given, counts the probes made.
    ListedWaveDevices(std::vector<ListedWaveDevice> devices, unsigned* probes)
        : devices_(std::move(devices)), probes_(probes) {}
    unsigned Count(bool input) override;
    std::string Name(bool input, unsigned index) override;
    bool Probe(bool input, unsigned index) override;

private:
    const ListedWaveDevice* Find(bool input, unsigned index) const;

    std::vector<ListedWaveDevice> devices_;
    unsigned* probes_;
};

// Mode 0: counts the output devices whose name contains `outputName` into *outputs and,
// when tryOpen is set, probes those and the input devices whose name contains
// `inputName`. Returns the busy list: a line break and the name of each device that
// could not be opened.
std::string FindBusyWaveDevices(WaveDeviceList& devices, const std::string& outputName,
                                const std::string& inputName, bool tryOpen, uint32_t* outputs);

// The whole question shown for a non-empty busy list.
std::string ComposeBusyQuestion(const std::string& busy);

// Runs `findBusy` and, while it reports busy ports, asks the user with `ask` (which
// returns the Abort 3, Retry 4 or Ignore 5 button result). Retry runs the test again;
// Ignore goes ahead; Abort or closing the box gives up. Returns 1 to go ahead, 0 to give up.
int RunPortTest(const std::function<std::string()>& findBusy, const std::function<int(const std::string&)>& ask);

} // namespace lumora
