// What the compiler reads of an instrument's "MINS" section, a sequence of 16-bit words
// whose pointers are word offsets from the start of the section:
//  - the split table: 3-word entries (start word, stop word with bit 15 on the last
//    entry, pointer to the split's block); an entry with pointer 0 is dropped;
//  - the split blocks. A split pointer addresses the block's layout word w; the word
//    before it points to the block's 12-word split-pointer (routing) table; after w come
//    (-w - 4) mod 8 keyboard-table pointers, 4 - ((w >> 5) & 3) envelope pointers and
//    2 - ((w >> 3) & 3) LFO pointers, then the voice words; w's bits 8-12 are the
//    algorithm;
//  - the tables those pointers address.
// A table ends where the next thing the section's pointers address begins (or at the end
// of the section); an LFO entry is 2 words, a split-pointer table 12.
//
// Sample address fields, counted from the first voice word, one word later when bit 6
// of the voice flags (voice word 3) says a tremolo word follows the flags:
//  - a normal voice has two 32-bit fields, low word first, at 10 and 12 (wave start and
//    loop end); the wave's sample address x 0x4000 is added to each;
//  - an algorithm-20 voice has two 3-word fields at 10 and 13, one per wave of its
//    split (the first wave again when there is one), built from the wave's mapped
//    start: bits 2-17 in the first word, bits 0-1 in the top two bits of the second,
//    the sample page x 64 in the third (its low 6 bits kept).
// Split i plays the waves whose "SAMP" records carry number i.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace toolkit {

constexpr std::size_t kSplitEntryWords = 3;
constexpr std::uint16_t kLastSplitBit = 0x8000;
constexpr std::uint32_t kAlgorithm20 = 20;
constexpr std::uint32_t kVoiceFlagsWord = 3;
constexpr std::uint16_t kTremoloWordBit = 0x40;
constexpr std::uint32_t kStartField = 10;
constexpr std::uint32_t kLoopEndField = 12;
constexpr std::uint32_t kAlgo20Fields[2] = {10, 13};
constexpr std::uint32_t kAlgo20FieldWords = 3;

enum class TableKind { Routing, Keyboard, Envelope, Lfo };

struct SplitEntry {
    std::uint16_t start = 0;
    std::uint16_t stop = 0;
    std::uint16_t pointer = 0;
    bool Dropped() const { return pointer == 0; }
};

struct PointerWord {
    std::uint32_t at = 0;      // position of the pointer word in the section
    std::uint32_t target = 0;  // the table it addresses
    TableKind kind = TableKind::Routing;
    std::uint32_t tableEnd = 0;  // end of the table
};

struct VoiceBlock {
    std::uint32_t layout = 0;  // position of the layout word
    std::uint32_t algorithm = 0;
    std::uint32_t split = 0;   // the first split entry that addresses the block
    std::vector<PointerWord> pointers;  // in word order: routing, keyboard, envelope, LFO
    std::uint32_t voiceBegin = 0;
    std::uint32_t voiceEnd = 0;
    // Positions of the sample address fields.
    std::vector<std::uint32_t> SampleFields(const std::vector<std::uint16_t>& words) const;
    std::uint32_t FieldWords() const { return algorithm == kAlgorithm20 ? kAlgo20FieldWords : 2; }
};

struct MinsLayout {
    std::vector<SplitEntry> splits;
    std::vector<VoiceBlock> blocks;  // distinct blocks in address order
    std::uint32_t SplitTableWords() const { return static_cast<std::uint32_t>(kSplitEntryWords * splits.size()); }
};

// Reads the split table and the blocks of the kept splits. False, with `error` saying
// what is wrong and where, when a table or block runs past the section, a pointer
// addresses the split table or the section's end, a table overlaps a block, or a voice is
// too short for its sample address fields.
bool ParseMins(const std::vector<std::uint16_t>& words, MinsLayout& layout, std::string& error);

} // namespace toolkit
