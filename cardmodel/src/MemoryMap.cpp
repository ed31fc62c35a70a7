/*
 * Converts the card's memory map and bank table between 16-bit words and host structures, and
 * edits the map's entries. A map entry stores just a type and a start address, so a block ends
 * where the next one starts, and the entries must stay in address order up to an end marker.
 * Insert and Remove shift entries to keep the list gapless.
 */
#include "cardmodel/MemoryMap.h"

#include <cstdio>

namespace cardmodel {

MemoryMap MemoryMap::FromWords(const uint16_t* words) {
    MemoryMap map;
    // Three words per entry: type, then the address with its low half first.
    for (size_t i = 0; i < kMapEntries; ++i)
        map.entries_[i] = {words[3 * i], uint32_t(words[3 * i + 1]) | uint32_t(words[3 * i + 2]) << 16};
    return map;
}

void MemoryMap::ToWords(uint16_t* words) const {
    for (size_t i = 0; i < kMapEntries; ++i) {
        words[3 * i] = entries_[i].type;
        words[3 * i + 1] = static_cast<uint16_t>(entries_[i].address);
        words[3 * i + 2] = static_cast<uint16_t>(entries_[i].address >> 16);
    }
}

size_t MemoryMap::EndIndex() const {
    for (size_t i = 0; i < kMapEntries; ++i)
        if (entries_[i].type == kTypeEnd)
            return i;
    return kMapEntries;
}

uint32_t MemoryMap::BlockEnd(size_t i) const {
    // The result is exclusive. The last block has no successor to end it, so the memory size does.
    if (i + 1 >= kMapEntries || entries_[i + 1].type == kTypeEnd)
        return MemorySize();
    return entries_[i + 1].address;
}

bool MemoryMap::Insert(size_t index, MapEntry entry) {
    const size_t end = EndIndex();
    // Refuses a map without an end marker, and one whose marker would move into the table's last
    // entry. An index equal to `end` inserts just before the marker.
    if (end >= kMapEntries || end + 1 >= kMapEntries - 1 || index > end)
        return false;
    // Runs downwards from the marker's new place, so no entry is overwritten before it has moved.
    for (size_t i = end + 1; i > index; --i)
        entries_[i] = entries_[i - 1];
    entries_[index] = entry;
    return true;
}

void MemoryMap::Remove(size_t index) {
    for (size_t i = index; i + 1 < kMapEntries; ++i)
        entries_[i] = entries_[i + 1];
    entries_[kMapEntries - 1] = {};
}

BankTable BankTableFromWords(const uint16_t* words) {
    BankTable table{};
    for (size_t s = 0; s < kBankSlots; ++s) {
        // Five words per slot, so slot 2 starts at word 10 and has its priority in word 14.
        const uint16_t* w = words + 5 * s;
        table[s] = {uint32_t(w[0]) | uint32_t(w[1]) << 16, uint32_t(w[2]) | uint32_t(w[3]) << 16, w[4]};
    }
    return table;
}

void BankTableToWords(const BankTable& table, uint16_t* words) {
    for (size_t s = 0; s < kBankSlots; ++s) {
        uint16_t* w = words + 5 * s;
        w[0] = static_cast<uint16_t>(table[s].nameLow);
        w[1] = static_cast<uint16_t>(table[s].nameLow >> 16);
        w[2] = static_cast<uint16_t>(table[s].nameHigh);
        w[3] = static_cast<uint16_t>(table[s].nameHigh >> 16);
        w[4] = table[s].priority;
    }
}

std::string BlockTypeName(uint16_t type) {
    if (type == kTypeEnd)
        return "End Of Mem";
    // The low seven bits choose the kind, so 0x82 is named like 2, and 0x311 becomes 0x11, a
    // sample block.
    switch (type & 0x7F) {
    case kTypeMemorySize: return "Memory Size";
    case kTypeFree: return "Free Block";
    case kTypeReserved: return "Syst. Reserved";
    case kTypeMapTable: return "Mem. Map. Table";
    case kTypeMidiMap: return "Midi Map. Table";
    case kTypeMidiMapExtension: return "Midi Map. T. Ext";
    case kTypeControlTable: return "Control Table";
    case kTypeBankParams: {
        char text[40];
        // Prints the whole type, not the masked kind.
        std::snprintf(text, sizeof(text), "Midi Snd Params (0x%x)", type);
        return text;
    }
    case kTypeBankSamples: return "Midi Snd PCM";
    case kTypeStreamWave: return "Stream Wave";
    case kTypeStaticWave: return "Static Wave";
    case 0x7F: return "End Of Mem";
    default: return "Unknown...";
    }
}

} // namespace cardmodel
