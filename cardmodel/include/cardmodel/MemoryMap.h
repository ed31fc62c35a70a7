// The memory map table that lives in card memory (64 entries of {type, 32-bit start},
// 3 words each) and the bank table of 8 slots after it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace cardmodel {

constexpr uint32_t kPageWords = 0x10000;
constexpr uint32_t kWindowWords = 0x40000;
constexpr size_t kMapEntries = 64;
constexpr size_t kMapWords = 3 * kMapEntries;
constexpr size_t kBankSlots = 8;
constexpr size_t kBankTableWords = 5 * kBankSlots;

enum : uint16_t {
    kTypeMemorySize = 0,
    kTypeFree = 1,
    kTypeReserved = 2,
    kTypeMapTable = 3,
    kTypeMidiMap = 4,
    kTypeMidiMapExtension = 5,
    kTypeControlTable = 6,
    kTypeBankParams = 0x10,   // + 0x100 x slot
    kTypeBankSamples = 0x11,  // + 0x100 x slot
    kTypeStreamWave = 0x20,
    kTypeStaticWave = 0x30,
    kTypeReservedFlagged = 0x82,
    kTypeEnd = 0xFFFF,
};

struct MapEntry {
    uint16_t type;
    uint32_t address;
    bool operator==(const MapEntry& other) const { return type == other.type && address == other.address; }
};

class MemoryMap {
public:
    static MemoryMap FromWords(const uint16_t* words);  // kMapWords words
    void ToWords(uint16_t* words) const;

    MapEntry& operator[](size_t i) { return entries_[i]; }
    const MapEntry& operator[](size_t i) const { return entries_[i]; }

    // Entry 0's address: the card's size in words (its high half is the page count).
    uint32_t MemorySize() const { return entries_[0].address; }
    // Index of the end marker, or kMapEntries when there is none.
    size_t EndIndex() const;
    // Where block i ends: the next entry's start, or the memory size for the block just
    // before the end marker and for entry 63.
    uint32_t BlockEnd(size_t i) const;
    // Inserts before `index`; refused when the end marker would reach entry 63.
    bool Insert(size_t index, MapEntry entry);
    void Remove(size_t index);

private:
    std::array<MapEntry, kMapEntries> entries_{};
};

struct BankSlot {
    uint32_t nameLow;   // name characters 0-3, two per word, low byte first
    uint32_t nameHigh;  // characters 4-7
    uint16_t priority;
};

using BankTable = std::array<BankSlot, kBankSlots>;

BankTable BankTableFromWords(const uint16_t* words);  // kBankTableWords words
void BankTableToWords(const BankTable& table, uint16_t* words);

// The name the bank manager shows for a block type.
std::string BlockTypeName(uint16_t type);

} // namespace cardmodel
