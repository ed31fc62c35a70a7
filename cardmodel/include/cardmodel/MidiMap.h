// The MIDI mapping table of the loaded banks: 145 header words (length, 16 spare words,
// 128 list pointers), the drumset lists, then per program its instrument lists. Word 0
// counts the table up to its last terminator; a list pointer is the low 16 bits of the
// DSP address of its program's lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cardmodel {

constexpr size_t kMidiMapHeaderWords = 145;
constexpr size_t kMidiMapSpareWords = 16;
constexpr size_t kMidiPrograms = 128;
constexpr size_t kEmptyMidiMapWords = 404;  // header, 3 drumset terminators, 2 per program
constexpr uint16_t kMidiListEnd = 0xFFFF;
constexpr size_t kMaxDrumsetRecords = 80;   // per drumset list
constexpr size_t kMaxMidiMapSlot = 7;

// One record of a host list: the key is the program or drumset number; the bank byte
// holds slot x 2 in bits 1-7.
struct MidiRecord {
    uint8_t key;
    uint8_t variation;
    uint8_t bank;
    uint16_t value;
    bool operator==(const MidiRecord& o) const {
        return key == o.key && variation == o.variation && bank == o.bank && value == o.value;
    }
};

// The bank slot a record belongs to (bit 0 of the bank byte goes with the value).
inline unsigned SlotOf(const MidiRecord& r) { return r.bank >> 1u; }

struct MidiMapLists {
    std::vector<MidiRecord> instruments;
    std::vector<MidiRecord> backupInstruments;
    std::vector<MidiRecord> drumsets;
    std::vector<MidiRecord> backupDrumsets;
};

// Reads the four lists of the table at `tableAddress` from the `count` words read there.
// The instrument lists hold (word 0 - 404) / 2 records each, the drumset lists 80. False
// when the table is inconsistent: word 0 below 404 or beyond the words read, a list
// pointer or a list running outside the table, a missing terminator, more records than
// a list holds, or a record of a slot above 7.
bool ParseMidiMap(const uint16_t* words, size_t count, uint32_t tableAddress, MidiMapLists& lists);

// The table's words for a table at `tableAddress`; `spare` gives words 1-16.
std::vector<uint16_t> BuildMidiMap(uint32_t tableAddress, const uint16_t* spare, const MidiMapLists& lists);

// Rebuilds the table into the buffer it was read into, keeping words 1-16. False, with the buffer unchanged, when the table does not fit it or is longer
// than word 0 can count.
bool RebuildMidiMap(uint32_t tableAddress, const MidiMapLists& lists, std::vector<uint16_t>& table);

} // namespace cardmodel
