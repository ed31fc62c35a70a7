// The MIDI mapping table of the loaded banks: 145 header words (length, 16 spare words,
// 128 list pointers), the drumset lists, then per program its instrument lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pendrel {

constexpr size_t kMidiMapHeaderWords = 145;
constexpr size_t kMidiMapSpareWords = 16;
constexpr size_t kMidiPrograms = 128;
constexpr size_t kEmptyMidiMapWords = 404;  // header, 3 drumset terminators, 2 per program
constexpr uint16_t kMidiListEnd = 0xFFFF;

// One record of a host list: the key is the program or drumset number; the bank byte
// holds slot x 2 in bits 1-7.
struct MidiRecord {
    uint8_t key;
    uint8_t variation;
    uint8_t bank;
    uint16_t value;
};

struct MidiMapLists {
    std::vector<MidiRecord> instruments;
    std::vector<MidiRecord> backupInstruments;
    std::vector<MidiRecord> drumsets;
    std::vector<MidiRecord> backupDrumsets;
};

// The table's words for a table at `tableAddress`; `spare` gives words 1-16.
std::vector<uint16_t> BuildMidiMap(uint32_t tableAddress, const uint16_t* spare, const MidiMapLists& lists);

} // namespace pendrel
