/*
 * Converts between the card's bank state and the flat capability buffer that reports it.
 * FillBankCaps adds up block sizes from the memory map, in words, and stores them as bytes with
 * one record per loaded bank; ParseBankCaps turns such a buffer back into a table indexed by slot.
 * FillFailedBankCaps writes a bank count that ParseBankCaps rejects, so a failed query cannot pass
 * for an empty card.
 */
#include "cardmodel/BankCaps.h"

#include <algorithm>
#include <array>

#include "cardmodel/BankSlots.h"
#include "common/ByteOrder.h"

using namespace common;

namespace cardmodel {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;

uint8_t* Record(uint8_t* caps, size_t index) { return caps + kBankCapsHeaderBytes + kBankRecordBytes * index; }

// The slot value kNone is out of range, so a reader that checks the slot skips this record.
void PutEmptyRecord(uint8_t* record) {
    std::fill(record, record + kBankRecordTerminator + 1, uint8_t{0});
    StoreU32(record + kBankRecordPriority, kNone);
    StoreU32(record + kBankRecordSize, kNone);
    StoreU32(record + kBankRecordSlot, kNone);
}

} // namespace

void FillBankCaps(const MemoryMap& map, const BankTable& banks, uint8_t* caps) {
    uint32_t soundWords = 0, freeWords = 0;
    std::array<uint32_t, kBankSlots> bankWords{};
    // Entries 0 to 62: each block runs to the next entry's address, the last one to the
    // end marker's.
    for (size_t i = 0; i + 1 < kMapEntries; ++i) {
        const uint16_t type = map[i].type;
        // For entry 0 and the end marker this difference is no block size, but neither type is
        // counted below.
        const uint32_t words = map[i + 1].address - map[i].address;
        const unsigned low = type & 0xFFu;
        if (type == kTypeFree)
            freeWords += words;
        // Sound memory is the free space plus the bank, stream wave and static wave blocks; tables
        // and reserved areas stay out.
        if (type == kTypeFree || (low >= 0x10 && low <= 0x7F))
            soundWords += words;
        // A bank's parameter and sample blocks add up under the same slot.
        const int slot = BankBlockSlot(type);
        if (slot >= 0)
            bankWords[static_cast<size_t>(slot)] += words;
        if (type == kTypeEnd)
            break;
    }
    StoreU32(caps + kBankCapsSoundMemory, soundWords * 2);
    StoreU32(caps + kBankCapsFreeMemory, freeWords * 2);
    uint32_t loaded = 0;
    for (size_t s = 0; s < kBankSlots; ++s) {
        if (!SlotIsLoaded(banks[s]))
            continue;
        // Records are packed: with slots 2 and 5 loaded, records 0 and 1 are used and each names
        // its slot.
        uint8_t* record = Record(caps, loaded++);
        StoreU32(record + kBankRecordName, banks[s].nameLow);
        StoreU32(record + kBankRecordName + 4, banks[s].nameHigh);
        record[kBankRecordTerminator] = 0;
        StoreU32(record + kBankRecordPriority, banks[s].priority);
        StoreU32(record + kBankRecordSize, bankWords[s] * 2);
        StoreU32(record + kBankRecordSlot, static_cast<uint32_t>(s));
    }
    StoreU32(caps + kBankCapsBanks, loaded);
    for (size_t j = loaded; j < kBankSlots; ++j)
        PutEmptyRecord(Record(caps, j));
}

void FillFailedBankCaps(uint8_t* caps) {
    StoreU32(caps + kBankCapsSoundMemory, kNone);
    StoreU32(caps + kBankCapsFreeMemory, kNone);
    StoreU32(caps + kBankCapsBanks, kNone);
    for (size_t j = 0; j < kBankSlots; ++j)
        PutEmptyRecord(Record(caps, j));
}

// Resets the result first, so a false return leaves it at its defaults; `caps` itself must not be
// null.
bool ParseBankCaps(const uint8_t* data, size_t size, SCardCaps* caps) {
    *caps = SCardCaps();
    if (!data || size < kBankCapsBytes)
        return false;
    const uint32_t banks = LoadU32(data + kBankCapsBanks);
    if (banks > kBankSlots)
        return false;
    caps->soundMemory = LoadU32(data + kBankCapsSoundMemory);
    caps->freeMemory = LoadU32(data + kBankCapsFreeMemory);
    for (uint32_t i = 0; i < banks; ++i) {
        const uint8_t* record = data + kBankCapsHeaderBytes + i * kBankRecordBytes;
        const uint32_t slot = LoadU32(record + kBankRecordSlot);
        // A record without a valid slot is dropped and the rest are still read.
        if (slot >= kBankSlots)
            continue;
        SSlotRecord& target = caps->slots[slot];
        const uint8_t* name = record + kBankRecordName;
        // The name stops at its first zero byte, or takes the full field when it has none.
        target.name.assign(reinterpret_cast<const char*>(name),
                           std::find(name, name + kBankRecordNameBytes, uint8_t{0}) - name);
        target.priority = LoadU32(record + kBankRecordPriority);
        target.size = LoadU32(record + kBankRecordSize);
        target.slot = static_cast<int32_t>(slot);
    }
    return true;
}

} // namespace cardmodel
