// The card's mixer as the virtual card serves it: three volume controls, each with two
// channels of 0 to 65535 and a count of its changes, by which openers tell that someone
// changed it. Plain C++ with its own lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace card {

// The mixer's control identifiers, as a mixer API hands them out.
constexpr uint32_t kMixerMasterVolume = 1;
constexpr uint32_t kMixerLineVolume = 2;
constexpr uint32_t kMixerMidiVolume = 3;
constexpr uint32_t kMixerDefaultLevel = 0xC000;

struct MixerControl {
    uint32_t id = 0;
    std::string name;
    uint32_t left = 0, right = 0;  // 0 to 65535
    uint32_t changes = 0;          // how often it was set since the card started
};

class CardMixer {
public:
    CardMixer();
    CardMixer(const CardMixer&) = delete;
    CardMixer& operator=(const CardMixer&) = delete;

    std::vector<MixerControl> Controls() const;
    // One channel sets both to `left` (a uniform value); two set each. Returns 0, or
    // kErrorInvalidParameter for an unknown control, a channel count other than 1 or 2, or
    // a level above 65535.
    uint32_t Set(uint32_t id, uint32_t channels, uint32_t left, uint32_t right);
    // Every control back to its default level; the change counts go on counting.
    void Reset();

private:
    mutable std::mutex mutex_;
    std::vector<MixerControl> controls_;
};

// "master", "line" and "midi": the control's identifier, 0 for any other name.
uint32_t MixerControlByName(const std::string& name);

} // namespace card
