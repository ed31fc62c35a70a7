// The DSP port test: are the card's wave ports free before a disturbing operation?
#include "Lumora.h"

#include <mmsystem.h>

#include <mutex>
#include <string>

#include "core/Applications.h"
#include "core/PortTest.h"

namespace {

// The system's wave devices through the multimedia services.
class CSystemWaveDevices : public lumora::WaveDeviceList {
public:
    unsigned Count(bool input) override { return input ? waveInGetNumDevs() : waveOutGetNumDevs(); }

    // A device whose capabilities cannot be read gets an empty name and still keeps its index.
    std::string Name(bool input, unsigned index) override {
        if (input) {
            WAVEINCAPSA caps = {};
            return waveInGetDevCapsA(index, &caps, sizeof(caps)) == MMSYSERR_NOERROR ? caps.szPname : "";
        }
        WAVEOUTCAPSA caps = {};
        return waveOutGetDevCapsA(index, &caps, sizeof(caps)) == MMSYSERR_NOERROR ? caps.szPname : "";
    }

    // Tests a device by really opening it, then closes it at once so that the test does not keep
    // the port itself. Whatever makes the open fail gives false, not only use by another program.
    bool Probe(bool input, unsigned index) override {
        WAVEFORMATEX format = {};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 1;
        format.nSamplesPerSec = 44100;
        // The derived fields must agree with the others: one channel of 16 bits is 2 bytes a
        // block, and 44100 blocks a second make 88200 bytes.
        format.nAvgBytesPerSec = 88200;
        format.nBlockAlign = 2;
        format.wBitsPerSample = 16;
        if (input) {
            HWAVEIN wave = nullptr;
            if (waveInOpen(&wave, index, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
                return false;
            waveInClose(wave);
            return true;
        }
        HWAVEOUT wave = nullptr;
        if (waveOutOpen(&wave, index, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
            return false;
        waveOutClose(wave);
        return true;
    }
};

std::mutex g_fakeLock;
bool g_useFake = false;
std::vector<lumora::ListedWaveDevice> g_fakeDevices;
// Belongs to the caller of SetWaveDevicesForTests and must stay valid for as long as the fake list
// is in use.
unsigned* g_fakeProbes = nullptr;

// Mode non-zero: the exclusion service answers for the playback and recording ports.
std::string BusyThroughRegister() {
    std::string busy;
    const struct { UINT id; const char* line; } ports[] = {
        {lumora::kWavePlaybackPorts, lumora::kWavePlaybackBusyLine},
        {lumora::kWaveRecordPorts, lumora::kWaveRecordBusyLine},
    };
    for (const auto& port : ports) {
        // A granted port is given back at once, because this only asks whether it is free. Any
        // other answer, a driver that could not be opened included, lists the port as busy.
        // Passing 0 for `explain` keeps the conflict dialog away.
        if (ApplicationProtectionRegister(port.id, 0) == lumora::kMayRun)
            ApplicationProtectionUnregister(port.id, 0);
        else
            busy += port.line;
    }
    return busy;
}

std::string BusyWaveDevices(const std::string& waveOut, const std::string& waveIn, bool tryOpen, DWORD* outputs) {
    uint32_t counted = 0;
    std::string busy;
    std::unique_lock<std::mutex> hold(g_fakeLock);
    if (g_useFake) {
        lumora::ListedWaveDevices devices(g_fakeDevices, g_fakeProbes);
        hold.unlock();
        busy = lumora::FindBusyWaveDevices(devices, waveOut, waveIn, tryOpen, &counted);
    } else {
        // The real devices are opened without the lock, so a slow driver does not hold up
        // SetWaveDevicesForTests.
        hold.unlock();
        CSystemWaveDevices devices;
        busy = lumora::FindBusyWaveDevices(devices, waveOut, waveIn, tryOpen, &counted);
    }
    if (outputs)
        *outputs = counted;
    return busy;
}

} // namespace

// Gives RunPortTest two callbacks, one that lists the busy ports and one that puts a question to
// the user, and returns its verdict. An exception gives FALSE.
LUMORA_API BOOL TestDSPPorts(fw::CString waveOut, fw::CString waveIn, fw::CString, fw::CString, BOOL tryOpen,
                             DWORD* outputs, DWORD* reserved, DWORD mode) {
    try {
        const auto findBusy = [&]() -> std::string {
            // In this mode `outputs` and `reserved` are left as the caller set them.
            if (mode)
                return BusyThroughRegister();
            if (reserved)
                *reserved = 0;
            return BusyWaveDevices(waveOut.str(), waveIn.str(), tryOpen != FALSE, outputs);
        };
        const auto ask = [](const std::string& question) {
            return CustomAfxMessageBox(lumora::kPortTestApplication, question, MB_ABORTRETRYIGNORE, 0);
        };
        return lumora::RunPortTest(findBusy, ask);
    } catch (...) {
        return FALSE;
    }
}

// A null list brings back the system's devices; a non-null one with count 0 stands for a machine
// without wave devices.
LUMORA_API void SetWaveDevicesForTests(const LUMORA_WAVE_DEVICE* devices, UINT count, unsigned* probes) {
    std::lock_guard<std::mutex> hold(g_fakeLock);
    g_useFake = devices != nullptr;
    g_fakeDevices.clear();
    for (UINT i = 0; devices && i < count; ++i)
        g_fakeDevices.push_back({devices[i].name ? devices[i].name : "", devices[i].input != FALSE,
                                 devices[i].opens != FALSE});
    g_fakeProbes = probes;
}
