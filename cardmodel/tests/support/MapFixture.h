// Memory maps for tests of the portable core: the entries given, the rest zero.
#pragma once

#include <initializer_list>

#include "cardmodel/MemoryMap.h"

inline cardmodel::MemoryMap MakeMap(std::initializer_list<cardmodel::MapEntry> entries) {
    cardmodel::MemoryMap map;
    size_t i = 0;
    for (const cardmodel::MapEntry& e : entries)
        map[i++] = e;
    return map;
}
