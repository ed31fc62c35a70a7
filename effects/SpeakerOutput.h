// The Surround page's wave output: the first output whose name holds the configured
// sub name, opened for the test sounds' format (16-bit PCM, one channel, 44,100 Hz),
// closed and opened again; the wave device index the DSP library's gain calls take
// comes from the settings or the output's name. A finished buffer posts a message to
// the page with the opening's number, so that a late completion of an output already
// closed is told apart.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DeviceView.h"

namespace ravelo {

class CSpeakerOutput {
public:
    enum class EOpen { Opened, NoSubName, NoPlayer, CantReopen };

    // Completions post `message` (wParam Opening()) to `window`.
    CSpeakerOutput(HWND window, UINT message) : window_(window), message_(message) {}

    // `subName` the "Wave Device Sub Name", `configuredIndex` the "Wave Device Index".
    EOpen Open(const std::string& subName, int32_t configuredIndex);
    bool IsOpen() const { return output_ != nullptr; }
    // The wave device index found at the last opening, -1 for none.
    int Index() const { return index_; }
    // The number of the current opening (what its completions carry).
    uintptr_t Opening() const { return opening_; }
    bool Play(std::vector<uint8_t> data, uint32_t loops);
    // Pauses, resets and closes the output; its buffer goes with it.
    void Stop();
    void Close() { output_.reset(); }

private:
    std::unique_ptr<devices::CWaveOutput> OpenDevice(const devices::Device& device, uint32_t& error);

    HWND window_;
    UINT message_;
    std::unique_ptr<devices::CWaveOutput> output_;
    int index_ = -1;
    uintptr_t opening_ = 0;
};

// A test sound file read whole; false when it cannot be read or holds no whole 16-bit
// samples (empty, or an odd number of bytes).
bool ReadSoundFile(const std::string& path, std::vector<uint8_t>& data);

} // namespace ravelo
