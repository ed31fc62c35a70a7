// Text reports of the card inspection tool: the memory map and bank table, memory
// dumps, the request journal and the card's kept settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "card/Inspection.h"
#include "cardmodel/MemoryMap.h"

namespace cardctl {

// Map words (192) followed by the bank table (40).
std::string FormatMap(const std::vector<uint16_t>& mapAndBanks);
// A slot's name, its unprintable characters as dots; "-" for an empty slot.
std::string SlotName(const cardmodel::BankSlot& slot);
std::string FormatDump(uint32_t address, const std::vector<uint16_t>& words);
std::string FormatJournal(const std::vector<card::JournalEntry>& entries);
std::string FormatState(const card::CardSnapshot& snapshot);
const char* RequestName(uint32_t code);

// A number in decimal or with a 0x prefix, fitting 32 bits.
bool ParseNumber(const std::string& text, uint32_t& value);

} // namespace cardctl
