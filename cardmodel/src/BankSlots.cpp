/*
 * Unloads banks and changes their priorities, keeping the memory map, the bank table and the MIDI
 * mapping table in step. For each program or drumset key and variation, a main record is in use
 * while backups hold the same key from other banks. Unloading promotes the best backup in place of
 * a lost main record, and a priority change swaps the two where the backup now ranks higher. Both
 * paths parse the table, edit its lists and rebuild it in the same buffer; unloading also frees
 * the bank's blocks and moves the extension block to the table's new end.
 */
#include "cardmodel/BankSlots.h"

#include <algorithm>

#include "cardmodel/Allocator.h"

namespace cardmodel {

namespace {

// The slot indexes banks unchecked, so records must come from ParseMidiMap, which refuses slots
// above 7.
uint16_t PriorityOf(const MidiRecord& r, const BankTable& banks) {
    return banks[SlotOf(r)].priority;
}

void UnloadPair(std::vector<MidiRecord>& backups, std::vector<MidiRecord>& mains, unsigned slot,
                const BankTable& banks) {
    // The slot's own backups go first, or one of them could be promoted below. Walking backwards
    // keeps the remaining indexes valid across erases.
    for (size_t i = backups.size(); i-- > 0;)
        if (SlotOf(backups[i]) == slot)
            backups.erase(backups.begin() + static_cast<std::ptrdiff_t>(i));
    for (size_t i = mains.size(); i-- > 0;) {
        MidiRecord& main = mains[i];
        if (SlotOf(main) != slot)
            continue;
        const size_t best = BestBackup(backups, main.key, main.variation, banks);
        if (best == kNoRecord) {
            mains.erase(mains.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // The key and variation already match, so only the bank and value move over.
        main.bank = backups[best].bank;
        main.value = backups[best].value;
        backups.erase(backups.begin() + static_cast<std::ptrdiff_t>(best));
    }
}

void SwapPair(std::vector<MidiRecord>& backups, std::vector<MidiRecord>& mains, const BankTable& banks) {
    for (size_t i = mains.size(); i-- > 0;) {
        MidiRecord& main = mains[i];
        const size_t best = BestBackup(backups, main.key, main.variation, banks);
        // A tie keeps the main record. With a main of priority 1 and backups of 2 and 3, the 3
        // becomes main and the 1 takes its place among the backups.
        if (best == kNoRecord || PriorityOf(backups[best], banks) <= PriorityOf(main, banks))
            continue;
        std::swap(main.bank, backups[best].bank);
        std::swap(main.value, backups[best].value);
    }
}

// Works on the caller's copies step by step, so a false return can come after the map, the bank
// names or the table have changed. It also fails when the slot owns no blocks.
bool UnloadOneSlot(unsigned slot, uint32_t mapAddress, uint32_t tableAddress, MemoryMap& map, BankTable& banks,
                   std::vector<uint16_t>& table) {
    if (!FreeSlotBlocks(map, slot))
        return false;
    banks[slot].nameLow = 0;
    banks[slot].nameHigh = 0;
    MidiMapLists lists;
    if (!ParseMidiMap(table.data(), table.size(), tableAddress, lists))
        return false;
    UnloadSlotRecords(lists, slot, banks);
    if (!RebuildMidiMap(tableAddress, lists, table))
        return false;
    // Freeing blocks may have moved the table's entries within the map.
    MidiMapPlace place;
    // The table's list pointers were built for tableAddress, so the map must still place it there.
    // Word 0 is the new table length.
    return LocateMidiMap(map, mapAddress, place) && place.address == tableAddress &&
           PlaceMidiMapExtension(map, place, table[0]);
}

} // namespace

int BankBlockSlot(uint16_t type) {
    const unsigned low = type & 0xFFu;
    // The slot sits in bits 8-11: type 0x0311 gives slot 3, while 0x0811 gives -1.
    const unsigned slot = (type >> 8) & 0xFu;
    if ((low != kTypeBankParams && low != kTypeBankSamples) || slot >= kBankSlots)
        return -1;
    return static_cast<int>(slot);
}

bool LocateMidiMap(const MemoryMap& map, uint32_t mapAddress, MidiMapPlace& place) {
    size_t i = 0;
    while (i < kMapEntries && map[i].address != mapAddress)
        ++i;
    // The MIDI map is expected in the entry right after the block at mapAddress. If that block is
    // not found, i is kMapEntries and the range check fails.
    const size_t table = i + 1;
    if (table >= kMapEntries || map[table].type != kTypeMidiMap || map[table].address == 0)
        return false;
    const uint32_t end = map.BlockEnd(table);
    if (end < map[table].address)
        return false;
    place = MidiMapPlace{};
    place.entry = table;
    place.address = map[table].address;
    place.words = end - place.address;
    const size_t extension = table + 1;
    if (extension < kMapEntries && map[extension].type == kTypeMidiMapExtension) {
        const uint32_t extensionEnd = map.BlockEnd(extension);
        if (extensionEnd < map[extension].address)
            return false;
        place.hasExtension = true;
        place.extensionWords = extensionEnd - map[extension].address;
    }
    return true;
}

bool PlaceMidiMapExtension(MemoryMap& map, const MidiMapPlace& place, uint32_t tableWords) {
    const uint32_t extensionStart = place.address + tableWords;
    if (place.hasExtension) {
        // The table and its extension share a fixed space, so the table may grow until it has used
        // up the extension's words.
        if (tableWords > uint64_t(place.words) + place.extensionWords)
            return false;
        map[place.entry + 1].address = extensionStart;
        return true;
    }
    // Without an extension, one is split off the end of the table's block, which needs a spare map
    // entry. A table of 404 words at 0x1000 puts it at 0x1194.
    return tableWords <= place.words && map.Insert(place.entry + 1, {kTypeMidiMapExtension, extensionStart});
}

size_t BestBackup(const std::vector<MidiRecord>& backups, uint8_t key, uint8_t variation, const BankTable& banks) {
    size_t best = kNoRecord;
    for (size_t i = 0; i < backups.size(); ++i) {
        const MidiRecord& r = backups[i];
        if (r.key != key || r.variation != variation)
            continue;
        // Among equal priorities the later record wins: priorities 2, 4, 4 give index 2.
        if (best == kNoRecord || PriorityOf(r, banks) >= PriorityOf(backups[best], banks))
            best = i;
    }
    return best;
}

void UnloadSlotRecords(MidiMapLists& lists, unsigned slot, const BankTable& banks) {
    UnloadPair(lists.backupInstruments, lists.instruments, slot, banks);
    UnloadPair(lists.backupDrumsets, lists.drumsets, slot, banks);
}

void ApplyPriorities(MidiMapLists& lists, const BankTable& banks) {
    SwapPair(lists.backupInstruments, lists.instruments, banks);
    SwapPair(lists.backupDrumsets, lists.drumsets, banks);
}

bool FreeSlotBlocks(MemoryMap& map, unsigned slot) {
    bool found = false;
    // Freeing merges entries away, so the end is looked up again each time.
    for (size_t i = 1; i < kMapEntries && i < map.EndIndex(); ++i) {
        if (BankBlockSlot(map[i].type) != static_cast<int>(slot))
            continue;
        // Continuing from the returned index avoids skipping a block. With entry 3 free and the
        // slot's blocks at 4 and 5, freeing 4 returns 3 and the second block is now entry 4.
        i = FreeEntry(map, i);
        found = true;
    }
    return found;
}

bool UnloadBanks(uint16_t slot, uint32_t mapAddress, uint32_t tableAddress, MemoryMap& map, BankTable& banks,
                 std::vector<uint16_t>& table) {
    if (slot >= kBankSlots && slot != kAllSlots)
        return false;
    for (unsigned s = 0; s < kBankSlots; ++s) {
        // When unloading all, empty slots are passed over because a slot without blocks counts as
        // a failure. A failure stops the loop, and slots already done stay unloaded.
        const bool chosen = slot == kAllSlots ? !SlotIsEmpty(banks[s]) : s == slot;
        if (chosen && !UnloadOneSlot(s, mapAddress, tableAddress, map, banks, table))
            return false;
    }
    return true;
}

bool SetBankPriority(uint16_t slot, uint16_t priority, uint32_t tableAddress, BankTable& banks,
                     std::vector<uint16_t>& table) {
    if (slot >= kBankSlots || priority > kMaxPriority)
        return false;
    MidiMapLists lists;
    if (!ParseMidiMap(table.data(), table.size(), tableAddress, lists))
        return false;
    // Set only after the table has parsed, so a bad table leaves the priority alone, and before
    // ApplyPriorities, which reads it from banks.
    banks[slot].priority = priority;
    ApplyPriorities(lists, banks);
    return RebuildMidiMap(tableAddress, lists, table);
}

} // namespace cardmodel
