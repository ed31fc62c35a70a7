/*
 * Turns a compiled bank image into blocks, relocated parameters and table entries in card memory.
 * LoadBankFile reads a file into a buffer and hands it to PlaceBank, which runs one CBankPlacer
 * over it. The placer parses the image, then goes through a fixed list of steps that share its
 * fields: card tables are read into copies, a slot is picked, blocks are claimed in the copied
 * map, pointers are patched and program lists merged. The first step to return nonzero ends the
 * run, and Commit, the last one, is where card memory is written.
 */
#include "card/BankPlacement.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

#include "cardmodel/Allocator.h"
#include "cardmodel/BankSlots.h"
#include "common/ByteOrder.h"
#include "format/Bank94b.h"
#include "format/Message.h"

using namespace common;

namespace card {

using namespace cardmodel;
using toolkit::Format;

namespace {

// What a step returns to let the next one run. It is not the answer to the caller: Place returns
// the slot, which may itself be 0.
constexpr uint16_t kPlaced = 0;

// A page of the bank and the card block it went to.
struct Block {
    // A card address in 16-bit words, not bytes.
    uint32_t address;
    uint32_t words;
};

// The words of page `page` of an image of `total` words cut into pages of `pageWords`.
uint32_t PageLength(uint64_t total, uint32_t pageWords, size_t page) {
    // The last page takes what is left: 0x50000 words in pages of 0x40000 give 0x40000 and then
    // 0x10000. The page must begin below `total`, or the unsigned subtraction wraps and a full
    // page comes back.
    return static_cast<uint32_t>(std::min<uint64_t>(pageWords, total - uint64_t(page) * pageWords));
}

// The first window boundary inside a free block from which `words` words stay in that
// block: where a bank with waves running across sample pages keeps them in one run.
bool ChooseWindowRun(const MemoryMap& map, uint32_t words, uint32_t& start) {
    for (size_t i = 1; i < kMapEntries && map[i].type != kTypeEnd; ++i) {
        if (map[i].type != kTypeFree)
            continue;
        // Rounds up to a window boundary, so a free block at 0x50000 is tried from 0x80000. The
        // sum is 64 bits wide so that an address near the top of the 32-bit range cannot wrap to a
        // low one.
        const uint64_t s = (uint64_t(map[i].address) + kWindowWords - 1) / kWindowWords * kWindowWords;
        if (s + words <= map.BlockEnd(i)) {
            start = static_cast<uint32_t>(s);
            return true;
        }
    }
    return false;
}

// Works for one placement: the slot search and the block lists go on from what the fields hold, so
// another bank needs a new object. The name and error strings are held by reference and must
// outlive it.
class CBankPlacer {
public:
    CBankPlacer(CardMemory& memory, uint32_t mapAddress, const std::string& name, std::string& error)
        : memory_(memory), mapAddress_(mapAddress), name_(name), error_(error) {}

    // `file` must stay valid for the whole call, since Relocate and Commit load words from it
    // again after the parse.
    uint16_t Place(const uint8_t* file, size_t size, SampleSources* sources) {
        file_ = file;
        if (!toolkit::ReadCompiledBank(file, size, name_, bank_, error_))
            return kBankFileInvalid;
        using Step = uint16_t (CBankPlacer::*)();
        // The order matters: block types carry the slot number, relocations and program records
        // need the block addresses, and the MIDI table's extension is placed in the map after the
        // bank's own claims.
        for (const Step step : {&CBankPlacer::CheckBank, &CBankPlacer::ReadCard, &CBankPlacer::ChooseSlot,
                                &CBankPlacer::AllocateParameters, &CBankPlacer::AllocateSamples, &CBankPlacer::Relocate,
                                &CBankPlacer::MergeMidiMap, &CBankPlacer::Commit})
            if (const uint16_t status = (this->*step)())
                return status;
        // Reached after Commit, so a step that refuses adds nothing. An entry already held for the
        // same field address is replaced, as that field has just been overwritten.
        if (sources)
            for (const auto& [address, source] : sources_)
                (*sources)[address] = source;
        return static_cast<uint16_t>(slot_);
    }

private:
    uint16_t Refuse(uint16_t status, const std::string& text) {
        error_ = text;
        return status;
    }

    uint16_t CheckBank() {
        const std::string& name = name_;
        // These four characters become the first field of the slot's entry in the bank table (see
        // MergeMidiMap).
        if (std::all_of(bank_.name.begin(), bank_.name.begin() + 4, [](char c) { return c == 0; }))
            return Refuse(kBankFileInvalid, name + ": the bank's name begins with four zero characters");
        if (bank_.flag > kMaxPriority)
            return Refuse(kBankFileInvalid, Format("%s: priority %u is above 127", name.c_str(), bank_.flag));
        // Sizes in the file are bytes, here they become words. A section that is absent counts as
        // zero words, so the allocation steps claim no blocks for it.
        paraWords_ = bank_.hasParameters ? bank_.paraSize / 2 : 0;
        sampWords_ = bank_.hasSamples ? bank_.sampSize / 2 : 0;
        if (paraWords_ == 0 && sampWords_ == 0)
            return Refuse(kBankFileInvalid, name + ": the bank holds no parameters and no samples");
        return kPlaced;
    }

    uint16_t ReadCard() {
        // The memory map and the bank table lie next to each other on the card, so one read
        // fetches both; Commit writes them back in the same layout.
        uint16_t words[kMapWords + kBankTableWords];
        if (!memory_.Read(mapAddress_, kMapWords + kBankTableWords, words))
            return Refuse(kBankCardTablesBad, "the memory map lies outside card memory");
        map_ = MemoryMap::FromWords(words);
        banks_ = BankTableFromWords(words + kMapWords);
        if (!LocateMidiMap(map_, mapAddress_, place_))
            return Refuse(kBankCardTablesBad, "the memory map has no MIDI mapping table");
        // Added in 64 bits and compared with the card's size first, so the cast to 32 bits for
        // Contains cannot cut off a larger sum.
        const uint64_t tableWords = uint64_t(place_.words) + place_.extensionWords;
        if (tableWords > memory_.Size() || !memory_.Contains(place_.address, static_cast<uint32_t>(tableWords)))
            return Refuse(kBankCardTablesBad, "the MIDI mapping table lies outside card memory");
        table_.resize(static_cast<size_t>(tableWords));
        if (!memory_.Read(place_.address, static_cast<uint32_t>(table_.size()), table_.data()) ||
            !ParseMidiMap(table_.data(), table_.size(), place_.address, lists_))
            return Refuse(kBankCardTablesBad, "the MIDI mapping table is inconsistent");
        return kPlaced;
    }

    uint16_t ChooseSlot() {
        // Takes the lowest empty slot. When none is empty the index ends at kBankSlots and the
        // step refuses, so later steps can index banks_ with it.
        while (slot_ < kBankSlots && !SlotIsEmpty(banks_[slot_]))
            ++slot_;
        if (slot_ == kBankSlots)
            return Refuse(kBankNoFreeSlot, "every bank slot is taken");
        return kPlaced;
    }

    uint16_t Claim(uint32_t start, uint32_t words, uint16_t type) {
        // Changes the copied map only. Claims made before a later refusal vanish with the placer.
        if (!ClaimRange(map_, start, words, type))
            return Refuse(kBankNoTableRoom, "the memory map has no room for another block");
        return kPlaced;
    }

    // Each page is a block of its own where the allocator puts it.
    uint16_t AllocatePages(uint64_t total, uint32_t pageWords, uint16_t type, std::vector<Block>& blocks) {
        // Each claim is entered in the map before the next place is chosen, so pages cannot be
        // given the same words. Blocks are appended in page order: a page number from the file is
        // the index into the list, which Relocate, RecordOf and Commit depend on.
        for (size_t page = 0; uint64_t(page) * pageWords < total; ++page) {
            const uint32_t words = PageLength(total, pageWords, page);
            uint32_t start = 0;
            if (!ChoosePlace(map_, words, start))
                return Refuse(kBankNoMemory, Format("no free card memory for a block of %u words", words));
            if (const uint16_t status = Claim(start, words, type))
                return status;
            blocks.push_back({start, words});
        }
        return kPlaced;
    }

    uint16_t AllocateParameters() {
        // The low byte of the type holds the kind of block and the high byte the slot, so slot 2
        // adds 0x200.
        return AllocatePages(paraWords_, kPageWords, static_cast<uint16_t>(kTypeBankParams | slot_ << 8), paramBlocks_);
    }

    uint16_t AllocateSamples() {
        const uint16_t type = static_cast<uint16_t>(kTypeBankSamples | slot_ << 8);
        if (!bank_.hasSize)
            return AllocatePages(sampWords_, kWindowWords, type, sampleBlocks_);
        // Long waves run on from one sample page into the next: the pages go back to back.
        uint32_t start = 0;
        // Without this, a bank with no samples could be refused for want of a window boundary in
        // free memory.
        if (sampWords_ == 0)
            return kPlaced;
        if (!ChooseWindowRun(map_, sampWords_, start))
            return Refuse(kBankNoMemory, Format("no free run of %u card words from a window boundary", sampWords_));
        // The run is known to be free as a whole, but is still claimed page by page, so that
        // sampleBlocks_ has one entry per sample page as in the other branch.
        for (size_t page = 0; uint64_t(page) * kWindowWords < sampWords_; ++page) {
            const Block block{static_cast<uint32_t>(start + page * kWindowWords), PageLength(sampWords_, kWindowWords, page)};
            if (const uint16_t status = Claim(block.address, block.words, type))
                return status;
            sampleBlocks_.push_back(block);
        }
        return kPlaced;
    }

    uint16_t Relocate() {
        const std::string& name = name_;
        para_.resize(paraWords_);
        // Patches are made in this copy, which Commit writes out. The file's bytes are left as
        // they are.
        LoadWords(file_ + bank_.paraOffset, para_.size(), para_.data());
        for (size_t i = 0; i < bank_.relocations.size(); ++i) {
            const toolkit::Relocation& r = bank_.relocations[i];
            // Relocation offsets count bytes in the parameter section. The word index is split
            // into a page and a position in it, because neighbouring pages may lie far apart on
            // the card.
            const uint32_t word = r.offset / 2;
            const Block& page = paramBlocks_[word / kPageWords];
            const uint32_t within = word % kPageWords;
            uint16_t* w = &para_[word];
            const auto inconsistent = [&](const char* what) {
                return Refuse(kBankFileInvalid, Format("%s: RLOC entry %lu %s", name.c_str(), static_cast<unsigned long>(i), what));
            };
            switch (r.kind) {
            case toolkit::kRelocParameter:
                // A page-relative pointer becomes relative to the card page its block is in.
                if (w[0] >= page.words)
                    return inconsistent("points outside its parameter page");
                // With the page's block at 0x2A400, a pointer of 0x0100 becomes 0xA500.
                w[0] = static_cast<uint16_t>(w[0] + (page.address & 0xFFFF));
                break;
            case toolkit::kRelocSample: {
                // A 32-bit field of sample address x 0x4000: the block's offset in its
                // window is added the same way (the 32 bits keep the window offset only).
                if (within + 1 >= page.words)
                    return inconsistent("runs past its parameter page");
                // The low seven bits of the relocation's page choose the sample page; bit 7 is the
                // byte lane, recorded below.
                const uint32_t sampleAddress = sampleBlocks_[r.page & 0x7F].address;
                // For a block at 0x50000 the product is 0x140000000, of which 32 bits keep
                // 0x40000000: the offset 0x10000 times 0x4000. The window number falls off the
                // top.
                const uint32_t field = (uint32_t(w[0]) | uint32_t(w[1]) << 16) + sampleAddress * 0x4000u;
                w[0] = static_cast<uint16_t>(field);
                w[1] = static_cast<uint16_t>(field >> 16);
                // Keeps the window lost from the field, 1 for a block at 0x50000, under the
                // field's own card address.
                sources_[page.address + within] = {static_cast<uint16_t>(sampleAddress / kWindowWords), (r.page & 0x80) != 0};
                break;
            }
            case toolkit::kRelocSampleAlgo20: {
                // Bits 2-17 of the address, bits 0-1 in the top of the next word, the
                // sample page x 64 in the third; the card puts its window there.
                if (within + 2 >= page.words)
                    return inconsistent("runs past its parameter page");
                // Must be read before the third word is rewritten, since the window number takes
                // the place of the page number in the same bits.
                const size_t samplePage = w[2] >> 6;
                if (samplePage >= sampleBlocks_.size())
                    return inconsistent("names a sample page beyond SAMP");
                const Block& sample = sampleBlocks_[samplePage];
                const uint32_t address = uint32_t(w[0]) << 2 | w[1] >> 14;
                if (address >= sample.words)
                    return inconsistent("points outside its sample page");
                // An address of 0x101 in a block at 0x48000 becomes 0x8101: the first word is
                // 0x2040, the top bits of the second are 1, and the third gets window 1 as 0x40.
                // The other bits of the second and third words are kept. As the window is in the
                // field itself, this case adds nothing to sources_.
                const uint32_t placed = address + sample.address % kWindowWords;
                w[0] = static_cast<uint16_t>(placed >> 2);
                w[1] = static_cast<uint16_t>((w[1] & 0x3FFF) | (placed & 3) << 14);
                w[2] = static_cast<uint16_t>((w[2] & 0x3F) | (sample.address / kWindowWords) << 6);
                break;
            }
            }
        }
        return kPlaced;
    }

    // The record of a program (or drum set) of the new bank: its slot, and the offset of
    // its parameter block within the card page the block lies in.
    MidiRecord RecordOf(const toolkit::Assignment& a) const {
        // The record keeps the low 16 bits of this address. The slot is stored shifted up by one,
        // so slot 3 is written as 6.
        const uint32_t address = paramBlocks_[a.page].address + a.address;
        return {a.program, a.variation, static_cast<uint8_t>(slot_ << 1), static_cast<uint16_t>(address)};
    }

    // An existing program and variation stays in the main list unless the new slot has a
    // strictly higher priority; the other record goes to the backup list.
    void Merge(std::vector<MidiRecord>& mains, std::vector<MidiRecord>& backups, const MidiRecord& r) const {
        // Only the main list is searched. A program listed twice in the new bank meets its own
        // first record at equal priority, so the second goes to the backups.
        const auto main = std::find_if(mains.begin(), mains.end(), [&](const MidiRecord& m) {
            return m.key == r.key && m.variation == r.variation;
        });
        if (main == mains.end()) {
            mains.push_back(r);
        } else if (banks_[slot_].priority > banks_[SlotOf(*main)].priority) {
            // The old record has to be copied out before the new one overwrites it.
            backups.push_back(*main);
            *main = r;
        } else {
            backups.push_back(r);
        }
    }

    uint16_t MergeMidiMap() {
        BankSlot& slot = banks_[slot_];
        // Packs four characters with the first in the lowest byte: "BANK" gives 0x4B4E4142. The
        // cast to uint8_t keeps a character above 0x7F from spreading its sign into the higher
        // bytes.
        const auto half = [&](size_t at) {
            uint32_t value = 0;
            for (size_t i = 0; i < 4; ++i)
                value |= uint32_t(static_cast<uint8_t>(bank_.name[at + i])) << (8 * i);
            return value;
        };
        // Must be filled in before the merges, because Merge compares this slot's priority with
        // that of the slot holding the existing record.
        slot = {half(0), half(4), bank_.flag};
        for (const toolkit::Assignment& a : bank_.instruments)
            Merge(lists_.instruments, lists_.backupInstruments, RecordOf(a));
        for (const toolkit::Assignment& a : bank_.drums)
            Merge(lists_.drumsets, lists_.backupDrumsets, RecordOf(a));
        if (lists_.drumsets.size() > kMaxDrumsetRecords || lists_.backupDrumsets.size() > kMaxDrumsetRecords)
            return Refuse(kBankNoTableRoom, "the MIDI mapping table holds no more drum sets");
        // The blocks claimed may have moved the table's entries within the map.
        MidiMapPlace place;
        // The map is searched afresh for the entries, while the table itself is rebuilt for the
        // address it was read from. The first word of the rebuilt table is its length in words,
        // which sizes the extension here and the write in Commit.
        if (!RebuildMidiMap(place_.address, lists_, table_) || !LocateMidiMap(map_, mapAddress_, place) ||
            !PlaceMidiMapExtension(map_, place, table_[0]))
            return Refuse(kBankNoTableRoom, "the MIDI mapping table has no room left in its extension");
        return kPlaced;
    }

    // Every range written was read before or is checked here, so the writes cannot fail.
    uint16_t Commit() {
        // All blocks are checked before the first write, because the map read from the card may
        // describe more memory than there is.
        for (const std::vector<Block>* blocks : {&paramBlocks_, &sampleBlocks_})
            for (const Block& b : *blocks)
                if (!memory_.Contains(b.address, b.words))
                    return Refuse(kBankCardTablesBad, "the memory map has free blocks beyond card memory");
        // Pages are back to back in para_, but each goes to its own block on the card.
        for (size_t i = 0; i < paramBlocks_.size(); ++i)
            memory_.Write(paramBlocks_[i].address, paramBlocks_[i].words, para_.data() + i * kPageWords);
        // One buffer serves all sample pages in turn, so the samples are not held a second time as
        // a whole.
        std::vector<uint16_t> samples;
        for (size_t i = 0; i < sampleBlocks_.size(); ++i) {
            samples.resize(sampleBlocks_[i].words);
            LoadWords(file_ + bank_.sampOffset + 2 * i * kWindowWords, samples.size(), samples.data());
            memory_.Write(sampleBlocks_[i].address, sampleBlocks_[i].words, samples.data());
        }
        uint16_t words[kMapWords + kBankTableWords];
        map_.ToWords(words);
        BankTableToWords(banks_, words + kMapWords);
        // The tables go last, after the contents of the blocks they describe.
        memory_.Write(mapAddress_, kMapWords + kBankTableWords, words);
        memory_.Write(place_.address, table_[0], table_.data());
        return kPlaced;
    }

    CardMemory& memory_;
    const uint32_t mapAddress_;
    const std::string& name_;
    std::string& error_;
    // Borrowed from the caller of Place, not owned.
    const uint8_t* file_ = nullptr;
    toolkit::CompiledBank bank_;
    uint32_t paraWords_ = 0;
    uint32_t sampWords_ = 0;
    MemoryMap map_;
    BankTable banks_{};
    // Where the mapping table was found before any block was claimed; its address is still used
    // for the final write.
    MidiMapPlace place_;
    std::vector<uint16_t> table_;
    MidiMapLists lists_;
    unsigned slot_ = 0;
    std::vector<Block> paramBlocks_;
    std::vector<Block> sampleBlocks_;
    std::vector<uint16_t> para_;
    // Gathered apart from the caller's map until the bank has been written.
    SampleSources sources_;
};

} // namespace

uint16_t PlaceBank(CardMemory& memory, uint32_t mapAddress, const uint8_t* file, size_t size, const std::string& name,
                   std::string& error, SampleSources* sources) {
    // Only running out of memory becomes a refusal here; other exceptions pass through to the
    // caller.
    try {
        return CBankPlacer(memory, mapAddress, name, error).Place(file, size, sources);
    } catch (const std::bad_alloc&) {
        error = name + ": out of memory while placing the bank";
        return kBankNoMemory;
    }
}

uint16_t LoadBankFile(CardMemory& memory, uint32_t mapAddress, const std::u16string& path, std::string& error,
                      SampleSources* sources) {
    // Stands in for the path in messages if converting the path throws.
    std::string name = "the bank file";
    try {
        const std::filesystem::path file(path);
        name = file.u8string();
        std::error_code failed;
        // The error_code overload reports a missing file as a status instead of throwing.
        const uintmax_t size = std::filesystem::file_size(file, failed);
        if (failed) {
            error = "cannot open " + name;
            return kBankFileUnreadable;
        }
        // Its parameters and samples could not be more than the card holds, nor its
        // relocations more than as many again.
        if (size > 4 * uintmax_t(memory.Size()) * 2) {
            error = name + ": larger than the card could hold";
            return kBankNoMemory;
        }
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        std::ifstream in(file, std::ios::binary);
        // A read that comes up short fails too, for instance when the file shrank after its size
        // was taken.
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
            error = "cannot read " + name;
            return kBankFileUnreadable;
        }
        return PlaceBank(memory, mapAddress, bytes.data(), bytes.size(), name, error, sources);
    } catch (const std::exception&) {
        // Also reached when the file buffer cannot be allocated, which is then reported as an
        // unreadable file.
        error = "cannot read " + name;
        return kBankFileUnreadable;
    }
}

} // namespace card
