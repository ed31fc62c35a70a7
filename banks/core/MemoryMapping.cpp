/*
 * Reads the memory map and the MIDI mapping table out of card memory and turns them into lists,
 * rows and report text. ReadMidiMapping drives the reading: it takes the map through
 * ReadMemoryMap, finds the table by its place in that map and fetches it with ReadWords. The
 * remaining functions work on the map or lists handed to them and touch no card. No state is kept
 * between calls, so a result shows the memory as it was when read.
 */
#include "MemoryMapping.h"

#include <algorithm>

#include "cardmodel/BankSlots.h"
#include "format/Message.h"

namespace tessaly {

using namespace cardmodel;
using toolkit::Format;

namespace {

// One block transfer of the library.
constexpr uint32_t kReadPiece = 0x8000;
// The last of the 64 entries is left out of the ordinary rows, so it can only show up as the end
// row.
constexpr size_t kMaxBlockRows = 63;

// Both lines are 47 characters wide, the frame being 45 blanks between two stars; the fixed titles
// in the report are spaced by hand to match.
const std::string kStars(47, '*');
const std::string kFramed = "*" + std::string(45, ' ') + "*";

// Where the block of entry i starts and how many words it holds: the memory size entry
// holds the whole memory from 0; a block running backwards holds nothing.
void BlockExtent(const MemoryMap& map, size_t i, uint32_t& start, uint32_t& words) {
    // For this type the address field carries a size, not a start, so it must be handled before
    // the general case.
    if (map[i].type == kTypeMemorySize) {
        start = 0;
        words = map[i].address;
        return;
    }
    start = map[i].address;
    const uint32_t end = map.BlockEnd(i);
    words = end > start ? end - start : 0;
}

// The title has to bring its own line breaks: the stars follow it directly, so a title without a
// final newline would run into them.
std::string Section(const char* title) {
    return kStars + "\n" + title + kStars + "\nMidi Prg\tVar\tSndBk\tAddress\n" + kStars + "\n";
}

} // namespace

SMapRead ReadMemoryMap(const SCardReader& card) {
    SMapRead read;
    read.mapAddress = card.mapAddress();
    if (read.mapAddress == 0xFFFFFFFF) {
        read.result = EMapRead::AddressFailed;
        return read;
    }
    std::vector<uint16_t> words;
    // The status is stored even on success, and a failed read returns before the map is filled.
    read.status = ReadWords(card, read.mapAddress, kMapWords, words);
    if (read.status != 0) {
        read.result = EMapRead::ReadFailed;
        return read;
    }
    read.map = MemoryMap::FromWords(words.data());
    read.result = EMapRead::Done;
    return read;
}

// On failure `words` is cut to the pieces that did arrive, so its size tells how far the read got.
// A count of 0 makes no card call and succeeds with an empty vector. For example 0x12000 words go
// as pieces of 0x8000, 0x8000 and 0x2000.
uint16_t ReadWords(const SCardReader& card, uint32_t address, uint32_t count, std::vector<uint16_t>& words) {
    words.assign(count, 0);
    for (uint32_t done = 0; done < count;) {
        const uint32_t piece = std::min(kReadPiece, count - done);
        // The cast loses nothing because a piece is at most 0x8000, which fits the 16-bit count; a
        // piece of 0x10000 would become 0.
        const uint16_t status = card.read(words.data() + done, address + done, static_cast<uint16_t>(piece));
        if (status != 0) {
            words.resize(done);
            return status;
        }
        done += piece;
    }
    return 0;
}

// Each step needs the one before it, and the first that fails sets the result and returns. The map
// read is kept in the result even then, so the caller can still tell why a MapFailed happened.
SMappingRead ReadMidiMapping(const SCardReader& card) {
    SMappingRead read;
    read.map = ReadMemoryMap(card);
    if (read.map.result != EMapRead::Done) {
        read.result = EMappingRead::MapFailed;
        return read;
    }
    // The address is asked for again and can fail here although the map read got one.
    const uint32_t mapAddress = card.mapAddress();
    if (mapAddress == 0xFFFFFFFF) {
        read.result = EMappingRead::AddressFailed;
        return read;
    }
    const MemoryMap& map = read.map.map;
    // The map lists itself as a block, and the table is recognised by following that entry, not by
    // searching for its type elsewhere.
    size_t own = 0;
    while (own < kMapEntries && map[own].address != mapAddress)
        ++own;
    if (own >= kMapEntries) {
        read.result = EMappingRead::MapNotFound;
        return read;
    }
    const size_t table = own + 1;
    if (table >= kMapEntries || map[table].type != kTypeMidiMap) {
        read.result = EMappingRead::NoTable;
        return read;
    }
    read.tableAddress = map[table].address;
    if (read.tableAddress == 0) {
        read.result = EMappingRead::NoMapping;
        return read;
    }
    // The table and an extension after it, read as one run; blocks running backwards or
    // past the memory cannot be read.
    MidiMapPlace place;
    const bool located = LocateMidiMap(map, mapAddress, place);
    // Summed in 64 bits so that neither the two lengths nor the later addition of the table
    // address can wrap and slip under the memory size.
    const uint64_t run = uint64_t(place.words) + (place.hasExtension ? place.extensionWords : 0);
    std::vector<uint16_t> words;
    // The order matters: the read comes last, after the run is known to be non-empty and inside
    // the memory, which also keeps the cast to 32 bits exact.
    if (!located || run == 0 || read.tableAddress + run > map.MemorySize() ||
        ReadWords(card, read.tableAddress, static_cast<uint32_t>(run), words) != 0) {
        read.result = EMappingRead::UploadFailed;
        return read;
    }
    if (!ParseMidiMap(words.data(), words.size(), read.tableAddress, read.lists)) {
        // A split that fails may have filled some lists already; clearing them keeps the rule that
        // lists are empty unless the result is Done.
        read.lists = MidiMapLists{};
        read.result = EMappingRead::SplitFailed;
        return read;
    }
    read.result = EMappingRead::Done;
    return read;
}

// The pointer leads into `lists`, so it is valid only while that object lives.
const std::vector<MidiRecord>* RecordsOfKind(const MidiMapLists& lists, int kind) {
    switch (kind) {
    case 0: return &lists.instruments;
    case 1: return &lists.drumsets;
    case 2: return &lists.backupInstruments;
    case 3: return &lists.backupDrumsets;
    default: return nullptr;
    }
}

std::vector<uint8_t> MidiBanksOf(const std::vector<MidiRecord>& records, unsigned slot) {
    std::vector<uint8_t> banks;
    for (const MidiRecord& r : records)
        if (SlotOf(r) == slot && std::find(banks.begin(), banks.end(), r.variation) == banks.end())
            banks.push_back(r.variation);
    std::sort(banks.begin(), banks.end());
    return banks;
}

// Indexes are returned instead of records so that a row of the view can be traced back to its
// record. The stable sort leaves records with the same program in table order.
std::vector<size_t> PatchesOf(const std::vector<MidiRecord>& records, unsigned slot, uint8_t variation) {
    std::vector<size_t> patches;
    for (size_t i = 0; i < records.size(); ++i)
        if (SlotOf(records[i]) == slot && records[i].variation == variation)
            patches.push_back(i);
    std::stable_sort(patches.begin(), patches.end(),
                     [&](size_t a, size_t b) { return records[a].key < records[b].key; });
    return patches;
}

// `choice` is left untouched when the result is false. Both the row and the index it yields are
// checked, since `patches` may have been made from another record list.
bool ChoosePatch(const std::vector<MidiRecord>& records, const std::vector<size_t>& patches, size_t row, int kind,
                 const std::string& slotName, PatchChoice& choice) {
    if ((kind != 0 && kind != 1) || row >= patches.size() || patches[row] >= records.size())
        return false;
    const MidiRecord& r = records[patches[row]];
    choice.program = r.key;
    choice.midiBank = r.variation;
    choice.slot = static_cast<uint16_t>(SlotOf(r));
    choice.channel = kind == 1 ? 9 : 0;
    choice.bankName = slotName;
    return true;
}

std::string MidiBankRowText(uint8_t variation, int offset) { return Format("   %03d ", variation + offset); }

std::string PatchRowText(uint8_t program, int offset) { return Format(" : %03d ", program + offset); }

// A kW is 1000 words here, not 1024: 1500 words give "1.5 kW" and 32768 give "32.8 kW".
std::string BlockSizeText(uint32_t words) {
    if (words > 1)
        return Format("%3.1f kW", words / 1000.0);
    return Format("%3.1f W", static_cast<double>(words));
}

std::vector<SBlockRow> BlockRows(const MemoryMap& map) {
    std::vector<SBlockRow> rows;
    size_t i = 0;
    for (; i < kMaxBlockRows && map[i].type != kTypeEnd; ++i) {
        SBlockRow row;
        row.entry = i;
        row.typeWord = map[i].type;
        BlockExtent(map, i, row.start, row.words);
        row.type = BlockTypeName(row.typeWord);
        row.number = Format("%3d", static_cast<int>(i));
        row.size = BlockSizeText(row.words);
        row.address = Format("%x", row.start);
        rows.push_back(row);
    }
    // The loop stops at an end marker or after 63 rows. An end marker in entry 63 therefore still
    // gets its row, while a map without one ends with no end row.
    if (i < kMapEntries && map[i].type == kTypeEnd) {
        SBlockRow row;
        row.entry = i;
        row.typeWord = kTypeEnd;
        row.start = map[i].address;
        row.type = "End of Mem.";
        row.number = Format("%3d", static_cast<int>(i));
        row.size = BlockSizeText(0);
        row.address = Format("%x", row.start);
        row.last = true;
        rows.push_back(row);
    }
    return rows;
}

std::string MemoryMapText(const MemoryMap& map) {
    std::string text;
    for (const SBlockRow& row : BlockRows(map)) {
        if (row.last)
            break;
        // Size and address each appear twice, in decimal and then in hex.
        text += Format("Block Nb %03d,\tType %s,\tSize %07u (%06x),\tAddress %07u (%06x)\n", static_cast<int>(row.entry),
                       row.type.c_str(), row.words, row.words, row.start, row.start);
    }
    return text;
}

// Bit 7 and the bits above it are ignored, so 0x83 counts as 3 and is dumped, while 0xFF counts as
// 127 and is not.
bool IsDumpedBlock(uint16_t type) {
    const unsigned low = type & 0x7Fu;
    return low >= 3 && low <= 126;
}

std::string MappingReport(const std::string (&slotNames)[8], const MidiMapLists& lists) {
    std::string text = kStars + "\n" + kFramed + "\n*          Sound Banks in Memory              *\n" + kFramed + "\n" +
                       kStars + "\n\n";
    for (int slot = 0; slot < 8; ++slot)
        text += Format("Bank number %d\t%s\n", slot, slotNames[slot].empty() ? "None" : slotNames[slot].c_str());
    text += "\n\n" + kStars + "\n" + kFramed + "\n*               Midi Mapping                  *\n" + kFramed + "\n" +
            kStars + "\n\n\n";
    // The third column differs by list: instruments show the slot worked out by SlotOf, the other
    // three lists the bank field as stored. The last column is the record's value in hex.
    const auto lines = [&](const std::vector<MidiRecord>& records, bool shifted) {
        for (const MidiRecord& r : records)
            text += Format("%3d\t\t%3d\t%5d\t%8x\n", r.key, r.variation, shifted ? static_cast<int>(SlotOf(r)) : r.bank,
                           r.value);
    };
    text += Section("\n----------- Instruments -----------------------\n");
    lines(lists.instruments, true);
    text += Section("\n-------------- Drumsets -----------------------\n");
    lines(lists.drumsets, false);
    text += Section("\n-------- Backup Instruments -------------------\n");
    lines(lists.backupInstruments, false);
    text += Section("\n-------- Backup Drumsets ----------------------\n");
    lines(lists.backupDrumsets, false);
    return text;
}

} // namespace tessaly
