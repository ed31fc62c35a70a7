/*
 * Keeps the memory map, the bank table and the MIDI mapping table in step when a bank is unloaded
 * or its priority changes, and sums up the loaded banks for the capabilities record. It changes
 * only the objects passed in and sends nothing to the card. Unloading frees the slot's blocks,
 * parses the mapping table into lists, lets backups take over, rebuilds the table and moves its
 * extension. After a failure the objects may be partly changed, so the caller should not treat
 * them as a consistent set.
 */
#include "core/BankSlots.h"

#include <algorithm>
#include <array>

#include "core/Allocator.h"
#include "core/ByteOrder.h"

namespace pendrel {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;

uint16_t PriorityOf(const MidiRecord& r, const BankTable& banks) {
    return banks[SlotOf(r)].priority;
}

// Bytes 9 to 11 and those from 24 on keep their old contents, as SBankRecord says.
void PutEmptyRecord(uint8_t* record) {
    std::fill(record, record + 9, uint8_t{0});
    PutU32(record + 12, kNone);
    PutU32(record + 16, kNone);
    PutU32(record + 20, kNone);
}

void UnloadPair(std::vector<MidiRecord>& backups, std::vector<MidiRecord>& mains, unsigned slot,
                const BankTable& banks) {
    // The slot's own backups go first, so that none of them can be chosen below as a replacement.
    // Both loops run backwards because an erase shifts only records already visited.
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
        // Key and variation already match, so bank and value are all the main record takes over,
        // and it keeps its place in the list.
        main.bank = backups[best].bank;
        main.value = backups[best].value;
        backups.erase(backups.begin() + static_cast<std::ptrdiff_t>(best));
    }
}

void SwapPair(std::vector<MidiRecord>& backups, std::vector<MidiRecord>& mains, const BankTable& banks) {
    for (size_t i = mains.size(); i-- > 0;) {
        MidiRecord& main = mains[i];
        const size_t best = BestBackup(backups, main.key, main.variation, banks);
        // On equal priority the main record stays; swapping on a tie would exchange the two again
        // on every call. With a main at 5 and backups at 5 and 9, the one at 9 moves up.
        if (best == kNoRecord || PriorityOf(backups[best], banks) <= PriorityOf(main, banks))
            continue;
        std::swap(main.bank, backups[best].bank);
        std::swap(main.value, backups[best].value);
    }
}

bool UnloadOneSlot(unsigned slot, uint32_t mapAddress, uint32_t tableAddress, MemoryMap& map, BankTable& banks,
                   std::vector<uint16_t>& table) {
    // A slot without blocks fails here, before its name is cleared. Its priority is kept in any
    // case.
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
    // The table holds absolute list addresses built for tableAddress, so finding it elsewhere is a
    // failure. The extension then begins right after the new length in table[0] and takes up the
    // words the table gave back.
    return LocateMidiMap(map, mapAddress, place) && place.address == tableAddress &&
           PlaceMidiMapExtension(map, place, table[0]);
}

} // namespace

// Bits 12 to 15 of the type are ignored: for a bank block a high byte of 0x13 gives slot 3, while
// 0x09 gives -1 because slots end at 7.
int BankBlockSlot(uint16_t type) {
    const unsigned low = type & 0xFFu;
    const unsigned slot = (type >> 8) & 0xFu;
    if ((low != kTypeBankParams && low != kTypeBankSamples) || slot >= kBankSlots)
        return -1;
    return static_cast<int>(slot);
}

void FillBankCaps(const MemoryMap& map, const BankTable& banks, uint8_t* caps) {
    uint32_t soundWords = 0, freeWords = 0;
    std::array<uint32_t, kBankSlots> bankWords{};
    // Entries 0 to 62: each block runs to the next entry's address, the last one to the
    // end marker's.
    for (size_t i = 0; i + 1 < kMapEntries; ++i) {
        const uint16_t type = map[i].type;
        const uint32_t words = map[i + 1].address - map[i].address;
        const unsigned low = type & 0xFFu;
        if (type == kTypeFree)
            freeWords += words;
        // Free blocks count in both totals; their type lies outside the 0x10 to 0x7F range and
        // needs its own test.
        if (type == kTypeFree || (low >= 0x10 && low <= 0x7F))
            soundWords += words;
        const int slot = BankBlockSlot(type);
        if (slot >= 0)
            bankWords[static_cast<size_t>(slot)] += words;
        if (type == kTypeEnd)
            break;
    }
    PutU32(caps, soundWords * 2);
    PutU32(caps + 4, freeWords * 2);
    uint32_t loaded = 0;
    for (size_t s = 0; s < kBankSlots; ++s) {
        if (!SlotIsLoaded(banks[s]))
            continue;
        // Records are packed in slot order without gaps: if only slots 2 and 5 are loaded, slot 5
        // is written at 12 + 28 = 40. The slot number is therefore stored in the record.
        uint8_t* record = caps + 12 + kBankRecordBytes * loaded++;
        PutU32(record, banks[s].nameLow);
        PutU32(record + 4, banks[s].nameHigh);
        record[8] = 0;
        PutU32(record + 12, banks[s].priority);
        PutU32(record + 16, bankWords[s] * 2);
        PutU32(record + 20, static_cast<uint32_t>(s));
    }
    PutU32(caps + 8, loaded);
    for (size_t j = loaded; j < kBankSlots; ++j)
        PutEmptyRecord(caps + 12 + kBankRecordBytes * j);
}

void FillFailedBankCaps(uint8_t* caps) {
    PutU32(caps, kNone);
    PutU32(caps + 4, kNone);
    PutU32(caps + 8, kNone);
    for (size_t j = 0; j < kBankSlots; ++j)
        PutEmptyRecord(caps + 12 + kBankRecordBytes * j);
}

bool LocateMidiMap(const MemoryMap& map, uint32_t mapAddress, MidiMapPlace& place) {
    size_t i = 0;
    while (i < kMapEntries && map[i].address != mapAddress)
        ++i;
    // The mapping table must be the entry right after the memory map's own. If no entry matched, i
    // equals kMapEntries and the range check below refuses it.
    const size_t table = i + 1;
    if (table >= kMapEntries || map[table].type != kTypeMidiMap || map[table].address == 0)
        return false;
    const uint32_t end = map.BlockEnd(table);
    // Guards the unsigned subtraction below, which would otherwise wrap to a huge size.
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
        // Table and extension share one fixed stretch, and only the border between them moves.
        // With 600 and 400 words, a new table of 500 leaves 500 for the extension; anything above
        // 1000 is refused.
        if (tableWords > uint64_t(place.words) + place.extensionWords)
            return false;
        map[place.entry + 1].address = extensionStart;
        return true;
    }
    return tableWords <= place.words && map.Insert(place.entry + 1, {kTypeMidiMapExtension, extensionStart});
}

size_t BestBackup(const std::vector<MidiRecord>& backups, uint8_t key, uint8_t variation, const BankTable& banks) {
    size_t best = kNoRecord;
    for (size_t i = 0; i < backups.size(); ++i) {
        const MidiRecord& r = backups[i];
        if (r.key != key || r.variation != variation)
            continue;
        // Among equal priorities the later record wins, because the comparison accepts equality.
        if (best == kNoRecord || PriorityOf(r, banks) >= PriorityOf(backups[best], banks))
            best = i;
    }
    return best;
}

// Instruments and drumsets are handled apart because a program and a drumset may have the same key
// number.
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
        // Merging shifts the entries, so the scan goes on from the index FreeEntry returns.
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
        // A single slot is tried even if its name is empty, while kAllSlots skips such slots. Each
        // round parses the table the previous one rebuilt, so a backup moved up from a later slot
        // is removed in that slot's turn.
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
    // Set only after the table has parsed, so a bad table leaves the priority alone, but before
    // the swaps, which read it from banks. Swaps exchange only bank and value, so the record
    // counts stay the same and no memory map is needed here.
    banks[slot].priority = priority;
    ApplyPriorities(lists, banks);
    return RebuildMidiMap(tableAddress, lists, table);
}

} // namespace pendrel
