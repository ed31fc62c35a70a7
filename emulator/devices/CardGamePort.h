// The card's game port: a joystick is plugged in or not, with its stick position (0 to
// 65535 on both axes) and its buttons (bit 0 the first of four). Nothing is plugged in
// when the card starts; `cardctl joystick` plugs one in, moves it, unplugs it.
#pragma once

#include <cstdint>
#include <mutex>

namespace card {

constexpr uint32_t kJoystickAxisMax = 65535;
constexpr uint32_t kJoystickButtons = 4;

struct GamePortState {
    bool present = false;
    uint32_t x = 32768, y = 32768;
    uint32_t buttons = 0;
};

class CardGamePort {
public:
    GamePortState State() const;
    // Returns 0, or kErrorInvalidParameter for an axis above 65535 or a button beyond the fourth.
    uint32_t Set(const GamePortState& state);
    void Reset();

private:
    mutable std::mutex mutex_;
    GamePortState state_;
};

} // namespace card
