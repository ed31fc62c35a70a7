// Text reports of the card's outputs: its mixer's controls, what its wave outputs kept,
// its game port.
#pragma once

#include <string>
#include <vector>

#include "CardGamePort.h"
#include "CardMixer.h"
#include "CardWaveOutputs.h"

namespace cardctl {

// One line per control: its identifier, name, both levels and how often it was set.
std::string FormatMixer(const std::vector<card::MixerControl>& controls);

// One line per wave output: how long it played (kept) and each speaker's peak level.
std::string FormatWaveOutputs(const std::vector<std::vector<int16_t>>& speakers);

// The joystick on the game port: its stick and buttons, or that none is plugged in.
std::string FormatGamePort(const card::GamePortState& state);

} // namespace cardctl
