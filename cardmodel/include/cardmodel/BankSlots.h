// The bank slots in card memory, as the DSP library rewrites them and the virtual card
// fills them: which blocks belong to a slot, where the MIDI mapping table lies, and the
// rewriting of the mapping lists when a slot is unloaded or its priority changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cardmodel/MemoryMap.h"
#include "cardmodel/MidiMap.h"

namespace cardmodel {

constexpr uint16_t kAllSlots = 0xFFFF;
constexpr uint16_t kMaxPriority = 127;
constexpr size_t kNoRecord = static_cast<size_t>(-1);

// The slot whose parameter (low byte 0x10) or sample (0x11) block a type is, from its
// bits 8-11; -1 for any other type.
int BankBlockSlot(uint16_t type);

// A slot is empty when its whole name is zero, and counts as loaded in the capabilities
// when the first four characters are not all zero.
inline bool SlotIsEmpty(const BankSlot& slot) { return slot.nameLow == 0 && slot.nameHigh == 0; }
inline bool SlotIsLoaded(const BankSlot& slot) { return slot.nameLow != 0; }

// The MIDI mapping table: the type 4 entry right after the entry that starts at the
// memory map's address, and its extension (a type 5 entry right after it), if any.
struct MidiMapPlace {
    size_t entry = 0;
    uint32_t address = 0;
    uint32_t words = 0;  // up to the next entry's start
    bool hasExtension = false;
    uint32_t extensionWords = 0;
};

// False when the map holds no such table or its blocks run backwards.
bool LocateMidiMap(const MemoryMap& map, uint32_t mapAddress, MidiMapPlace& place);

// After the table was rebuilt to `tableWords` words: the extension starts right after it
// (its entry moves, or a type 5 entry is inserted after the table's when there is none).
// False, with the map unchanged, when the table would pass the end of its extension (or
// of its own block without one) or the map has no room.
bool PlaceMidiMapExtension(MemoryMap& map, const MidiMapPlace& place, uint32_t tableWords);

// The list functions below take records of slots 0-7, as ParseMidiMap gives them.

// Among the backup records of (key, variation), the one whose slot has the highest
// priority, the later one on equal priorities; kNoRecord when there is none.
size_t BestBackup(const std::vector<MidiRecord>& backups, uint8_t key, uint8_t variation, const BankTable& banks);

// Drops the slot's backup records, then hands each of its main records to the best
// backup (which leaves the backup list) or drops it. Instruments, then drumsets.
void UnloadSlotRecords(MidiMapLists& lists, unsigned slot, const BankTable& banks);

// Swaps each main record with its best backup when the backup's slot has a strictly
// higher priority. Instruments, then drumsets.
void ApplyPriorities(MidiMapLists& lists, const BankTable& banks);

// Frees every block of the slot, merging free neighbours. False, with the map
// unchanged, when the slot has no block.
bool FreeSlotBlocks(MemoryMap& map, unsigned slot);

// Unloads a slot 0-7, or each slot whose name is not empty for kAllSlots, in rising
// order: frees its blocks, clears its name, rewrites the mapping lists and moves the
// extension. `table` holds the words read at `tableAddress` (table and extension); on
// success its first word 0 words are the rebuilt table. False on any refusal (the images
// are then partly changed and must not be written).
bool UnloadBanks(uint16_t slot, uint32_t mapAddress, uint32_t tableAddress, MemoryMap& map, BankTable& banks,
                 std::vector<uint16_t>& table);

// Gives a slot 0-7 a priority 0-127 and swaps the records it now outranks (or that now
// outrank it). `table` holds the table's words read at `tableAddress`; on success its
// first word 0 words are the rebuilt table. False on a refused argument or an
// inconsistent table.
bool SetBankPriority(uint16_t slot, uint16_t priority, uint32_t tableAddress, BankTable& banks,
                     std::vector<uint16_t>& table);

} // namespace cardmodel
