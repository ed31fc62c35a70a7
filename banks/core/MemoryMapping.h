// What the memory view reads from card memory: the memory map and the MIDI mapping
// table, through the calls the caller gives (the guarded library calls in the program),
// and the lists, rows and reports made from them. The view only reads card memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cardmodel/MemoryMap.h"
#include "cardmodel/MidiMap.h"

namespace tessaly {

// The library calls the memory view reads card memory with.
struct SCardReader {
    std::function<uint32_t()> mapAddress;  // 0xFFFFFFFF on failure
    // Reads `count` words at `address`: 0 done, else the library's status.
    std::function<uint16_t(uint16_t* words, uint32_t address, uint16_t count)> read;
};

enum class EMapRead {
    Done,
    AddressFailed,  // "Error in API memGetMapAddress"
    ReadFailed,     // "Can't memRead Memory Block Definition: %d" with the status
};

struct SMapRead {
    EMapRead result = EMapRead::ReadFailed;
    uint16_t status = 0;  // the library's result of a failed read
    uint32_t mapAddress = 0;
    cardmodel::MemoryMap map;
};

// The 64 map entries, read in one piece from the map's address.
SMapRead ReadMemoryMap(const SCardReader& card);

// Reads `count` words from `address` in pieces the library takes; 0 done, else the
// status of the first piece that failed.
uint16_t ReadWords(const SCardReader& card, uint32_t address, uint32_t count, std::vector<uint16_t>& words);

enum class EMappingRead {
    Done,
    MapFailed,       // the memory map could not be read (see the map read)
    AddressFailed,   // 29000
    MapNotFound,     // 29001: no entry starts at the map's address
    NoTable,         // the entry after the map's is not a MIDI mapping table: no message
    NoMapping,       // 29004: the table's address is 0
    UploadFailed,    // 29005: the table (and its extension) could not be read
    SplitFailed,     // 29006: the table does not fit the record arrays
};

struct SMappingRead {
    EMappingRead result = EMappingRead::MapFailed;
    SMapRead map;
    uint32_t tableAddress = 0;
    cardmodel::MidiMapLists lists;  // empty unless Done
};

// Reads the memory map, finds the MIDI mapping table right after the map's own entry,
// reads it together with an extension block that follows it, and splits it into the
// four record lists.
SMappingRead ReadMidiMapping(const SCardReader& card);

// The records of a view kind: 0 instruments, 1 drum sets, 2 backup instruments,
// 3 backup drum sets; null for any other kind.
const std::vector<cardmodel::MidiRecord>* RecordsOfKind(const cardmodel::MidiMapLists& lists, int kind);

// The distinct variations (MIDI banks) of a slot's records, ascending.
std::vector<uint8_t> MidiBanksOf(const std::vector<cardmodel::MidiRecord>& records, unsigned slot);
// The indexes of a slot's records of one variation, by program ascending.
std::vector<size_t> PatchesOf(const std::vector<cardmodel::MidiRecord>& records, unsigned slot, uint8_t variation);

// The patch chosen in the memory view, posted to the Memory Explorer page.
struct PatchChoice {
    uint16_t program = 0;
    uint16_t midiBank = 0;
    uint16_t slot = 0;
    uint16_t channel = 0;  // MIDI channel index: 0, or 9 (the drum channel) for drum sets
    std::string bankName;
};

// The choice for row `row` of the patch list `patches` (indexes into `records`) of view
// kind 0 or 1; false for other kinds and for a row without a record.
bool ChoosePatch(const std::vector<cardmodel::MidiRecord>& records, const std::vector<size_t>& patches, size_t row,
                 int kind, const std::string& slotName, PatchChoice& choice);

// List texts with the display offset (0 or 1) added.
std::string MidiBankRowText(uint8_t variation, int offset);
std::string PatchRowText(uint8_t program, int offset);

// One row of the block view; `last` is the "End of Mem." row.
struct SBlockRow {
    std::string type;
    std::string number;
    std::string size;
    std::string address;
    uint16_t typeWord = 0;
    uint32_t start = 0;
    uint32_t words = 0;
    size_t entry = 0;
    bool last = false;
};

// One row per entry up to the end marker (at most 63), then "End of Mem." when the map
// has its end marker. The memory size entry shows the size and address 0; a block runs
// to the next entry (nothing for one that runs backwards).
std::vector<SBlockRow> BlockRows(const cardmodel::MemoryMap& map);
// A size in words as the block view shows it.
std::string BlockSizeText(uint32_t words);

// The memory map table as Save MMT writes it, one line per block row (the end row
// left out).
std::string MemoryMapText(const cardmodel::MemoryMap& map);

// Whether Save Blocks dumps a block of this type (low 7 bits 3 to 126).
bool IsDumpedBlock(uint16_t type);

// The mapping report of Print and Save to File: the eight slot names ("" for none),
// then the four lists. No display offset.
std::string MappingReport(const std::string (&slotNames)[8], const cardmodel::MidiMapLists& lists);

} // namespace tessaly
