// The bank capabilities record that the DSP library fills from the card's tables and the
// bank manager reads: 236 bytes, little-endian.
//   header   0 sound memory in bytes (free blocks and blocks whose type's low byte is
//              0x10 to 0x7F), 4 free memory in bytes, 8 the number n of loaded banks
//   records  8 of 28 bytes from byte 12: the n loaded banks in slot order, then empty ones
// A record holds the bank's name (8 characters, not terminated) and a zero byte, then at
// 12 its priority, at 16 its size in bytes (its parameter and sample blocks) and at 20
// its slot; bytes 9-11 and 24-27 are not set. An empty record has a zero name and -1 in
// priority, size and slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cardmodel/MemoryMap.h"

namespace cardmodel {

constexpr size_t kBankCapsSoundMemory = 0;
constexpr size_t kBankCapsFreeMemory = 4;
constexpr size_t kBankCapsBanks = 8;
constexpr size_t kBankCapsHeaderBytes = 12;

constexpr size_t kBankRecordName = 0;
constexpr size_t kBankRecordNameBytes = 8;
constexpr size_t kBankRecordTerminator = 8;
constexpr size_t kBankRecordPriority = 12;
constexpr size_t kBankRecordSize = 16;
constexpr size_t kBankRecordSlot = 20;
constexpr size_t kBankRecordBytes = 28;

constexpr size_t kBankCapsBytes = kBankCapsHeaderBytes + kBankRecordBytes * kBankSlots;

// Fills the record from the map and the bank table; a slot counts as loaded when the
// first four characters of its name are not all zero.
void FillBankCaps(const MemoryMap& map, const BankTable& banks, uint8_t* caps);
// The record of a failed call: -1 in the header, every bank record empty.
void FillFailedBankCaps(uint8_t* caps);

// One bank as a reader of the record sees it.
struct SSlotRecord {
    std::string name;      // "" for a free slot
    uint32_t priority = 0;
    uint32_t size = 0;     // bytes
    int32_t slot = -1;     // -1 marks a free slot
};

struct SCardCaps {
    uint32_t soundMemory = 0;  // bytes
    uint32_t freeMemory = 0;   // bytes
    SSlotRecord slots[kBankSlots];  // by slot number
};

// Reads the record into slots by their slot numbers. False when the record is short or
// claims more than 8 banks; records whose slot number is not 0-7 are skipped.
bool ParseBankCaps(const uint8_t* data, size_t size, SCardCaps* caps);

} // namespace cardmodel
