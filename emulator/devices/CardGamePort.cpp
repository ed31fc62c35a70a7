/*
 * Keeps one joystick state under a lock and replaces it whole, so a reader never sees half of a
 * change.
 */
#include "CardGamePort.h"

#include "cardmodel/CardFrame.h"

namespace card {

GamePortState CardGamePort::State() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

uint32_t CardGamePort::Set(const GamePortState& state) {
    // With four buttons the shift gives 16, so masks 0 to 15 pass.
    if (state.x > kJoystickAxisMax || state.y > kJoystickAxisMax || state.buttons >= (1u << kJoystickButtons))
        return cardmodel::kErrorInvalidParameter;
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = state;
    return 0;
}

void CardGamePort::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = GamePortState{};
}

} // namespace card
