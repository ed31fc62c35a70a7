// Placement of new blocks in the memory map: the candidate list over free blocks, best
// fit for blocks up to a window, first fit above, and the claim and free rules that
// keep the map's entries consecutive.
#pragma once

#include <cstdint>
#include <vector>

#include "cardmodel/MemoryMap.h"

namespace cardmodel {

constexpr uint32_t kSampleBlockLimit = 0x40000;
constexpr uint32_t kBlockLimit = 0x10000;

// A place a block could go: within one free block, never across a window boundary.
struct Candidate {
    uint32_t start;
    uint32_t length;
    bool atStart;  // begins where its free block begins
    bool atEnd;    // ends where its free block ends
    bool operator==(const Candidate& o) const {
        return start == o.start && length == o.length && atStart == o.atStart && atEnd == o.atEnd;
    }
};

// Whether a block of this size and type may be allocated: static waves (0x30) have no
// size limit, sample data (0x11) 0x40000 words, the rest 0x10000; no empty block, and
// none of the map's own markers (memory size, free, end) as a type.
bool AllocationAllowed(uint32_t size, uint16_t type);

// The candidates of every free block, in the order they are found.
std::vector<Candidate> BuildCandidates(const MemoryMap& map);

// Shortest first; among equal lengths at both ends, then at start, then at end, then
// the rest; otherwise in the order found.
void SortCandidates(std::vector<Candidate>& candidates);

// Where a block of `size` words goes. False when nothing fits.
bool ChoosePlace(const MemoryMap& map, uint32_t size, uint32_t& start);

// Whether a claimed range at the edge of its free block joins a neighbouring block of
// the same type (the card's placement of a bank's own pages) or takes an entry of its
// own (every block memAlloc hands out, so that freeing one never frees another).
enum class ClaimEntry { JoinSameType, Own };

// Marks [start, start + size) of a free block with `type`. False, with the map
// unchanged, when the range is empty or not inside one free block, the type is a map
// marker, or the map has no room.
bool ClaimRange(MemoryMap& map, uint32_t start, uint32_t size, uint16_t type,
                ClaimEntry entry = ClaimEntry::JoinSameType);

// Makes entry `index` (1 to 62) free and merges it with free neighbours. Returns the
// index of the free block it became part of.
size_t FreeEntry(MemoryMap& map, size_t index);

// Frees the block starting at `address` (entries 1 to 62) and merges it with free
// neighbours. False, with the map unchanged, when no block starts there or it is one that
// is never freed: system reserved (2, 0x82), the card's own tables (the memory map 3, the
// MIDI mapping table 4 and its extension 5) and the control table (6).
bool FreeBlock(MemoryMap& map, uint32_t address);

} // namespace cardmodel
