// The memory map and bank table as read from the card, shared by the memory and bank
// exports: nothing is cached, every call reads them afresh.
#pragma once

#include <windows.h>

#include "cardmodel/MemoryMap.h"

namespace pendrel {

struct MapImage {
    DWORD address = 0;
    WORD words[cardmodel::kMapWords + cardmodel::kBankTableWords] = {};
    cardmodel::MemoryMap map;
};

// Reads the map address, then the 192 map words and the 40 bank table words after them.
bool ReadMap(MapImage& image);
// Writes the 192 map words back.
bool WriteMap(const MapImage& image);
// Writes the 40 bank table words back.
bool WriteBankTable(DWORD mapAddress, const cardmodel::BankTable& banks);

} // namespace pendrel
