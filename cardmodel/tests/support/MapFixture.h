// Memory maps for tests of the portable core, and where their MIDI mapping table lies.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "cardmodel/MemoryMap.h"

// A map of the entries given, the rest zero.
inline cardmodel::MemoryMap MakeMap(std::initializer_list<cardmodel::MapEntry> entries) {
    cardmodel::MemoryMap map;
    size_t i = 0;
    for (const cardmodel::MapEntry& e : entries)
        map[i++] = e;
    return map;
}

// The entries up to the end entry, itself included.
inline std::vector<cardmodel::MapEntry> Entries(const cardmodel::MemoryMap& map) {
    std::vector<cardmodel::MapEntry> entries;
    for (size_t i = 0; i <= map.EndIndex() && i < cardmodel::kMapEntries; ++i)
        entries.push_back(map[i]);
    return entries;
}

// The tests' MIDI mapping table address, and the bank byte of a slot in it.
constexpr uint32_t kTable = 0x1100;
constexpr uint8_t Bank(unsigned slot) { return static_cast<uint8_t>(slot << 1); }
