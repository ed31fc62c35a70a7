/*
 * Finds room for a block in the card's memory map and edits the map to claim or free it. For sizes
 * up to kSampleBlockLimit, ChoosePlace cuts the free blocks into candidates that each stay inside
 * one 0x40000-word window and takes the smallest that fits; it only reads the map. ClaimRange then
 * carves the range out of one free entry. A block's length is not stored: it ends where the next
 * entry starts, so claiming and freeing work by moving, inserting and removing entries.
 */
#include "cardmodel/Allocator.h"

#include <algorithm>

namespace cardmodel {

namespace {

constexpr uint64_t kPage = kPageWords;
constexpr uint64_t kWindow = kWindowWords;

uint64_t PageStart(uint64_t address) { return address & ~(kPage - 1); }
bool AtWindowBoundary(uint64_t address) { return address % kWindow == 0; }

// The candidates of the free block [s, t]. Arithmetic is 64-bit: the map comes from
// card memory and its addresses are not trusted to stay clear of 32-bit overflow.
void AddBlockCandidates(uint64_t s, uint64_t t, std::vector<Candidate>& out) {
    // Unflagged pieces report neither edge, so Rank puts them last even when they touch the
    // block's end.
    const auto add = [&](uint64_t start, uint64_t length, bool flagged) {
        out.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(length), flagged && start == s,
                       flagged && start + length - 1 == t});
    };
    // Candidates of 2 to n whole pages ending at e.
    const auto addPageRuns = [&](uint64_t e, uint64_t n) {
        for (uint64_t k = 2; k <= n; ++k)
            add(e - k * kPage, k * kPage, true);
    };
    if (PageStart(s) == PageStart(t)) {
        add(s, t - s + 1, true);
        return;
    }
    // For s = 0x18000 and t = 0x47FFF, the head is 0x18000 to 0x20000, the loop adds pages 0x20000
    // and 0x30000 and the runs from s up to 0x30000 and 0x40000, addPageRuns adds the two pages
    // together, and the tail is 0x40000 to 0x47FFF.
    uint64_t e = PageStart(s) + kPage;
    add(s, e - s, true);
    const uint64_t f = PageStart(t + 1);
    if (f != e) {
        uint64_t n = 0;
        while (!AtWindowBoundary(e) && e != f) {
            add(e, kPage, false);
            e += kPage;
            add(s, e - s, true);
            ++n;
        }
        addPageRuns(e, n);
    }
    // Past the first boundary come whole windows, then the pages of a last, incomplete window. If
    // the block ended before a boundary, e already equals f and only the tail is left.
    if (AtWindowBoundary(e)) {
        const uint64_t lastWindow = (t + 1) / kWindow * kWindow;
        for (; e + kWindow <= lastWindow; e += kWindow)
            add(e, kWindow, true);
        const uint64_t windowStart = e;
        uint64_t n = 0;
        while (e < f) {
            add(e, kPage, true);
            e += kPage;
            add(windowStart, e - windowStart, true);
            ++n;
        }
        addPageRuns(e, n);
    }
    // Nothing is left when the block ends on a page boundary, as e is then t + 1.
    if (t >= e)
        add(e, t - e + 1, true);
}

int Rank(const Candidate& c) {
    if (c.atStart && c.atEnd)
        return 0;
    if (c.atStart)
        return 1;
    return c.atEnd ? 2 : 3;
}

} // namespace

bool AllocationAllowed(uint32_t size, uint16_t type) {
    if (size == 0 || type == kTypeMemorySize || type == kTypeFree || type == kTypeEnd)
        return false;
    // The low byte is the kind of block; for bank blocks the high byte carries the slot and does
    // not affect the limit.
    switch (type & 0xFF) {
    case kTypeStaticWave: return true;
    case kTypeBankSamples: return size <= kSampleBlockLimit;
    default: return size <= kBlockLimit;
    }
}

std::vector<Candidate> BuildCandidates(const MemoryMap& map) {
    std::vector<Candidate> candidates;
    candidates.reserve(100);
    if (map[0].type != kTypeMemorySize)
        return candidates;
    for (size_t i = 1; i < kMapEntries && map[i].type != kTypeEnd; ++i) {
        const uint64_t end = map.BlockEnd(i);
        // An empty or reversed block is skipped, because end - 1 would lie before its start.
        if (map[i].type == kTypeFree && end > map[i].address)
            AddBlockCandidates(map[i].address, end - 1, candidates);
    }
    return candidates;
}

// Shortest first; among equal lengths, pieces at a free block's start precede those at its end,
// and the stable sort keeps map order for the remaining ties.
void SortCandidates(std::vector<Candidate>& candidates) {
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.length != b.length ? a.length < b.length : Rank(a) < Rank(b);
    });
}

bool ChoosePlace(const MemoryMap& map, uint32_t size, uint32_t& start) {
    // Large blocks may cross windows, so they take the first free block in map order. It must be
    // strictly larger than the request, which leaves at least one free word behind.
    if (size > kSampleBlockLimit) {
        for (size_t i = 1; i < kMapEntries - 1 && map[i].type != kTypeEnd; ++i) {
            if (map[i].type == kTypeFree && uint64_t(map.BlockEnd(i)) > uint64_t(map[i].address) + size) {
                start = map[i].address;
                return true;
            }
        }
        return false;
    }
    std::vector<Candidate> candidates = BuildCandidates(map);
    SortCandidates(candidates);
    for (const Candidate& c : candidates) {
        if (c.length >= size) {
            // A piece away from the block's start is filled from its end: 0x3000 words in the page
            // at 0x20000 start at 0x2D000.
            start = c.atStart ? c.start : c.start + c.length - size;
            return true;
        }
    }
    return false;
}

bool ClaimRange(MemoryMap& map, uint32_t start, uint32_t size, uint16_t type, ClaimEntry entry) {
    const size_t end = map.EndIndex();
    if (end >= kMapEntries || size == 0 || type == kTypeMemorySize || type == kTypeFree || type == kTypeEnd)
        return false;
    size_t i = 0;
    // Relies on entries in ascending address order: i ends as the last entry at or below start, or
    // 0 when there is none.
    for (size_t j = 1; j < end && map[j].address <= start; ++j)
        i = j;
    if (i == 0 || map[i].type != kTypeFree)
        return false;
    const uint64_t blockEnd = map.BlockEnd(i);
    const uint64_t rangeEnd = uint64_t(start) + size;
    if (rangeEnd > blockEnd)
        return false;
    const bool atStart = start == map[i].address;
    const bool atEnd = rangeEnd == blockEnd;
    const bool join = entry == ClaimEntry::JoinSameType;
    // Room for the entries this claim inserts, checked before anything changes.
    const size_t inserts = atStart && atEnd ? 0 : atStart ? (join && map[i - 1].type == type ? 0 : 1)
                                                 : atEnd ? (join && map[i + 1].type == type ? 0 : 1) : 2;
    // The end marker has to stay below entry 63, even for a claim that inserts nothing. Checking
    // here lets the Insert results below go unread.
    if (end + inserts >= kMapEntries - 1)
        return false;

    if (atStart && atEnd) {
        // An exact fit only changes the type; it stays a separate entry even when a neighbour has
        // the same type.
        map[i].type = type;
    } else if (atStart) {
        // Moving the free entry up is enough for a join, since the previous block now runs to the
        // new address. Otherwise the insert pushes the free entry to i + 1.
        map[i].address = static_cast<uint32_t>(rangeEnd);
        if (inserts)
            map.Insert(i, {type, start});
    } else if (atEnd) {
        if (inserts)
            map.Insert(i + 1, {type, start});
        else
            map[i + 1].address = start;
    } else {
        // Claiming 0x1000 words at 0x2000 in a free block from 0x1000 to 0x5000 leaves free at
        // 0x1000, the claim at 0x2000 and free at 0x3000.
        map.Insert(i + 1, {type, start});
        map.Insert(i + 2, {kTypeFree, static_cast<uint32_t>(rangeEnd)});
    }
    return true;
}

// Merges the freed block with a free neighbour on either side and returns the index of the
// resulting free entry, which is i - 1 after a merge backwards. Needs i of at least 1.
size_t FreeEntry(MemoryMap& map, size_t i) {
    if (map[i - 1].type == kTypeFree) {
        map.Remove(i);
        --i;
    } else {
        map[i].type = kTypeFree;
    }
    if (i + 1 < kMapEntries && map[i + 1].type == kTypeFree)
        map.Remove(i + 1);
    return i;
}

bool FreeBlock(MemoryMap& map, uint32_t address) {
    const size_t end = std::min(map.EndIndex(), kMapEntries - 1);
    size_t i = 1;
    while (i < end && map[i].address != address)
        ++i;
    if (i >= end)
        return false;
    // The card's own tables and reserved areas cannot be freed by address.
    switch (map[i].type) {
    case kTypeReserved:
    case kTypeReservedFlagged:
    case kTypeMapTable:
    case kTypeMidiMap:
    case kTypeMidiMapExtension:
    case kTypeControlTable:
        return false;
    default:
        break;
    }
    FreeEntry(map, i);
    return true;
}

} // namespace cardmodel
