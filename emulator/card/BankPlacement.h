// How the virtual card places a compiled bank (".94b") on the bank-load request: the
// file is read and checked whole, the bank goes into the first empty slot, its
// parameter pages and sample pages become blocks chosen by Pendrel's allocator rules,
// its relocations are applied against those blocks, and its programs and drum sets are
// merged into the MIDI mapping table by priority. Everything is worked out on copies
// and written at the end, so a refusal leaves card memory exactly as it was. The rules
// are told in emulator/README.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "card/CardMemory.h"

namespace card {

// Answers of the bank-load request besides the slot 0-7; any value above 7 is a failure.
enum : uint16_t {
    kBankFileUnreadable = 8,  // missing or unreadable
    kBankFileInvalid = 9,     // truncated or inconsistent, or nothing in it to place
    kBankNoFreeSlot = 10,
    kBankNoMemory = 11,       // no free block for a page, or a file larger than the card
    kBankNoTableRoom = 12,    // the MIDI mapping table or the memory map is full
    kBankCardTablesBad = 13,  // the card's map or mapping table cannot be read or is inconsistent
};

// Where a placed voice's sample address field finds its wave. The field keeps only the
// offset within a 256K-word window, so the card remembers, by the field's card address,
// the window of the sample page the relocation named and the byte lane it gave an 8-bit
// wave, as the chip's driver keeps what it placed.
struct SampleSource {
    uint16_t window = 0;    // card address / 0x40000 of the sample page
    bool highLane = false;  // an 8-bit wave in the high bytes (relocation page bit 7)
    bool operator==(const SampleSource& o) const { return window == o.window && highLane == o.highLane; }
};
using SampleSources = std::map<uint32_t, SampleSource>;

// Places the bank held in `file` (`size` bytes; `name` names it in messages). Returns the
// slot, or a refusal above 7 with `error` saying why. A placed bank's sample fields are
// added to `sources` when one is given.
uint16_t PlaceBank(CardMemory& memory, uint32_t mapAddress, const uint8_t* file, size_t size, const std::string& name,
                   std::string& error, SampleSources* sources = nullptr);

// Reads the file at `path` and places it.
uint16_t LoadBankFile(CardMemory& memory, uint32_t mapAddress, const std::u16string& path, std::string& error,
                      SampleSources* sources = nullptr);

} // namespace card
