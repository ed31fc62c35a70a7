/*
 * Packs instruments of a user bank into parameter pages. Pack finds the instrument, reads and
 * scans its chunk, resolves its waves, parses the MINS words and starts a new page when the
 * current one lacks room. Emit then cuts words out, rewrites pointers and sample addresses for the
 * new place, and hands relocations and words to the image. The two are linked by numbered_, which
 * is refilled for each instrument, so ResolveWaves has to run before Emit. With sharing, the
 * tables leave the section and wait in sharing_ until ClosePage appends them.
 */
#include "compiler/InstrumentPacker.h"

#include <algorithm>

#include "format/Chunk.h"
#include "format/Instrument94i.h"

using namespace common;

namespace toolkit {

namespace {

// Held back until the whole section is worked out, so that the entries can be sorted by word
// before the image receives them.
struct PendingRelocation {
    std::uint32_t word;  // in the page
    std::uint8_t kind;
    std::uint8_t page;
};

// The division drops an odd last byte: a length of 7 gives 3 words.
std::vector<std::uint16_t> Words(const Bytes& data, std::size_t offset, std::uint32_t length) {
    std::vector<std::uint16_t> words(length / 2);
    for (std::size_t i = 0; i < words.size(); ++i)
        ReadU16(data.data(), data.size(), offset + 2 * i, words[i]);
    return words;
}

} // namespace

// Both lookups store pointers to the elements of `index` and `map`, so these vectors must outlive
// the packer and must not be resized meanwhile.
InstrumentPacker::InstrumentPacker(ByteSource& bank, const std::vector<InstrumentIndexEntry>& index,
                                   const std::vector<MapEntry>& map, ParameterImage& image, TableSharing* sharing,
                                   bool samples, const CompileOutput& output)
    : bank_(bank), image_(image), sharing_(sharing), samples_(samples), output_(output) {
    // The first of equal names is the one found, as a search in order would.
    for (const InstrumentIndexEntry& entry : index)
        instruments_.emplace(entry.name, &entry);
    // The key's flag is true for a lane other than kLane16Bit, which lets one file name stand for
    // a 16-bit and a byte wave at once.
    for (const MapEntry& entry : map)
        waves_.emplace(std::pair{entry.fileName, entry.lane != kLane16Bit}, &entry);
}

bool InstrumentPacker::Fail(const std::string& text) const {
    output_.Error(text);
    return false;
}

// Tables waiting in sharing_ count as used, because they go into this page when it closes. Filling
// the page exactly to the limit is allowed.
bool InstrumentPacker::NoRoomFor(std::uint32_t words) const {
    const std::uint64_t tables = sharing_ != nullptr ? sharing_->PendingWords() : 0;
    return image_.Words() + tables + words > kPageDataLimit;
}

// The waiting tables must be appended before NextPage, since the pointers to them lie in the page
// being closed. Reset runs only after the append has succeeded.
bool InstrumentPacker::ClosePage() {
    if (sharing_ != nullptr && (!sharing_->AppendToPage(image_) || !sharing_->Reset()))
        return Fail("Error in param optim");
    return image_.NextPage();
}

// Gives every wave number a slot, which stays empty when nothing refers to it; waves of equal
// number keep the order of their references.
bool InstrumentPacker::ResolveWaves(const std::string& name, const std::vector<WaveReference>& references) {
    numbered_.assign(kInstrumentWaves, {});
    for (const WaveReference& reference : references) {
        const std::string file = WaveFileName(reference.name);
        if (reference.number >= kInstrumentWaves)
            return Fail(Format("error : wave number %u of %s out of range in ins. file (%s)", reference.number,
                               file.c_str(), name.c_str()));
        // A wave may be in the map twice, once per width; the record's width decides.
        const bool byteWave = reference.width == 8;
        const auto mapped = waves_.find(std::pair{file, byteWave});
        if (mapped == waves_.end())
            return Fail(Format("error : sample isn't in mapping file (%s in %s)", file.c_str(), name.c_str()));
        const MapEntry* found = mapped->second;
        std::vector<WaveAddress>& slot = numbered_[reference.number];
        if (slot.size() == 2)
            return Fail(Format("error : more than two waves numbered %u in ins. file (%s)", reference.number,
                               name.c_str()));
        WaveAddress wave;
        // The base is chosen so that an offset of `removed` samples lands on start: with start
        // 5000 and removed 200 it is 4800, and offset 200 gives 5000.
        wave.address = found->start - found->removed;
        wave.start = found->start;
        wave.end = found->end;
        wave.page = found->page;
        // A byte wave's code carries its lane too: lane value 1 and page 5 give 256 + 128 + 5 =
        // 389, while a 16-bit wave on page 5 gives plain 5.
        wave.bankCode = byteWave ? 256 + 128 * static_cast<std::uint32_t>(found->lane) + found->page : found->page;
        slot.push_back(wave);
    }
    return true;
}

bool InstrumentPacker::Pack(const std::string& name, PackedInstrument& packed) {
    packed = PackedInstrument();
    std::string indexName;
    const InstrumentIndexEntry* entry = nullptr;
    if (MakeIndexName(name, "94i", indexName)) {
        const auto found = instruments_.find(indexName);
        if (found != instruments_.end())
            entry = found->second;
    }
    // A name that MakeIndexName cannot turn into an index name ends here as well, with the same
    // message.
    if (entry == nullptr)
        return Fail(Format("error : instrument isn't in user bank (%s)", name.c_str()));
    Bytes data;
    if (ReadChunkAt(bank_, entry->offset, data) != ChunkStatus::Ok)
        return Fail("Problem in reading  .94I chunk ");
    InstrumentScan scan;
    std::string error;
    if (!ScanInstrument(data.data(), data.size(), name, scan, error))
        return Fail(error);
    if (!ResolveWaves(name, scan.waves))
        return false;
    if (!scan.hasMins)
        return Fail(Format("Fatal Error : string MINS not found in ins. file (%s)\n", name.c_str()));
    const std::vector<std::uint16_t> words = Words(data, scan.minsOffset, scan.minsLength);
    MinsLayout layout;
    if (!ParseMins(words, layout, error))
        return Fail(Format("Fatal Error : bad MINS in ins. file (%s): %s\n", name.c_str(), error.c_str()));
    // Checked before a page is closed, because a section above the limit would not fit an empty
    // page either.
    if (words.size() > kPageDataLimit)
        return Fail(Format("Error : instrument too large for a parameter page (%s)\n", name.c_str()));
    // The size is that of the uncut section, tables included even with sharing, since Emit has not
    // yet decided which words stay.
    if (NoRoomFor(static_cast<std::uint32_t>(words.size()))) {
        if (!ClosePage())
            return false;
        packed.pageChanged = true;
    }
    // Taken after a possible page change and before Emit appends, so that address is the section's
    // first word.
    packed.address = image_.Words();
    packed.page = image_.Page();
    return Emit(name, words, layout);
}

bool InstrumentPacker::Emit(const std::string& name, const std::vector<std::uint16_t>& words,
                            const MinsLayout& layout) {
    // All new positions count from this base, so nothing else may be appended to the image until
    // the Append at the end.
    const std::uint32_t base = image_.Words();
    const std::uint8_t pageByte = static_cast<std::uint8_t>(image_.Page());

    // Words left out: dropped split entries, and with sharing the tables.
    std::vector<bool> kept(words.size(), true);
    // The size of the list stands for "none kept" until a split that stays is met.
    std::size_t lastKept = layout.splits.size();
    for (std::size_t i = 0; i < layout.splits.size(); ++i) {
        const SplitEntry& split = layout.splits[i];
        if (split.Dropped()) {
            std::fill_n(kept.begin() + static_cast<std::ptrdiff_t>(kSplitEntryWords * i), kSplitEntryWords, false);
            output_.Note(Format("[%-8s] Algo!=0->Split deleted : start = %hx, stop= %hx \n", name.c_str(), split.start,
                                split.stop));
        } else {
            lastKept = i;
        }
    }
    if (lastKept == layout.splits.size())
        return Fail(Format("Fatal Error : no split left in ins. file (%s)\n", name.c_str()));
    if (sharing_ != nullptr)
        for (const VoiceBlock& block : layout.blocks)
            for (const PointerWord& pointer : block.pointers)
                std::fill(kept.begin() + pointer.target, kept.begin() + pointer.tableEnd, false);

    // Holds how many words before each old position are left out. If words 3 and 4 of a section at
    // base 100 go, old word 10 has 2 removed before it, so it becomes out[8] and page word 108.
    // The extra entry allows the section's end to be mapped too.
    std::vector<std::uint32_t> removedBefore(words.size() + 1, 0);
    std::vector<std::uint16_t> out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        removedBefore[i + 1] = removedBefore[i] + (kept[i] ? 0 : 1);
        if (kept[i])
            out.push_back(words[i]);
    }
    const auto newPosition = [&](std::uint32_t old) { return base + old - removedBefore[old]; };
    // Valid only for a word that was kept; for a removed one it would reach the next kept word.
    const auto at = [&](std::uint32_t old) -> std::uint16_t& { return out[old - removedBefore[old]]; };
    std::vector<PendingRelocation> relocations;
    // Turns a target counted from the section's start into a page position, and records the
    // pointer word itself for relocation.
    const auto pointTo = [&](std::uint32_t word, std::uint32_t target) {
        at(word) = static_cast<std::uint16_t>(newPosition(target));
        relocations.push_back({newPosition(word), kRelocParameter, pageByte});
    };

    for (std::uint32_t i = 0; i < layout.splits.size(); ++i)
        if (!layout.splits[i].Dropped())
            pointTo(static_cast<std::uint32_t>(kSplitEntryWords * i + 2), layout.splits[i].pointer);
    // The end mark moves to the last split that stays.
    if (lastKept + 1 != layout.splits.size())
        at(static_cast<std::uint32_t>(kSplitEntryWords * lastKept + 1)) |= kLastSplitBit;

    for (const VoiceBlock& block : layout.blocks) {
        for (const PointerWord& pointer : block.pointers)
            pointTo(pointer.at, pointer.target);
        // The split's number selects the slot, so a split plays the waves whose reference number
        // equals it.
        const std::vector<WaveAddress>& waves = numbered_[block.split];
        if (waves.empty())
            return Fail(Format("error : no wave for split %u in ins. file (%s)", block.split, name.c_str()));
        // Fields are found in the untouched words, so they are old positions and go through `at`
        // and newPosition.
        const std::vector<std::uint32_t> fields = block.SampleFields(words);
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const std::uint32_t field = fields[f];
            if (block.algorithm == kAlgorithm20) {
                // With one wave all fields use it; with two, the first field takes the first wave
                // and later fields the second.
                const WaveAddress& wave = waves[std::min(f, waves.size() - 1)];
                // The start replaces the old address and is spread over two words: 4099 gives 1024
                // here, and its low two bits, 3, become 0xC000 in the next word. The masks keep
                // the neighbouring bits that are not part of the address or page.
                at(field) = static_cast<std::uint16_t>(wave.start >> 2);
                at(field + 1) = static_cast<std::uint16_t>((at(field + 1) & 0x3FFF) | ((wave.start & 3) << 14));
                at(field + 2) = static_cast<std::uint16_t>((at(field + 2) & 0x3F) | (wave.page << 6));
                if (samples_)
                    relocations.push_back({newPosition(field), kRelocSampleAlgo20, 0});
            } else {
                const WaveAddress& wave = waves.front();
                // The field is a low and a high word with 14 fraction bits, and the wave's address
                // is added to it. A field of 0x8000 (2 samples) with address 3 gives 0x14000,
                // which is sample 5. The 64-bit sum keeps a carry out of 32 bits visible to the
                // check below.
                const std::uint64_t mapped =
                    (static_cast<std::uint64_t>(at(field + 1)) << 16 | at(field)) + wave.address * 0x4000ull;
                // A sample offset beyond its wave (one past its last sample at most, where
                // a loop ends) would make the voice play memory that is not its wave.
                if ((mapped >> 14) > wave.end + 1ull)
                    return Fail(Format("error : sample address past the end of its wave in ins. file (%s)",
                                       name.c_str()));
                const std::uint32_t value = static_cast<std::uint32_t>(mapped);
                at(field) = static_cast<std::uint16_t>(value);
                at(field + 1) = static_cast<std::uint16_t>(value >> 16);
                if (samples_)
                    relocations.push_back({newPosition(field), kRelocSample, static_cast<std::uint8_t>(wave.bankCode)});
            }
        }
    }

    // Split pointers were collected first, then each block's pointers before its samples, so the
    // words are not yet in rising order.
    std::stable_sort(relocations.begin(), relocations.end(),
                     [](const PendingRelocation& a, const PendingRelocation& b) { return a.word < b.word; });
    for (const PendingRelocation& relocation : relocations)
        if (!image_.Relocate(image_.Absolute(relocation.word), relocation.kind, relocation.page))
            return false;

    if (sharing_ != nullptr) {
        for (const VoiceBlock& block : layout.blocks) {
            // Keyboard tables are taken in the order they lie in the section.
            std::vector<PointerWord> pointers = block.pointers;
            const auto isKeyboard = [](const PointerWord& p) { return p.kind == TableKind::Keyboard; };
            // Only the first unbroken run of keyboard pointers is sorted; pointers of other kinds
            // keep their places.
            const auto first = std::find_if(pointers.begin(), pointers.end(), isKeyboard);
            const auto last = std::find_if_not(first, pointers.end(), isKeyboard);
            std::sort(first, last, [](const PointerWord& a, const PointerWord& b) { return a.target < b.target; });
            // After the sort equal targets are neighbours, so this finds two keyboard pointers to
            // one table, which stops the packing.
            if (std::adjacent_find(first, last, [](const PointerWord& a, const PointerWord& b) {
                    return a.target == b.target;
                }) != last) {
                Report(output_.messages, Format("Error on kbd pointer's order (%s) ", name.c_str()));
                output_.Note(Format("Error on kbd pointer's order (%s)\n", name.c_str()));
                return false;
            }
            for (const PointerWord& pointer : pointers) {
                // Copied from the original words, because `out` no longer contains the tables when
                // sharing is on.
                const std::vector<std::uint16_t> table(words.begin() + pointer.target, words.begin() + pointer.tableEnd);
                const std::uint64_t word = image_.Absolute(newPosition(pointer.at));
                bool ok = false;
                switch (pointer.kind) {
                case TableKind::Routing:
                    ok = sharing_->ShareRouting(word, table);
                    break;
                case TableKind::Keyboard:
                    ok = sharing_->ShareKeyboard(word, table);
                    break;
                case TableKind::Envelope:
                    ok = sharing_->ShareEnvelope(word, table);
                    break;
                case TableKind::Lfo:
                    ok = sharing_->ShareLfo(word, table);
                    break;
                }
                if (!ok)
                    return false;
            }
        }
    }
    return image_.Append(out) || Fail("Error in writing param.tmp");
}

} // namespace toolkit
