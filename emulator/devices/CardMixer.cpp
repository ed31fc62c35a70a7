/*
 * Keeps the levels of three fixed controls under one lock and hands them out as copies. Set and
 * Reset raise a control's change count along with its levels, so a copy from Controls shows both
 * from the same moment.
 */
#include "CardMixer.h"

#include "cardmodel/CardFrame.h"

namespace card {

CardMixer::CardMixer()
    : controls_{{kMixerMasterVolume, "Master Volume", kMixerDefaultLevel, kMixerDefaultLevel, 0},
                {kMixerLineVolume, "Line In Volume", kMixerDefaultLevel, kMixerDefaultLevel, 0},
                {kMixerMidiVolume, "MIDI Volume", kMixerDefaultLevel, kMixerDefaultLevel, 0}} {}

std::vector<MixerControl> CardMixer::Controls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return controls_;
}

uint32_t CardMixer::Set(uint32_t id, uint32_t channels, uint32_t left, uint32_t right) {
    // With one channel, right is not used and so is not checked.
    if (channels < 1 || channels > 2 || left > 0xFFFF || (channels == 2 && right > 0xFFFF))
        return cardmodel::kErrorInvalidParameter;
    std::lock_guard<std::mutex> lock(mutex_);
    for (MixerControl& control : controls_) {
        if (control.id != id)
            continue;
        control.left = left;
        control.right = channels == 1 ? left : right;
        // The count rises even when the new levels equal the old ones.
        ++control.changes;
        return 0;
    }
    return cardmodel::kErrorInvalidParameter;
}

void CardMixer::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (MixerControl& control : controls_) {
        control.left = control.right = kMixerDefaultLevel;
        ++control.changes;
    }
}

uint32_t MixerControlByName(const std::string& name) {
    if (name == "master")
        return kMixerMasterVolume;
    if (name == "line")
        return kMixerLineVolume;
    if (name == "midi")
        return kMixerMidiVolume;
    // No control has the identifier 0, so Set refuses it if it is passed on.
    return 0;
}

} // namespace card
