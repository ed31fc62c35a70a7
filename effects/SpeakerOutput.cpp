/*
 * Opens a wave output by name, plays buffers on it and reads sound files for it. Open makes a
 * trial opening, settles the device index and then keeps a second opening, on which Play and Stop
 * work. Every opening takes a new number, and its completion posts that number to the window.
 */
#include "SpeakerOutput.h"

#include <fstream>
#include <iterator>

#include "core/Settings.h"
#include "core/Surround.h"

namespace ravelo {

std::unique_ptr<devices::CWaveOutput> CSpeakerOutput::OpenDevice(const devices::Device& device, uint32_t& error) {
    // Copies are captured instead of the object, so the callback does not depend on its lifetime.
    const HWND window = window_;
    const UINT message = message_;
    const uintptr_t opening = ++opening_;
    return devices::CWaveOutput::Open(
        device, {1, 44100}, [window, message, opening] { PostMessageA(window, message, opening, 0); }, error);
}

CSpeakerOutput::EOpen CSpeakerOutput::Open(const std::string& subName, int32_t configuredIndex) {
    output_.reset();
    if (subName == kNoDeviceFound)
        return EOpen::NoSubName;
    for (const devices::Device& device : devices::ListDevices(devices::DeviceKind::WaveOut)) {
        if (device.name.find(subName) == std::string::npos)
            continue;
        uint32_t error = 0;
        // The trial output is destroyed within this condition, before the second opening; from a
        // new object the trial is number 1 and the kept one 2.
        if (!OpenDevice(device, error))
            continue;
        index_ = WaveDeviceIndex(configuredIndex, device.name);
        // Closed and opened again, as it will be opened for every sound.
        output_ = OpenDevice(device, error);
        return output_ ? EOpen::Opened : EOpen::CantReopen;
    }
    return EOpen::NoPlayer;
}

bool CSpeakerOutput::Play(std::vector<uint8_t> data, uint32_t loops) {
    return output_ && output_->Play(std::move(data), loops);
}

void CSpeakerOutput::Stop() {
    if (!output_)
        return;
    output_->Pause();
    output_->Reset();
    output_.reset();
}

bool ReadSoundFile(const std::string& path, std::vector<uint8_t>& data) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad() && !data.empty() && data.size() % 2 == 0;
}

} // namespace ravelo
