/*
 * Holds the virtual card's words in one vector and gives range-checked access to them, as host
 * words or as wire bytes. The four transfers ask Contains first, so a range that runs past the end
 * fails before a word is copied. Construction ends in Reset, so a new card and a reset one start
 * alike: zeros, then the memory map, then a MIDI map built from empty lists.
 */
#include "card/CardMemory.h"

#include <algorithm>

#include "cardmodel/MemoryMap.h"
#include "cardmodel/MidiMap.h"
#include "common/ByteOrder.h"

namespace card {

using namespace cardmodel;

// pages_ is declared before words_, so the clamped count is ready when the vector is sized: 0
// pages becomes 1 and 600 becomes 512.
CardMemory::CardMemory(uint32_t pages)
    : pages_(std::clamp<uint32_t>(pages, 1, kMaxPages)), words_(size_t(pages_) * kPageWords, 0) {
    Reset();
}

bool CardMemory::Contains(uint32_t address, uint32_t count) const {
    // The sum is taken in 64 bits, so address 0xFFFFFFFF with count 1 gives 0x100000000 and is
    // refused instead of wrapping to 0.
    return uint64_t(address) + count <= words_.size();
}

bool CardMemory::Read(uint32_t address, uint32_t count, uint16_t* out) const {
    if (!Contains(address, count))
        return false;
    std::copy_n(words_.begin() + address, count, out);
    return true;
}

bool CardMemory::Write(uint32_t address, uint32_t count, const uint16_t* in) {
    if (!Contains(address, count))
        return false;
    std::copy_n(in, count, words_.begin() + address);
    return true;
}

bool CardMemory::ReadWire(uint32_t address, uint32_t count, uint8_t* out) const {
    if (!Contains(address, count))
        return false;
    common::StoreWords(out, words_.data() + address, count);
    return true;
}

bool CardMemory::WriteWire(uint32_t address, uint32_t count, const uint8_t* in) {
    if (!Contains(address, count))
        return false;
    common::LoadWords(in, count, words_.data() + address);
    return true;
}

void CardMemory::Reset() {
    // The tables below cover just part of memory, so old words would survive around them without
    // this fill.
    std::fill(words_.begin(), words_.end(), 0);
    const MapEntry entries[] = {
        {kTypeMemorySize, Size()},
        {kTypeReserved, kReservedAddress},
        {kTypeMapTable, kMapAddress},
        {kTypeMidiMap, kMidiMapAddress},
        {kTypeMidiMapExtension, kMidiMapExtensionAddress},
        {kTypeControlTable, kControlTableAddress},
        {kTypeFree, kFreeAddress},
        {kTypeEnd, Size()},
    };
    MemoryMap map;
    for (size_t i = 0; i < std::size(entries); ++i)
        map[i] = entries[i];
    map.ToWords(&words_[kMapAddress]);  // the bank table after it stays empty

    const uint16_t spare[kMidiMapSpareWords] = {};
    const std::vector<uint16_t> midiMap = BuildMidiMap(kMidiMapAddress, spare, MidiMapLists{});
    std::copy(midiMap.begin(), midiMap.end(), words_.begin() + kMidiMapAddress);
}

} // namespace card
