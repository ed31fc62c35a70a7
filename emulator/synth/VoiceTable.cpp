/*
 * Follows a note through the card's tables to the voices that play it. FindVoices gathers
 * candidate records in order of preference, BlockOf turns a record into a card address, ReadSplits
 * picks the entries that take the key and velocity, and ReadVoice decodes each into renderer
 * units. Pointers inside a bank are 16-bit and are completed with the upper half of the block's
 * own address. Reads go through Words, which checks bounds, so a damaged table yields fewer voices
 * or none.
 */
#include "synth/VoiceTable.h"

#include <cmath>

#include "cardmodel/BankSlots.h"
#include "cardmodel/MemoryMap.h"
#include "cardmodel/MidiMap.h"

namespace card::synth {

using namespace cardmodel;

namespace {

constexpr uint16_t kVoiceMarker = 0xB5EC;
constexpr uint32_t kSupportedAlgorithm = 11;
constexpr uint16_t kTremoloWordBit = 0x40;
constexpr uint16_t kLastSplitBit = 0x8000;
constexpr uint16_t kDrumMarker = 0xFFFF;
// Bounds the walk over a table in which no entry carries the last-split bit.
constexpr size_t kMostSplits = 128;
constexpr uint32_t kWindowWords = 0x40000;

// The envelope rates of the chip, as the toolkit's conversions define them: a decay
// rate d falls through full scale in 108.87 x 2^(d / 6) ms (99: never), an attack or
// release rate r sweeps it in 5.115 x 2^((75 - r) / 6) ms (100 and above: at once).
constexpr double kDecayBaseMs = 108.86622323249999;
constexpr double kAttackBaseMs = 5.11532122917;
constexpr int kDecayForever = 99;
constexpr int kAttackInstant = 100;

// The negative result is VoiceSetup's mark for no decay. Rate 6 gives twice the base, about 218
// ms.
double DecayMs(int rate) { return rate >= kDecayForever ? -1.0 : kDecayBaseMs * std::exp2(rate / 6.0); }
double SweepMs(int rate) { return rate >= kAttackInstant ? 0.0 : kAttackBaseMs * std::exp2((75 - rate) / 6.0); }

// A bounds-checked view that owns nothing; the card memory must outlive it and the pointers At
// returns.
class Words {
public:
    explicit Words(const CardMemory& memory) : words_(memory.Words()), size_(memory.Size()) {}
    bool Word(uint32_t address, uint16_t& w) const {
        if (address >= size_)
            return false;
        w = words_[address];
        return true;
    }
    bool Long(uint32_t address, uint32_t& v) const {
        uint16_t low = 0, high = 0;
        if (!Word(address, low) || !Word(address + 1, high))
            return false;
        v = low | uint32_t(high) << 16;
        return true;
    }
    const uint16_t* At(uint32_t address, uint32_t count) const {
        // Subtracting from the size, rather than adding address and count, keeps a large address
        // from wrapping past the check.
        return address <= size_ && count <= size_ - address ? words_ + address : nullptr;
    }

private:
    const uint16_t* words_;
    uint32_t size_;
};

// A split's voice block (its layout word at `layout`); false for anything this
// synthesizer does not play.
bool ReadVoice(const Words& w, uint32_t pageBase, uint32_t layout, const SampleSources& sources, VoiceSetup& v) {
    uint16_t word = 0;
    if (!w.Word(layout, word))
        return false;
    // The low three bits count down from 4, modulo 8: 4 gives no keyboard words, 3 gives one, 0
    // gives four. The layout word is followed by these, then the envelope pointers, then the LFO
    // pointers, then the voice block.
    const uint32_t keyboards = static_cast<uint32_t>((-static_cast<int>(word) - 4) & 7);
    const int envelopes = 4 - ((word >> 5) & 3);
    const int lfos = 2 - ((word >> 3) & 3);
    if (((word >> 8) & 0x1F) != kSupportedAlgorithm || envelopes < 1 || lfos < 0)
        return false;
    uint16_t eg1 = 0;
    if (!w.Word(layout + 1 + keyboards, eg1))
        return false;
    const uint32_t voice = layout + 1 + keyboards + envelopes + lfos;
    // 19 words cover the furthest read, p[17 + s] with s at 1.
    const uint16_t* p = w.At(voice, 19);
    if (!p || p[0] != kVoiceMarker)
        return false;
    const uint32_t flags = p[3] | uint32_t(p[4]) << 16;
    // When the tremolo word is present, the fields after the flags sit one word later, hence s in
    // the indexes below.
    const uint32_t s = (p[3] & kTremoloWordBit) ? 1 : 0;
    const uint32_t pitch = p[5 + s] | uint32_t(p[6 + s]) << 16;
    const uint16_t panWord = p[7 + s];
    // An 18-bit count: p[8 + s] holds the upper 16 bits and the top two bits of the next word the
    // lowest two. Words 0x0001 and 0xC000 give 7.
    const uint32_t loopStart = (p[8 + s] & 0xFF) << 2 | (p[8 + s] >> 8) << 10 | (p[9 + s] >> 8) >> 6;
    const uint32_t startField = voice + 10 + s;
    const uint32_t start = (p[10 + s] | uint32_t(p[11 + s]) << 16) >> 14;
    const uint32_t loopEnd = (p[12 + s] | uint32_t(p[13 + s]) << 16) >> 14;
    const uint16_t levels = p[17 + s];

    // The field holds only 18 bits, a position within one window, so the window and byte lane come
    // from the sources, keyed by the field's own card address. A voice without an entry there
    // cannot be located.
    const auto source = sources.find(startField);
    if (source == sources.end() || loopEnd < start)
        return false;
    v.start = source->second.window * kWindowWords + start;
    v.highLane = source->second.highLane;
    v.eightBit = ((panWord >> 13) & 3) == 3;
    // The loop end is stored as a position in the window and made relative here; the loop start is
    // already relative and is held to the end.
    v.loopEnd = loopEnd - start;
    v.loopStart = loopStart <= v.loopEnd ? loopStart : v.loopEnd;

    // The sign bit applies to the octaves only, and the tenths are then added upward: minus one
    // octave with 30 tenths gives -120 + 30 = -90.
    const int octaves = static_cast<int>((pitch >> 24) & 0x7F);
    v.rootTenths = (pitch & 0x80000000u ? -octaves : octaves) * 120 + static_cast<int>((pitch >> 17) & 0x7F);

    // Eight steps make 6 dB, a gain of about 0.5.
    const double attenuationDb = ((flags >> 24) & 0x7F) * 0.75;  // the chip's 0.75 dB steps
    v.gain = std::pow(10.0, -attenuationDb / 20.0);
    if (flags & 0x1000)
        v.gain *= 1.0 + ((flags >> 16) & 0xFF) / 128.0;
    v.left = ((levels >> 4) & 0x1F) / 31.0;
    v.right = ((levels >> 9) & 0x1F) / 31.0;

    // OR works as addition because the page base has its low 16 bits clear.
    uint32_t first = 0, second = 0;
    if (!w.Long(pageBase | eg1, first) || !w.Long((pageBase | eg1) + 2, second))
        return false;
    v.attackMs = SweepMs(static_cast<int>((first >> 16) & 0x7F));
    v.decayMs = DecayMs(static_cast<int>(second & 0x7F));
    v.sustain = ((second >> 7) & 0x3F) / 63.0;
    v.releaseMs = SweepMs(static_cast<int>((second >> 16) & 0x7F));
    return true;
}

// The split table's entries give each range's lowest value less one (0 stays 0).
bool InRange(int value, int lowLessOne, int high) {
    // A stored 59 means the range begins at 60.
    return value >= (lowLessOne == 0 ? 0 : lowLessOne + 1) && value <= high;
}

void ReadSplits(const Words& w, uint32_t block, const NoteRequest& note, const SampleSources& sources,
                std::vector<VoiceSetup>& voices) {
    const uint32_t pageBase = block & 0xFFFF0000u;
    for (size_t i = 0; i < kMostSplits; ++i) {
        const uint16_t* e = w.At(block + 3 * static_cast<uint32_t>(i), 3);
        if (!e)
            return;
        // The mask drops the last-split flag, which shares this byte with the highest key.
        const bool key = InRange(note.key, e[0] >> 8, (e[1] >> 8) & 0x7F);
        const bool velocity = InRange(note.velocity, e[0] & 0xFF, e[1] & 0xFF);
        VoiceSetup v;
        // Matching splits add up, so a note can sound several voices; one that cannot be read is
        // skipped and the walk goes on.
        if (key && velocity && e[2] != 0 && ReadVoice(w, pageBase, pageBase | e[2], sources, v))
            voices.push_back(v);
        // Tested after the match, since the entry carrying the bit is itself a valid split.
        if (e[1] & kLastSplitBit)
            return;
    }
}

// The card address of a record's block: inside one of its slot's parameter blocks, in
// the card page whose low half the record's value gives.
bool BlockOf(const MemoryMap& map, const MidiRecord& r, uint32_t& address) {
    const uint16_t type = static_cast<uint16_t>(kTypeBankParams | SlotOf(r) << 8);
    for (size_t i = 0; i < map.EndIndex(); ++i) {
        if (map[i].type != type)
            continue;
        // A block at 0x123000 and a value of 0x4567 give 0x124567, accepted only if it lies inside
        // that block.
        const uint32_t candidate = (map[i].address & 0xFFFF0000u) | r.value;
        if (candidate >= map[i].address && candidate < map.BlockEnd(i)) {
            address = candidate;
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<VoiceSetup> FindVoices(const CardMemory& memory, uint32_t mapAddress, const SampleSources& sources,
                                   const NoteRequest& note) {
    std::vector<VoiceSetup> voices;
    const Words w(memory);
    const uint16_t* mapWords = w.At(mapAddress, kMapWords);
    if (!mapWords)
        return voices;
    const MemoryMap map = MemoryMap::FromWords(mapWords);
    MidiMapPlace place;
    if (!LocateMidiMap(map, mapAddress, place))
        return voices;
    // The table and its extension are read as one run from the table's address.
    const uint32_t available = place.words + (place.hasExtension ? place.extensionWords : 0);
    const uint16_t* table = w.At(place.address, available);
    MidiMapLists lists;
    if (!table || !ParseMidiMap(table, available, place.address, lists))
        return voices;

    const uint8_t key = note.program;  // the drum set's number on a drum channel
    const std::vector<MidiRecord>& mains = note.drum ? lists.drumsets : lists.instruments;
    const std::vector<MidiRecord>& backups = note.drum ? lists.backupDrumsets : lists.backupInstruments;
    std::vector<const MidiRecord*> candidates;
    // For variation 0 both passes list the same records; this only repeats failed tries, as the
    // first usable record ends the search.
    for (uint8_t variation : {note.drum ? uint8_t(0) : note.variation, uint8_t(0)})
        for (const std::vector<MidiRecord>* list : {&mains, &backups})
            for (const MidiRecord& r : *list)
                if (r.key == key && r.variation == variation)
                    candidates.push_back(&r);

    // Falls through to the next candidate only if the block or the drum key's pointer is not
    // found. Once splits are read, their result stands, even when empty.
    for (const MidiRecord* r : candidates) {
        uint32_t block = 0;
        if (!BlockOf(map, *r, block))
            continue;
        if (note.drum) {
            const uint16_t* head = w.At(block, 2);
            if (!head || head[0] != kDrumMarker)
                continue;
            // The key range is followed by one pointer per key: with low 36, key 38 reads block +
            // 4. A zero pointer marks a key without a sound.
            const int low = head[1] & 0xFF, high = head[1] >> 8;
            uint16_t pointer = 0;
            if (note.key < low || note.key > high || !w.Word(block + 2 + (note.key - low), pointer) || pointer == 0)
                continue;
            block = (block & 0xFFFF0000u) | pointer;
        }
        ReadSplits(w, block, note, sources, voices);
        return voices;
    }
    return voices;
}

} // namespace card::synth
