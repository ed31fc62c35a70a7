/*
 * Turns a section of 16-bit words into split entries and voice blocks, and refuses it when the
 * pieces do not fit together. ParseMins walks the split table, then builds one block per distinct
 * split pointer, whose layout word tells how many pointers follow. Ends of voices and of
 * variable-length tables are worked out in a later pass, because they depend on the next position
 * addressed from any block. The overlap checks come last, since they need those ends.
 */
#include "compiler/VoiceLayout.h"

#include <algorithm>
#include <set>

#include "compiler/TableSharing.h"
#include "format/Message.h"

namespace toolkit {

namespace {

// Only the low three bits of w matter: 4 gives no pointers, 0 gives four and 5 gives seven.
std::uint32_t KeyboardPointerCount(std::uint16_t w) { return static_cast<std::uint32_t>((-static_cast<int>(w) - 4) & 7); }
int EnvelopePointerCount(std::uint16_t w) { return 4 - ((w >> 5) & 3); }
// Bits 3-4 both set give -1, which ParseMins must catch before it casts the count to unsigned.
int LfoPointerCount(std::uint16_t w) { return 2 - ((w >> 3) & 3); }

} // namespace

std::vector<std::uint32_t> VoiceBlock::SampleFields(const std::vector<std::uint16_t>& words) const {
    const std::uint32_t shift = (words[voiceBegin + kVoiceFlagsWord] & kTremoloWordBit) != 0 ? 1 : 0;
    if (algorithm == kAlgorithm20)
        return {voiceBegin + kAlgo20Fields[0] + shift, voiceBegin + kAlgo20Fields[1] + shift};
    return {voiceBegin + kStartField + shift, voiceBegin + kLoopEndField + shift};
}

bool ParseMins(const std::vector<std::uint16_t>& words, MinsLayout& layout, std::string& error) {
    layout = MinsLayout();
    const std::uint32_t size = static_cast<std::uint32_t>(words.size());
    for (std::uint32_t at = 0;; at += kSplitEntryWords) {
        // An empty section fails here too, so a successful parse has at least one split entry.
        if (at + kSplitEntryWords > size) {
            error = "split table runs past the section";
            return false;
        }
        SplitEntry entry{words[at], words[at + 1], words[at + 2]};
        layout.splits.push_back(entry);
        if ((entry.stop & kLastSplitBit) != 0)
            break;
    }
    const std::uint32_t tableWords = layout.SplitTableWords();

    for (std::uint32_t i = 0; i < layout.splits.size(); ++i) {
        const std::uint32_t p = layout.splits[i].pointer;
        // Splits with the same pointer share one block, which keeps the number of the first of
        // them.
        if (p == 0 || std::any_of(layout.blocks.begin(), layout.blocks.end(),
                                  [p](const VoiceBlock& block) { return block.layout == p; }))
            continue;
        // p equal to tableWords is refused as well, because the routing pointer sits at p - 1:
        // with two splits the table fills words 0 to 5, so the lowest valid p is 7.
        if (p <= tableWords || p >= size) {
            error = Format("split %u points at word %u, outside the blocks", i, p);
            return false;
        }
        const std::uint16_t w = words[p];
        const int lfos = LfoPointerCount(w);
        if (lfos < 0) {
            error = Format("layout word %04x of split %u gives no LFO count", w, i);
            return false;
        }
        VoiceBlock block;
        block.layout = p;
        block.split = i;
        block.algorithm = (w >> 8) & 0x1F;
        block.pointers.push_back({p - 1, words[p - 1], TableKind::Routing, 0});
        const std::uint32_t counts[3] = {KeyboardPointerCount(w), static_cast<std::uint32_t>(EnvelopePointerCount(w)),
                                         static_cast<std::uint32_t>(lfos)};
        const TableKind kinds[3] = {TableKind::Keyboard, TableKind::Envelope, TableKind::Lfo};
        std::uint32_t at = p + 1;
        for (int k = 0; k < 3; ++k)
            for (std::uint32_t n = 0; n < counts[k]; ++n, ++at) {
                if (at >= size) {
                    error = Format("pointers of split %u run past the section", i);
                    return false;
                }
                block.pointers.push_back({at, words[at], kinds[k], 0});
            }
        // Equals size when the pointers end the section; the flags check below then refuses the
        // block.
        block.voiceBegin = at;
        layout.blocks.push_back(block);
    }
    std::sort(layout.blocks.begin(), layout.blocks.end(),
              [](const VoiceBlock& a, const VoiceBlock& b) { return a.layout < b.layout; });

    // Everything the section addresses starts a piece; a piece ends where the next begins.
    std::set<std::uint32_t> starts = {tableWords, size};
    for (const VoiceBlock& block : layout.blocks) {
        starts.insert(block.layout - 1);
        for (const PointerWord& pointer : block.pointers) {
            if (pointer.target < tableWords || pointer.target >= size) {
                error = Format("pointer at word %u addresses word %u, outside the tables", pointer.at, pointer.target);
                return false;
            }
            starts.insert(pointer.target);
        }
    }
    const auto nextStart = [&starts](std::uint32_t from) { return *starts.upper_bound(from); };
    for (VoiceBlock& block : layout.blocks) {
        // lower_bound, not upper_bound: something addressed at voiceBegin itself ends the voice
        // there, and the flags check refuses the empty voice.
        block.voiceEnd = block.voiceBegin >= size ? size : *starts.lower_bound(block.voiceBegin);
        for (PointerWord& pointer : block.pointers) {
            switch (pointer.kind) {
            case TableKind::Routing:
                pointer.tableEnd = pointer.target + kRoutingTableWords;
                break;
            case TableKind::Lfo:
                pointer.tableEnd = pointer.target + kLfoEntryWords;
                break;
            default:
                pointer.tableEnd = nextStart(pointer.target);
                break;
            }
            if (pointer.tableEnd > size) {
                error = Format("table at word %u runs past the section", pointer.target);
                return false;
            }
        }
        if (block.voiceBegin + kVoiceFlagsWord >= block.voiceEnd) {
            error = Format("voice of the block at word %u has no flags", block.layout);
            return false;
        }
        // SampleFields reads the flags word, so it may run only after the check above.
        const std::vector<std::uint32_t> fields = block.SampleFields(words);
        // The last field lies highest and alone decides the length: a normal voice needs 14 words,
        // an algorithm-20 voice 16, and each one more with the tremolo word.
        if (fields.back() + block.FieldWords() > block.voiceEnd) {
            error = Format("voice of the block at word %u is too short for its sample addresses", block.layout);
            return false;
        }
    }
    // A voice already stops where a later block starts, so this catches a block that begins among
    // the pointer words of the one before. Sorted order makes comparing neighbours enough.
    for (std::size_t b = 1; b < layout.blocks.size(); ++b)
        if (layout.blocks[b].layout - 1 < layout.blocks[b - 1].voiceEnd) {
            error = Format("blocks at words %u and %u overlap", layout.blocks[b - 1].layout, layout.blocks[b].layout);
            return false;
        }
    // Both ranges are half-open, the block's running from its routing pointer to voiceEnd. Routing
    // and LFO tables have fixed sizes and can run into a block. Tables are not compared with each
    // other, so several pointers may address the same one.
    for (const VoiceBlock& block : layout.blocks)
        for (const PointerWord& pointer : block.pointers)
            for (const VoiceBlock& other : layout.blocks)
                if (pointer.target < other.voiceEnd && other.layout - 1 < pointer.tableEnd) {
                    error = Format("table at word %u overlaps the block at word %u", pointer.target, other.layout);
                    return false;
                }
    return true;
}

} // namespace toolkit
