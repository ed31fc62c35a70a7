// The inspection tool's report of the bank slots: the bank table with each slot's
// blocks, and the MIDI mapping table's main and backup records per program and drum set.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cardctl {

// Reads `count` card words at `address`; false when the card refused.
using CardReader = std::function<bool(uint32_t address, uint32_t count, std::vector<uint16_t>& words)>;

// The report of the card whose memory map lies at `mapAddress`. False, with what could
// be shown, when a read was refused.
bool FormatBanks(uint32_t mapAddress, const CardReader& read, std::string& report);

} // namespace cardctl
