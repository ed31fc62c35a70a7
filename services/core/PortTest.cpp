/*
 * Finds wave devices that cannot be opened and lets the user decide whether to go on.
 * FindBusyWaveDevices works through the WaveDeviceList interface, so a fixed list can stand in for
 * real devices; RunPortTest sees only two callbacks and repeats until the ports are free or the
 * user stops.
 */
#include "core/PortTest.h"

namespace lumora {

namespace {

enum : int { kAbort = 3, kRetry = 4, kIgnore = 5 };

} // namespace

const ListedWaveDevice* ListedWaveDevices::Find(bool input, unsigned index) const {
    for (const ListedWaveDevice& device : devices_)
        if (device.input == input && index-- == 0)
            return &device;
    return nullptr;
}

unsigned ListedWaveDevices::Count(bool input) {
    unsigned count = 0;
    for (const ListedWaveDevice& device : devices_)
        count += device.input == input ? 1 : 0;
    return count;
}

std::string ListedWaveDevices::Name(bool input, unsigned index) {
    const ListedWaveDevice* device = Find(input, index);
    return device ? device->name : std::string();
}

bool ListedWaveDevices::Probe(bool input, unsigned index) {
    if (probes_)
        ++*probes_;
    const ListedWaveDevice* device = Find(input, index);
    return device && device->opens;
}

std::string FindBusyWaveDevices(WaveDeviceList& devices, const std::string& outputName,
                                const std::string& inputName, bool tryOpen, uint32_t* outputs) {
    // The count restarts at zero on each call, so a retry does not add to the previous run.
    std::string busy;
    *outputs = 0;
    for (bool input : {false, true}) {
        const std::string& wanted = input ? inputName : outputName;
        const unsigned count = devices.Count(input);
        for (unsigned i = 0; i < count; ++i) {
            const std::string name = devices.Name(input, i);
            // An empty wanted name is found in every string and so selects all devices of that
            // direction.
            if (name.find(wanted) == std::string::npos)
                continue;
            if (!input)
                ++*outputs;
            // Without tryOpen nothing is probed and the list stays empty, which RunPortTest takes
            // as free.
            if (tryOpen && !devices.Probe(input, i))
                busy += "\n" + name;
        }
    }
    return busy;
}

std::string ComposeBusyQuestion(const std::string& busy) {
    return "Some Midi/Wave devices using the Digital Signal Processor are still playing :" + busy +
           ".\nPlease Close this(those) device(s) and Retry." +
           "\nIgnoring this message may cause the sound board to crash (Hard Reset needed)";
}

int RunPortTest(const std::function<std::string()>& findBusy, const std::function<int(const std::string&)>& ask) {
    for (;;) {
        const std::string busy = findBusy();
        if (busy.empty())
            return 1;
        const int answer = ask(ComposeBusyQuestion(busy));
        if (answer == kIgnore)
            return 1;
        // Any other result, such as 2 from closing the box, counts as giving up.
        if (answer != kRetry)
            return 0;
    }
}

} // namespace lumora
