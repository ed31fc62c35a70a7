/*
 * Turns the four record lists into the words of the MIDI mapping table. The header is reserved
 * first and filled in as the lists are appended, because each pointer and the total length depend
 * on the words written so far.
 */
#include "core/MidiMap.h"

namespace pendrel {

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
    words.push_back(kMidiListEnd);
}

// Records carry no key here, since the program is known from the pointer that leads to them.
void PutInstruments(std::vector<uint16_t>& words, const std::vector<MidiRecord>& list, size_t program) {
    for (const MidiRecord& r : list) {
        if (r.key != program)
            continue;
        words.push_back(VariationAndBank(r));
        words.push_back(r.value);
    }
    words.push_back(kMidiListEnd);
}

} // namespace

std::vector<uint16_t> BuildMidiMap(uint32_t tableAddress, const uint16_t* spare, const MidiMapLists& lists) {
    std::vector<uint16_t> words(kMidiMapHeaderWords, 0);
    for (size_t i = 0; i < kMidiMapSpareWords; ++i)
        words[1 + i] = spare[i];
    PutDrumsets(words, lists.drumsets);
    PutDrumsets(words, lists.backupDrumsets);
    words.push_back(kMidiListEnd);
    for (size_t program = 0; program < kMidiPrograms; ++program) {
        // Pointers keep the low 16 bits of the address. With no drumsets, program 0 starts at word
        // 145 + 3 = 148.
        words[1 + kMidiMapSpareWords + program] = static_cast<uint16_t>(tableAddress + words.size());
        PutInstruments(words, lists.instruments, program);
        PutInstruments(words, lists.backupInstruments, program);
    }
    words[0] = static_cast<uint16_t>(words.size());
    return words;
}

} // namespace pendrel
