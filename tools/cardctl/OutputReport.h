// Text reports of the card's outputs: its mixer's controls.
#pragma once

#include <string>
#include <vector>

#include "CardMixer.h"

namespace cardctl {

// One line per control: its identifier, name, both levels and how often it was set.
std::string FormatMixer(const std::vector<card::MixerControl>& controls);

} // namespace cardctl
