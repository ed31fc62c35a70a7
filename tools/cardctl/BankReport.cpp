/*
 * Builds the text of the bank report from card memory, which it reaches only through the reader
 * passed in. One read fetches the memory map and the bank table behind it; the map then tells
 * where the MIDI mapping table lies, and a second read fetches that. A refused read ends the
 * report with false, while a mapping table that is absent or inconsistent is a finding, reported
 * with true.
 */
#include "BankReport.h"

#include "CardReport.h"
#include "cardmodel/BankSlots.h"
#include "format/Message.h"

namespace cardctl {

using namespace cardmodel;
using toolkit::Format;

namespace {

// The role is padded to six characters, the length of "backup", to keep the columns aligned.
std::string RecordLine(const char* list, const MidiRecord& r, const char* role) {
    return Format("%s %3u variation %3u  %-6s slot %u  bank 0x%02X  value 0x%04X\n", list, r.key, r.variation, role,
                  SlotOf(r), r.bank, r.value);
}

// Per key in rising order: its main records, then its backups.
std::string RecordLines(const char* list, const std::vector<MidiRecord>& mains, const std::vector<MidiRecord>& backups) {
    std::string text;
    // Scanning by key sorts the output without touching the lists; records that share a key keep
    // their list order.
    for (unsigned key = 0; key < 256; ++key) {
        for (const MidiRecord& r : mains)
            if (r.key == key)
                text += RecordLine(list, r, "main");
        for (const MidiRecord& r : backups)
            if (r.key == key)
                text += RecordLine(list, r, "backup");
    }
    return text;
}

} // namespace

bool FormatBanks(uint32_t mapAddress, const CardReader& read, std::string& report) {
    report.clear();
    std::vector<uint16_t> words;
    // A reader may succeed with fewer words than asked, and the conversions below index the full
    // length.
    if (!read(mapAddress, kMapWords + kBankTableWords, words) || words.size() != kMapWords + kBankTableWords)
        return false;
    const MemoryMap map = MemoryMap::FromWords(words.data());
    const BankTable banks = BankTableFromWords(words.data() + kMapWords);
    for (size_t s = 0; s < kBankSlots; ++s) {
        report += Format("slot %u  %-8s  priority %u\n", static_cast<unsigned>(s), SlotName(banks[s]).c_str(), banks[s].priority);
        // Entry 0 is skipped, and the bound kMapEntries holds even if the map's own end index is
        // larger.
        for (size_t i = 1; i < kMapEntries && i < map.EndIndex(); ++i)
            if (BankBlockSlot(map[i].type) == static_cast<int>(s))
                report += Format("  block 0x%04X at 0x%06X, 0x%06X words\n", map[i].type, map[i].address,
                                 map.BlockEnd(i) - map[i].address);
    }
    MidiMapPlace place;
    if (!LocateMidiMap(map, mapAddress, place)) {
        report += "no MIDI mapping table in the map\n";
        return true;
    }
    std::vector<uint16_t> table;
    // The slot lines are already in the report and stay there when this read is refused.
    if (!read(place.address, place.words, table))
        return false;
    MidiMapLists lists;
    if (!ParseMidiMap(table.data(), table.size(), place.address, lists)) {
        report += Format("MIDI mapping table at 0x%06X: inconsistent\n", place.address);
        return true;
    }
    report += Format("MIDI mapping table at 0x%06X: %u words, extension 0x%X words\n", place.address, table[0],
                     place.hasExtension ? place.extensionWords : 0);
    // The trailing blank makes "program " as wide as "drum set".
    report += RecordLines("program ", lists.instruments, lists.backupInstruments);
    report += RecordLines("drum set", lists.drumsets, lists.backupDrumsets);
    return true;
}

} // namespace cardctl
