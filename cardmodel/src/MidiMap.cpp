/*
 * Translates the MIDI map table between its 16-bit words and host record lists. The table holds
 * its length, spare words and one pointer per program, then a drumset list, a backup drumset list
 * and an empty list, then an instrument list and its backup for each program. ParseMidiMap checks
 * and reads that form, BuildMidiMap writes it, and RebuildMidiMap replaces an existing table's
 * contents within its old size.
 */
#include "cardmodel/MidiMap.h"

#include <algorithm>

namespace cardmodel {

namespace {

uint16_t VariationAndBank(const MidiRecord& r) {
    return static_cast<uint16_t>(r.variation | r.bank << 8);
}

void PutDrumsets(std::vector<uint16_t>& words, const std::vector<MidiRecord>& list) {
    for (const MidiRecord& r : list) {
        words.push_back(r.key);
        words.push_back(VariationAndBank(r));
        words.push_back(r.value);
    }
    // Written even for an empty list, because the reader finds the next list by this word.
    words.push_back(kMidiListEnd);
}

void PutInstruments(std::vector<uint16_t>& words, const std::vector<MidiRecord>& list, size_t program) {
    for (const MidiRecord& r : list) {
        // The host list mixes programs, so it is scanned once per program; records keep their
        // relative order.
        if (r.key != program)
            continue;
        words.push_back(VariationAndBank(r));
        words.push_back(r.value);
    }
    words.push_back(kMidiListEnd);
}

// Reads records of `recordWords` words from `pos` up to the list's terminator, within
// the table's `length` words and the host list's `limit`; `pos` ends after the terminator.
// A drumset record (3 words) carries its key; an instrument record's key is `program`.
bool ReadList(const uint16_t* words, size_t length, size_t& pos, size_t recordWords, uint8_t program, size_t limit,
              std::vector<MidiRecord>& list) {
    for (;;) {
        if (pos >= length)
            return false;
        // Tested before the record size, since the terminator may be the table's last word.
        if (words[pos] == kMidiListEnd) {
            ++pos;
            return true;
        }
        if (length - pos < recordWords || list.size() >= limit)
            return false;
        const bool drumset = recordWords == 3;
        const uint16_t variationAndBank = words[pos + (drumset ? 1 : 0)];
        // The value is the record's last word in both forms: word 2 of a drumset, word 1 of an
        // instrument.
        const MidiRecord r{drumset ? static_cast<uint8_t>(words[pos]) : program, static_cast<uint8_t>(variationAndBank),
                           static_cast<uint8_t>(variationAndBank >> 8), words[pos + recordWords - 1]};
        if (SlotOf(r) > kMaxMidiMapSlot)
            return false;
        list.push_back(r);
        pos += recordWords;
    }
}

} // namespace

bool ParseMidiMap(const uint16_t* words, size_t count, uint32_t tableAddress, MidiMapLists& lists) {
    // A failed parse can leave these lists partly filled, so they count only when the result is
    // true.
    lists = MidiMapLists{};
    if (count < kEmptyMidiMapWords)
        return false;
    const size_t length = words[0];
    if (length < kEmptyMidiMapWords || length > count)
        return false;
    size_t pos = kMidiMapHeaderWords;
    if (!ReadList(words, length, pos, 3, 0, kMaxDrumsetRecords, lists.drumsets) ||
        !ReadList(words, length, pos, 3, 0, kMaxDrumsetRecords, lists.backupDrumsets) || pos >= length ||
        words[pos] != kMidiListEnd)
        return false;
    // Instrument records take two words each, so this is how many fit beyond an empty map.
    // Programs may point at the same list, and the cap then bounds the repeated copies as well.
    const size_t instrumentLimit = (length - kEmptyMidiMapWords) / 2;
    for (size_t program = 0; program < kMidiPrograms; ++program) {
        // The pointer holds the low 16 bits of the lists' DSP address.
        size_t at = static_cast<uint16_t>(words[1 + kMidiMapSpareWords + program] - tableAddress);
        const uint8_t key = static_cast<uint8_t>(program);
        // The 16-bit subtraction survives a carry: a table at 0x1FFF0 with a list at 0x20184
        // stores 0x0184, and 0x0184 - 0xFFF0 wraps to index 0x194. Offsets inside the header are
        // refused here, those past the table by ReadList. The backup list is read from where the
        // first one ended.
        if (at < kMidiMapHeaderWords ||
            !ReadList(words, length, at, 2, key, instrumentLimit, lists.instruments) ||
            !ReadList(words, length, at, 2, key, instrumentLimit, lists.backupInstruments))
            return false;
    }
    return true;
}

std::vector<uint16_t> BuildMidiMap(uint32_t tableAddress, const uint16_t* spare, const MidiMapLists& lists) {
    std::vector<uint16_t> words(kMidiMapHeaderWords, 0);
    for (size_t i = 0; i < kMidiMapSpareWords; ++i)
        words[1 + i] = spare[i];
    PutDrumsets(words, lists.drumsets);
    PutDrumsets(words, lists.backupDrumsets);
    words.push_back(kMidiListEnd);
    for (size_t program = 0; program < kMidiPrograms; ++program) {
        // Taken before the lists are appended, so the current size is the index of the program's
        // first list word.
        words[1 + kMidiMapSpareWords + program] = static_cast<uint16_t>(tableAddress + words.size());
        PutInstruments(words, lists.instruments, program);
        PutInstruments(words, lists.backupInstruments, program);
    }
    words[0] = static_cast<uint16_t>(words.size());
    return words;
}

bool RebuildMidiMap(uint32_t tableAddress, const MidiMapLists& lists, std::vector<uint16_t>& table) {
    if (table.size() < kEmptyMidiMapWords)
        return false;
    // Built apart from the table, which therefore stays unchanged on refusal; its spare words are
    // carried over.
    const std::vector<uint16_t> words = BuildMidiMap(tableAddress, table.data() + 1, lists);
    // The length word has 16 bits, so a longer table could not state its own size.
    if (words.size() > table.size() || words.size() > 0xFFFF)
        return false;
    // Words behind a shorter new map keep their old values; the length in word 0 excludes them.
    std::copy(words.begin(), words.end(), table.begin());
    return true;
}

} // namespace cardmodel
