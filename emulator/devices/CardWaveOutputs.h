// The card's eight wave outputs ("Ardel 9407, Wave nb 1" to "nb 8") as the virtual card
// serves them: what is played on an output is kept as it left the card's four speakers,
// each sample scaled by the output's wave channel gains at the moment it arrived (main
// left and right: the front speakers; aux left and right: the rear ones). Plain C++ with
// its own lock; the card's holder rules (CardDevices) say who may play.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace card {

constexpr uint32_t kWaveOutputs = 8;
constexpr uint32_t kSpeakers = 4;  // front left, front right, rear left, rear right
// The most an output keeps: the last minute at 44,100 frames a second.
constexpr size_t kWaveRecordLimit = 60 * 44100;

struct SpeakerGains {
    uint16_t frontLeft = 0, frontRight = 0, rearLeft = 0, rearRight = 0;  // 0 to 65535
};

class CardWaveOutputs {
public:
    // One or two channels of 16-bit samples, interleaved; two: the left one goes to the
    // left speakers, the right one to the right. Returns 0, or kErrorInvalidParameter
    // for an output above 7, a channel count other than 1 or 2, or a half frame.
    uint32_t Play(uint32_t id, uint32_t channels, const std::vector<int16_t>& samples, const SpeakerGains& gains);
    // Frames kept from `first` on (at most `most`), four samples each; `total` the
    // frames kept.
    std::vector<int16_t> Recording(uint32_t id, size_t first, size_t most, size_t& total) const;
    void Clear(uint32_t id);
    void ClearAll();

private:
    mutable std::mutex mutex_;
    std::deque<int16_t> kept_[kWaveOutputs];  // four samples a frame
};

// The speaker sample of a sample and a gain: sample x gain / 65535, rounded toward zero.
int16_t Scaled(int16_t sample, uint16_t gain);

} // namespace card
