/*
 * Mixes each played frame into four speaker samples and keeps them in a queue per output, from
 * which Recording copies a stretch. One lock covers the eight queues, and each holds whole frames,
 * so its size stays a multiple of four.
 */
#include "CardWaveOutputs.h"

#include <algorithm>

#include "cardmodel/CardFrame.h"

namespace card {

// The product fits in 32 bits even at -32768 x 65535. Sample 1000 at gain 32768 gives 500.
int16_t Scaled(int16_t sample, uint16_t gain) { return static_cast<int16_t>(int32_t(sample) * gain / 65535); }

uint32_t CardWaveOutputs::Play(uint32_t id, uint32_t channels, const std::vector<int16_t>& samples,
                               const SpeakerGains& gains) {
    if (id >= kWaveOutputs || channels < 1 || channels > 2 || samples.size() % channels)
        return cardmodel::kErrorInvalidParameter;
    std::lock_guard<std::mutex> lock(mutex_);
    std::deque<int16_t>& kept = kept_[id];
    for (size_t i = 0; i < samples.size(); i += channels) {
        // With one channel both indexes are i, so the sample goes to both sides.
        const int16_t left = samples[i], right = samples[i + channels - 1];
        for (int16_t s : {Scaled(left, gains.frontLeft), Scaled(right, gains.frontRight), Scaled(left, gains.rearLeft),
                          Scaled(right, gains.rearRight)})
            kept.push_back(s);
    }
    const size_t limit = kWaveRecordLimit * kSpeakers;
    // The oldest frames go; both sizes are multiples of four, so the cut falls between frames.
    if (kept.size() > limit)
        kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(kept.size() - limit));
    return 0;
}

std::vector<int16_t> CardWaveOutputs::Recording(uint32_t id, size_t first, size_t most, size_t& total) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // An unknown output counts as empty, so the return below comes before kept_ is indexed with
    // it.
    total = id < kWaveOutputs ? kept_[id].size() / kSpeakers : 0;
    if (first >= total)
        return {};
    const size_t n = std::min(most, total - first);
    const auto start = kept_[id].begin() + static_cast<std::ptrdiff_t>(first * kSpeakers);
    return std::vector<int16_t>(start, start + static_cast<std::ptrdiff_t>(n * kSpeakers));
}

void CardWaveOutputs::Clear(uint32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (id < kWaveOutputs)
        kept_[id].clear();
}

void CardWaveOutputs::ClearAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& kept : kept_)
        kept.clear();
}

} // namespace card
