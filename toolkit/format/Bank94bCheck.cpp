// The full check of a compiled bank: ReadCompiledBank's structure, then the rules about
// what the chunks hold.
#include <algorithm>
#include <set>
#include <tuple>

#include "format/Bank94b.h"
#include "format/Bank94k.h"
#include "format/Chunk.h"
#include "format/Message.h"

using namespace common;

namespace toolkit {

namespace {

// Tests a compiled bank held in memory, first its structure through ReadCompiledBank and then its
// content through BankChecker. The checker compares the raw bytes with the decoded CompiledBank in
// four steps and stops at the first broken rule, which Fail writes to the caller's error string
// with a file offset. The parameter step walks the relocations first, collecting the relocated
// words, and then walks the instrument and drum tables, whose pointers must be in that collection.
// Table addresses count 16-bit words from the start of a page, so they are converted before a read
// or a message.
constexpr std::uint32_t kReservedSampleWords = 16;
constexpr std::uint16_t kDrumMarker = 0xFFFF;
constexpr std::uint16_t kLastSplit = 0x8000;
constexpr std::size_t kSplitWords = 3;
constexpr std::uint8_t kGroupsEnd = 255;
constexpr int kExclusiveGroups = 10;
constexpr std::uint32_t kSampleFieldShift = 14;

class BankChecker {
public:
    BankChecker(const std::uint8_t* data, std::size_t size, const std::string& file, const CompiledBank& bank,
                std::string& error)
        : data_(data), size_(size), file_(file), bank_(bank), error_(error) {}

    bool Check() {
        return CheckPrio() && CheckAssignmentOrder() && CheckParameters() && CheckSamplePages();
    }

private:
    bool Fail(std::size_t offset, const std::string& rule) {
        error_ = Format("%s: offset %lu: %s", file_.c_str(), static_cast<unsigned long>(offset), rule.c_str());
        return false;
    }

    std::uint32_t ParaWords() const { return bank_.paraSize / 2; }
    // Words of parameter page `page`: whole pages but the last.
    std::uint32_t PageWords(std::uint32_t page) const {
        // With P words to a page and 2P + 10 words in PARA, pages 0 and 1 give P and page 2 gives
        // 10. A page past the end gives 0, so a test of the form address >= PageWords(page) then
        // rejects every address.
        const std::uint32_t start = page * kParameterPageWords;
        return start >= ParaWords() ? 0 : std::min(kParameterPageWords, ParaWords() - start);
    }
    std::uint16_t ParaWord(std::uint32_t word) const {
        std::uint16_t value = 0;
        // A word outside the file leaves value at 0, because ReadU16 stores only when both bytes
        // fit. The 2ull keeps the byte offset from wrapping in 32 bits.
        ReadU16(data_, size_, bank_.paraOffset + 2ull * word, value);
        return value;
    }
    std::size_t ParaOffset(std::uint32_t word) const { return bank_.paraOffset + 2ull * word; }

    bool CheckPrio() {
        std::size_t at = 0;
        // No size is passed here, so the PRIO data must already be known to be present;
        // ReadCompiledBank has accepted the bank by then. On failure, at is an index into that
        // data, and adding the header size turns it into a file offset.
        if (PrioKeepsFormat(data_ + kChunkHeaderSize, at))
            return true;
        return Fail(kChunkHeaderSize + at, at < kBankNameSize ? "the bank name is not printable ASCII padded with blanks"
                                                               : "byte 9 of PRIO is not 0");
    }

    bool CheckAssignmentOrder() {
        // IMAP follows the 18 PRIO bytes and its 8-byte header.
        const std::size_t imap = 18 + 8;
        for (std::size_t i = 1; i < bank_.instruments.size(); ++i) {
            const Assignment& a = bank_.instruments[i - 1];
            const Assignment& b = bank_.instruments[i];
            // Program decides first, then variation: (5, 0) followed by (4, 127) fails. Equal
            // neighbours pass, since only a strict descent is refused.
            if (std::tie(a.program, a.variation) > std::tie(b.program, b.variation))
                return Fail(imap + kAssignmentSize * i,
                            Format("program %u variation %u comes after program %u variation %u: instrument entries "
                                   "are not sorted",
                                   b.program, b.variation, a.program, a.variation));
        }
        for (std::size_t i = 0; i < bank_.instruments.size(); ++i)
            if (bank_.instruments[i].variation > kMaxProgram)
                return Fail(imap + kAssignmentSize * i + 2, "a variation above 127");
        // The drum entries start two bytes after the last instrument entry, so this offset moves
        // with the number of instruments.
        const std::size_t drums = imap + kAssignmentSize * bank_.instruments.size() + 2;
        for (std::size_t i = 0; i < bank_.drums.size(); ++i)
            if (bank_.drums[i].variation != 0)
                return Fail(drums + kAssignmentSize * i + 2, "a drum-set entry with a variation");
        return true;
    }

    bool CheckParameters() {
        if (!bank_.hasParameters)
            return true;
        // ParaWords halves the size, so an odd last byte would go unnoticed in every later test.
        // The offset reported is that of the chunk header, 8 bytes before the data.
        if (bank_.paraSize % 2 != 0)
            return Fail(bank_.paraOffset - 8, "PARA is not a whole number of words");
        if (bank_.ParameterPages() > 256)
            return Fail(bank_.paraOffset - 8, "PARA holds more than 256 pages");
        std::set<std::uint32_t> relocated;
        for (const Relocation& r : bank_.relocations) {
            const std::uint32_t word = r.offset / 2;
            // The relocation offset counts bytes while the set holds word numbers, so offsets 6
            // and 7 both mean word 3 and count as a duplicate.
            if (!relocated.insert(word).second)
                return Fail(ParaOffset(word), "a word relocated twice");
            if (r.kind == kRelocParameter) {
                const std::uint32_t page = word / kParameterPageWords;
                // The stored pointer is relative to the page that holds it, so its limit is the
                // word count of that page and not of the whole PARA.
                if (ParaWord(word) >= PageWords(page))
                    return Fail(ParaOffset(word), Format("a pointer (0x%04X) past the data of its page %lu",
                                                         ParaWord(word), static_cast<unsigned long>(page)));
            } else if (r.kind == kRelocSample) {
                // The field takes two words. With a paraSize of 100, offset 96 is the last that
                // fits; 98 would leave the upper word outside.
                if (r.offset + 4 > bank_.paraSize)
                    return Fail(ParaOffset(word), "a sample address field cut by the end of PARA");
                // The low word comes first. Words 0x4000 and 0x0001 make 0x00014000, and shifting
                // that right by 14 gives 5, the word within the sample page. The low 7 bits of
                // r.page choose the page.
                const std::uint32_t value = static_cast<std::uint32_t>(ParaWord(word + 1)) << 16 | ParaWord(word);
                const std::uint64_t address = static_cast<std::uint64_t>(r.page & 0x7F) * kSamplePageWords +
                                              (value >> kSampleFieldShift);
                if (address >= bank_.sampSize / 2)
                    return Fail(ParaOffset(word), "a sample address past SAMP");
            }
        }
        // The tables come after the whole relocation loop because Pointer looks words up in the
        // finished set; a partly filled one would refuse good pointers.
        for (const Assignment& a : bank_.instruments)
            if (!CheckInstrument(a, relocated))
                return false;
        for (const Assignment& a : bank_.drums)
            if (!CheckDrumSet(a, relocated))
                return false;
        return true;
    }

    bool Pointer(std::uint32_t word, const std::set<std::uint32_t>& relocated, const char* what) {
        // Only membership is tested here. The values of words with a kRelocParameter relocation
        // were already held against their page while the set was being built.
        if (relocated.count(word) == 0)
            return Fail(ParaOffset(word), Format("%s without its relocation", what));
        return true;
    }

    // An instrument block starts with its split table; every split pointer is relocated
    // and the table ends with the bit-15 mark inside the page.
    bool CheckInstrument(const Assignment& a, const std::set<std::uint32_t>& relocated) {
        const std::uint32_t base = a.page * kParameterPageWords;
        if (a.address >= PageWords(a.page))
            return Fail(ParaOffset(base), Format("program %u points past the data of its page", a.program));
        for (std::uint32_t at = a.address;; at += kSplitWords) {
            // This test comes before any read of the entry and also ends the loop when no end mark
            // turns up. In a page of 100 words, an entry at 97 still fits and one at 100 does not.
            if (at + kSplitWords > PageWords(a.page))
                return Fail(ParaOffset(base + a.address),
                            Format("the split table of program %u runs past its page", a.program));
            // The pointer is the third word of an entry. Testing it before the end mark in the
            // second word means that the last split is covered too.
            if (!Pointer(base + at + 2, relocated, "a split pointer"))
                return false;
            if ((ParaWord(base + at + 1) & kLastSplit) != 0)
                return true;
        }
    }

    // Marker, key range, one relocated pointer per key, then the exclusive groups closed
    // by byte 255, all inside the page.
    bool CheckDrumSet(const Assignment& a, const std::set<std::uint32_t>& relocated) {
        const std::uint32_t base = a.page * kParameterPageWords;
        const std::uint32_t words = PageWords(a.page);
        const std::uint32_t at = base + a.address;
        // The marker and the key range need two words, and the size test stands first so that the
        // marker is read only inside the page.
        if (a.address + 2u > words || ParaWord(at) != kDrumMarker)
            return Fail(ParaOffset(at), Format("drum set %u does not start with the FFFF marker", a.program));
        // The low byte is the lowest key and the high byte the highest: 0x5124 gives keys 36 to
        // 81, so 46 pointers follow. The next test must refuse low > high, or the unsigned key
        // count would wrap.
        const unsigned low = ParaWord(at + 1) & 0xFF, high = ParaWord(at + 1) >> 8;
        if (low > high || high > kMaxProgram)
            return Fail(ParaOffset(at + 1), Format("drum set %u has keys %u to %u", a.program, low, high));
        const std::uint32_t keys = high - low + 1;
        if (a.address + 2u + keys > words)
            return Fail(ParaOffset(at), Format("the keys of drum set %u run past its page", a.program));
        for (std::uint32_t k = 0; k < keys; ++k)
            if (!Pointer(at + 2 + k, relocated, "a drum key pointer"))
                return false;
        std::uint32_t byte = 0;
        const std::uint32_t groupsAt = at + 2 + keys;
        // Group bytes are packed two to a word, low byte first: bytes 0 and 1 come from the word
        // at groupsAt, byte 2 from the one after it.
        const auto Byte = [&](std::uint32_t i) {
            const std::uint16_t w = ParaWord(groupsAt + i / 2);
            return static_cast<std::uint8_t>(i % 2 == 0 ? w : w >> 8);
        };
        for (int group = 0;; ++group) {
            // Compares page-relative words before each byte is read. If the groups start at word
            // 98 of a 100-word page, bytes 0 to 3 fit and byte 4 is refused.
            if (groupsAt - base + byte / 2 >= words)
                return Fail(ParaOffset(groupsAt), Format("the exclusive groups of drum set %u run past its page",
                                                         a.program));
            const std::uint8_t count = Byte(byte++);
            if (count == kGroupsEnd)
                return true;
            // Up to ten groups may come before the 255; in the eleventh round only the 255 is
            // accepted. The bytes 2, 42, 46, 255 are one group of two keys. byte has already moved
            // on, hence byte - 1 in the offset.
            if (group == kExclusiveGroups || count == 0)
                return Fail(ParaOffset(groupsAt + (byte - 1) / 2),
                            Format("the exclusive groups of drum set %u are not closed by 255", a.program));
            // A count of 255 has returned above, so count is at most 254 and the 8-bit m can reach
            // it without wrapping.
            for (std::uint8_t m = 0; m < count; ++m) {
                if (groupsAt - base + byte / 2 >= words)
                    return Fail(ParaOffset(groupsAt), Format("the exclusive groups of drum set %u run past its page",
                                                             a.program));
                const std::uint8_t key = Byte(byte++);
                if (key < low || key > high)
                    return Fail(ParaOffset(groupsAt + (byte - 1) / 2),
                                Format("drum set %u groups key %u outside its keys", a.program, key));
            }
        }
    }

    // Every sample page starts with 16 zero words. Banks with waves longer than a page
    // store those from word 0 of page 0 across the first pages; where they end is not in
    // the bank, so such banks are not checked here.
    bool CheckSamplePages() {
        if (!bank_.hasSamples || bank_.hasSize)
            return true;
        const std::uint32_t words = bank_.sampSize / 2;
        for (std::uint32_t page = 0; page * kSamplePageWords < words; ++page)
            for (std::uint32_t w = 0; w < kReservedSampleWords && page * kSamplePageWords + w < words; ++w) {
                const std::size_t at = bank_.sampOffset + 2ull * (page * kSamplePageWords + w);
                std::uint16_t value = 0;
                ReadU16(data_, size_, at, value);
                if (value != 0)
                    return Fail(at, Format("sample page %lu does not start with its 16 zero words",
                                           static_cast<unsigned long>(page)));
            }
        return true;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    // The file name, bank and error string are held by reference, so a checker must not outlive
    // the arguments it was built from.
    const std::string& file_;
    const CompiledBank& bank_;
    std::string& error_;
};

} // namespace

bool CheckCompiledBank(const std::uint8_t* data, std::size_t size, const std::string& file, CompiledBank& bank,
                       std::string& error) {
    // The && matters: the checker uses the chunk offsets and sizes in bank, which count only once
    // ReadCompiledBank has succeeded. Either stage leaves its message in error.
    return ReadCompiledBank(data, size, file, bank, error) && BankChecker(data, size, file, bank, error).Check();
}

} // namespace toolkit
