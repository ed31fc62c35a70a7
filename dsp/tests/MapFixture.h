// Memory maps for tests of the portable core: the entries given, the rest zero.
#pragma once

#include <initializer_list>

#include "core/MemoryMap.h"

inline pendrel::MemoryMap MakeMap(std::initializer_list<pendrel::MapEntry> entries) {
    pendrel::MemoryMap map;
    size_t i = 0;
    for (const pendrel::MapEntry& e : entries)
        map[i++] = e;
    return map;
}
