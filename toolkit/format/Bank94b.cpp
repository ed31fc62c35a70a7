/*
 * Assembles a compiled bank from its parts and parses one back with checks. MakeBinary copies the
 * PRIO chunk of the source, then WriteParameters and WriteSamples append their chunks; both test
 * sizes before writing, because the headers hold the lengths and go out ahead of the data. On the
 * way back a BankReader walks the buffer chunk by chunk and stops at the first failure, leaving
 * relocations until the limits of PARA and SAMP are known. Relocations hold offsets inside PARA in
 * memory but absolute ones in the file, so the writer adds the start of PARA and the reader
 * subtracts it.
 */
#include "format/Bank94b.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

#include "format/Bank94k.h"
#include "format/Chunk.h"

using namespace common;

namespace toolkit {

namespace {

// Chunk lengths and relocated offsets are 32-bit fields in the file. The limit is held in 64 bits,
// so that sums are compared with it before they are narrowed.
constexpr std::uint64_t kMaxLength = std::numeric_limits<std::uint32_t>::max();
// Programs end at 127, so a pair of these bytes can't be mistaken for the start of an entry.
constexpr std::uint8_t kListEnd = 0xFF;

// Byte offset in PARA just past the first word of an assignment's block.
std::uint64_t BlockEnd(const Assignment& a) {
    // Page 1 with address 16 gives (65536 + 16) * 2 + 2 = 131106, the least number of bytes PARA
    // must have for that entry. Only the block's first word is covered, as an assignment doesn't
    // tell how long its block is.
    return (static_cast<std::uint64_t>(a.page) * kParameterPageWords + a.address) * 2 + 2;
}

// Has to write exactly kAssignmentSize bytes, from which the IMAP length and the start of PARA are
// computed. ReadAssignments insists on the zero after the program.
void PutAssignment(Bytes& out, const Assignment& a) {
    PutU8(out, a.program);
    PutU8(out, 0);
    PutU8(out, a.variation);
    PutU8(out, a.page);
    PutU16(out, a.address);
}

// Programs 0-127 whose blocks lie in the `paraLength` bytes of PARA.
bool ValidAssignments(const std::vector<Assignment>& list, std::uint64_t paraLength) {
    // An empty list passes.
    return std::all_of(list.begin(), list.end(), [paraLength](const Assignment& a) {
        return a.program <= kMaxProgram && BlockEnd(a) <= paraLength;
    });
}

// Everything that can be refused is checked before the first write, so parts that break the format
// add nothing to the output; after that only the copying can fail.
bool WriteParameters(ByteSink& out, const CompiledBankParts& parts) {
    const std::uint64_t n = parts.instruments.size();
    const std::uint64_t m = parts.drums.size();
    const std::uint64_t r = parts.relocations.size();
    // The 4 extra bytes are the two FF FF pairs. Two instruments and one drum set give 6 * 3 + 4 =
    // 22.
    const std::uint64_t imapLength = kAssignmentSize * (n + m) + 4;
    const std::uint64_t rlocLength = kRelocationSize * r;
    const std::uint64_t p = parts.parameterSize;
    // Padding only ever lengthens: 1000 bytes with a limit of 4096 make a PARA of 4096, while a
    // limit of 0 or one below the data size changes nothing.
    const std::uint64_t paraLength = parts.blockSizeLimit != 0 ? std::max<std::uint64_t>(p, parts.blockSizeLimit) : p;
    // File offset of the first PARA byte. With 2 instruments, 1 drum set and 3 relocations it is
    // 46 + 6 * 6 = 82, the same as PRIO 18, IMAP 8 + 22, RLOC 8 + 18 and the PARA header 8. Any
    // change to the chunks before PARA has to be made here too. The one factor serves for
    // relocations as well, because their entries also have 6 bytes.
    const std::uint64_t base = kCompiledFixedBytes + kAssignmentSize * (n + m + r);
    if (imapLength > kMaxLength || rlocLength > kMaxLength || paraLength > kMaxLength || base + p > kMaxLength ||
        (p != 0 && parts.parameterFile == nullptr) || !ValidAssignments(parts.instruments, paraLength) ||
        !ValidAssignments(parts.drums, paraLength))
        return false;
    // Measured against the real data and not the padded length, since a relocated word has to be
    // one that was compiled. The sum is made in 64 bits, as offset FFFFFFFE plus 2 would wrap to 0
    // in 32.
    for (const Relocation& relocation : parts.relocations)
        if (relocation.offset % 2 != 0 || relocation.offset + 2ull > p)
            return false;

    // Sorts a copy, as the parts are const. The stable sort keeps entries with the same program
    // and variation in the order they were given.
    std::vector<Assignment> sorted = parts.instruments;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Assignment& a, const Assignment& b) {
        return a.program != b.program ? a.program < b.program : a.variation < b.variation;
    });
    Bytes head;
    PutChunkHeader(head, "IMAP", static_cast<std::uint32_t>(imapLength));
    for (const Assignment& a : sorted)
        PutAssignment(head, a);
    // The pair is written after an empty list too, since the reader looks for two closed lists.
    PutU8(head, kListEnd);
    PutU8(head, kListEnd);
    for (const Assignment& a : parts.drums)
        PutAssignment(head, a);
    PutU8(head, kListEnd);
    PutU8(head, kListEnd);
    PutChunkHeader(head, "RLOC", static_cast<std::uint32_t>(rlocLength));
    for (const Relocation& relocation : parts.relocations) {
        // With PARA at 82, offset 10 is written as 92. The cast loses nothing, because base + p
        // was checked against 32 bits and the offset lies below p.
        PutU32(head, static_cast<std::uint32_t>(relocation.offset + base));
        PutU8(head, relocation.kind);
        PutU8(head, relocation.page);
    }
    PutChunkHeader(head, "PARA", static_cast<std::uint32_t>(paraLength));
    if (!out.Write(head.data(), head.size()))
        return false;
    // Skipped for empty data, where the file pointer may be null.
    if (p != 0 && CopyBytes(*parts.parameterFile, 0, p, out, kMergeBlock) != CopyStatus::Ok)
        return false;
    // paraLength is never below p, so the difference can't wrap; without padding it is 0.
    return WriteZeros(out, paraLength - p, kMergeBlock) == CopyStatus::Ok;
}

bool WriteSamples(ByteSink& out, const CompiledBankParts& parts) {
    const std::uint64_t s = parts.sampleSize;
    if (s > kMaxLength || (s != 0 && parts.sampleFile == nullptr))
        return false;
    Bytes head;
    // A flag of 0 leaves the whole SIZE chunk out, which is how the file says that there are no
    // large waves.
    if (parts.largeWaveFlag != 0) {
        PutChunkHeader(head, "SIZE", 4);
        PutU32(head, parts.largeWaveFlag);
    }
    PutChunkHeader(head, "SAMP", static_cast<std::uint32_t>(s));
    if (!out.Write(head.data(), head.size()))
        return false;
    // An empty sample image still gets its SAMP header, with length 0.
    return s == 0 || CopyBytes(*parts.sampleFile, 0, s, out, kMergeBlock) == CopyStatus::Ok;
}

// Probes the copy buffer first, so that a lack of memory is told apart from a short write.
bool CanAllocateMergeBuffer() {
    // The nothrow form gives null where plain new would throw, and the temporary pointer frees the
    // block at once.
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[kMergeBlock]) != nullptr;
}

} // namespace

// Checks bytes 0-7 and 9; byte 8, the flag, may have any value. `at` means something only on a
// false result, as success leaves it at 9.
bool PrioKeepsFormat(const std::uint8_t* prio, std::size_t& at) {
    for (at = 0; at < kBankNameSize; ++at)
        if (prio[at] < 0x20 || prio[at] > 0x7E)
            return false;
    at = kPrioDataSize - 1;
    return prio[at] == 0;
}

bool MakeBinary(ByteSource& source94k, ByteSink& out, const CompiledBankParts& parts, const MessageSink& sink) {
    if (!CanAllocateMergeBuffer()) {
        Report(sink, "Can't allocate buffer to merge files");
        return false;
    }
    std::uint8_t prio[kPrioChunkSize];
    std::size_t broken = 0;
    // The tests run from left to right, so a PRIO that is short or breaks the format is never
    // written. The pointer skips the chunk header to reach the 10 data bytes.
    if (!source94k.ReadExact(0, prio, sizeof prio) || !PrioKeepsFormat(prio + kChunkHeaderSize, broken) ||
        !out.Write(prio, sizeof prio)) {
        Report(sink, "Error in copying Priority chunk from Sound Bank");
        return false;
    }
    // The two switches are independent: without parameters, the sample chunks follow PRIO
    // directly, which BankReader::Read accepts.
    if (parts.parameters && !WriteParameters(out, parts)) {
        Report(sink, "Error in copying parameters in 94b");
        return false;
    }
    if (parts.samples && !WriteSamples(out, parts)) {
        Report(sink, "Error in copying samples file (pcmbin) in 94b");
        return false;
    }
    return true;
}

namespace {

// Borrows the buffer, the file name and the error string, which have to outlive it. The error
// string is written only when something fails.
class BankReader {
public:
    BankReader(const std::uint8_t* data, std::size_t size, const std::string& file, std::string& error)
        : data_(data), size_(size), file_(file), error_(error) {}

    bool Read(CompiledBank& bank);

private:
    // Returns false in every case, so that callers can report and leave in one statement.
    bool Fail(const char* chunk, std::size_t offset, const std::string& what) {
        error_ = Format("%s: %s chunk at offset %lu: %s", file_.c_str(), chunk, static_cast<unsigned long>(offset),
                        what.c_str());
        return false;
    }
    // The chunk at the current offset when it is called `id`; false when another chunk
    // (or the end) is there, and a failure when its length runs past the file.
    bool Next(const char* id, std::size_t& dataOffset, std::uint32_t& length, bool& failed);
    // In these three methods `at` is the offset of the chunk's header, which the messages show;
    // the data begins kChunkHeaderSize later.
    bool ReadImap(std::size_t at, std::uint32_t length, CompiledBank& bank);
    bool ReadAssignments(ByteReader& reader, std::size_t at, std::vector<Assignment>& list);
    bool CheckRelocations(std::size_t at, std::uint32_t length, CompiledBank& bank);

    const std::uint8_t* data_;
    std::size_t size_;
    const std::string& file_;
    std::string& error_;
    // Start of the next unread chunk. Only Next moves it, and only after accepting a chunk.
    std::size_t offset_ = 0;
};

bool BankReader::Next(const char* id, std::size_t& dataOffset, std::uint32_t& length, bool& failed) {
    failed = false;
    // A chunk of another name leaves offset_ where it was, so the caller can ask for a different
    // one at the same place; optional chunks rest on this.
    if (!Fits(size_, offset_, kChunkHeaderSize) || !IdEquals(data_ + offset_, id))
        return false;
    // The result needs no check, as the whole header has just been found to fit.
    ReadU32(data_, size_, offset_ + kChunkIdSize, length);
    dataOffset = offset_ + kChunkHeaderSize;
    if (!Fits(size_, dataOffset, length)) {
        // Fail returns false, so the negation sets `failed` and stores the message together.
        failed = !Fail(id, offset_, Format("length %lu runs past the end of the file", static_cast<unsigned long>(length)));
        return false;
    }
    offset_ = dataOffset + length;
    return true;
}

bool BankReader::ReadAssignments(ByteReader& reader, std::size_t at, std::vector<Assignment>& list) {
    for (;;) {
        std::uint8_t program = 0;
        std::uint8_t zero = 0;
        // Two bytes are read before anything is decided, because the end mark and an entry differ
        // there. FF followed by another value is no end mark and is refused below, as 255 is above
        // 127.
        if (!reader.U8(program) || !reader.U8(zero))
            return Fail("IMAP", at, "program list not closed by FF FF");
        if (program == kListEnd && zero == kListEnd)
            return true;
        Assignment a;
        a.program = program;
        // Entries are numbered from 0 in each list, so the count starts again with the drum sets.
        if (program > kMaxProgram || zero != 0)
            return Fail("IMAP", at, Format("entry %lu is not a program assignment", static_cast<unsigned long>(list.size())));
        if (!reader.U8(a.variation) || !reader.U8(a.page) || !reader.U16(a.address))
            return Fail("IMAP", at, "entry cut");
        list.push_back(a);
    }
}

bool BankReader::ReadImap(std::size_t at, std::uint32_t length, CompiledBank& bank) {
    ByteReader reader(data_ + at + kChunkHeaderSize, length);
    // Both calls share one reader, so the drum sets start right after the FF FF that closes the
    // instruments.
    if (!ReadAssignments(reader, at, bank.instruments) || !ReadAssignments(reader, at, bank.drums))
        return false;
    if (reader.Remaining() != 0)
        return Fail("IMAP", at, "bytes after the drum-set list");
    return true;
}

bool BankReader::CheckRelocations(std::size_t at, std::uint32_t length, CompiledBank& bank) {
    if (length % kRelocationSize != 0)
        return Fail("RLOC", at, "length is not a whole number of 6-byte entries");
    ByteReader reader(data_ + at + kChunkHeaderSize, length);
    while (reader.Remaining() != 0) {
        // The reads below go unchecked: the length is a multiple of 6 and each pass takes 6 bytes,
        // so a pass that starts can finish.
        std::uint32_t absolute = 0;
        Relocation relocation;
        reader.U32(absolute);
        reader.U8(relocation.kind);
        reader.U8(relocation.page);
        const std::string entry = Format("entry %lu", static_cast<unsigned long>(bank.relocations.size()));
        // The first test has to come first, as the subtraction would wrap for an offset before
        // PARA. With PARA at 82, 92 is accepted as offset 10, while 93 is refused because it
        // splits a word.
        if (absolute < bank.paraOffset || absolute - bank.paraOffset + 2ull > bank.paraSize ||
            (absolute - bank.paraOffset) % 2 != 0)
            return Fail("RLOC", at, entry + " does not address a word of PARA");
        relocation.offset = static_cast<std::uint32_t>(absolute - bank.paraOffset);
        const std::uint32_t word = relocation.offset / 2;
        switch (relocation.kind) {
        case kRelocParameter:
            // The page field has 8 bits, so the computed page is cut to the same width before
            // comparing. Offset 131074 is word 65537, which lies on page 1.
            if (static_cast<std::uint8_t>(word / kParameterPageWords) != relocation.page)
                return Fail("RLOC", at, entry + " names another page than its word's");
            break;
        case kRelocSample:
        case kRelocSampleAlgo20:
            if (!bank.hasSamples)
                return Fail("RLOC", at, entry + " relocates a sample address but the bank has no SAMP");
            // The top bit of the page byte is masked off before comparing. SamplePages rounds up,
            // so 300000 words count as 2 pages and allow 0 and 1. Kind 4 doesn't get this test.
            if (relocation.kind == kRelocSample && (relocation.page & 0x7Fu) >= bank.SamplePages())
                return Fail("RLOC", at, entry + " names a sample page beyond SAMP");
            break;
        default:
            return Fail("RLOC", at, entry + Format(" has unknown kind %u", relocation.kind));
        }
        bank.relocations.push_back(relocation);
    }
    return true;
}

// Clears whatever the caller's bank held. After a failure the bank may be partly filled, so its
// contents count only when the result is true.
bool BankReader::Read(CompiledBank& bank) {
    bank = CompiledBank();
    std::size_t dataOffset = 0;
    std::uint32_t length = 0;
    bool failed = false;
    if (!Next("PRIO", dataOffset, length, failed) || length != kPrioDataSize) {
        // When the chunk runs past the end, Next has already stored a closer message, which this
        // one mustn't replace.
        if (!failed)
            error_ = Format("%s: not a compiled bank: no 10-byte PRIO chunk at offset 0", file_.c_str());
        return false;
    }
    bank.name.assign(reinterpret_cast<const char*>(data_ + dataOffset), kBankNameSize);
    bank.flag = data_[dataOffset + kBankNameSize];

    // Taken before Next moves offset_, so that later messages can still point at the IMAP header.
    std::size_t imapAt = offset_;
    std::uint32_t imapLength = 0;
    std::size_t rlocAt = 0;
    std::uint32_t rlocLength = 0;
    // IMAP opens a group of three: once it is there, RLOC and PARA have to follow in that order,
    // while a bank without it goes on to the sample chunks.
    if (Next("IMAP", dataOffset, imapLength, failed)) {
        if (!ReadImap(imapAt, imapLength, bank))
            return false;
        rlocAt = offset_;
        if (!Next("RLOC", dataOffset, rlocLength, failed))
            return failed ? false : Fail("RLOC", rlocAt, "missing after IMAP");
        const std::size_t paraAt = offset_;
        if (!Next("PARA", bank.paraOffset, bank.paraSize, failed))
            return failed ? false : Fail("PARA", paraAt, "missing after RLOC");
        bank.hasParameters = true;
        // The assignments can be tested only here, as IMAP comes before the size of PARA is known.
        for (const std::vector<Assignment>* list : {&bank.instruments, &bank.drums})
            for (const Assignment& a : *list)
                if (BlockEnd(a) > bank.paraSize)
                    return Fail("IMAP", imapAt, Format("program %u points outside PARA", a.program));
    } else if (failed) {
        return false;
    }

    const std::size_t sizeAt = offset_;
    std::uint32_t sizeLength = 0;
    if (Next("SIZE", dataOffset, sizeLength, failed)) {
        bank.hasSize = true;
        // The length is tested first, so the flag is read only from a chunk of exactly 4 bytes.
        if (sizeLength != 4 || !ReadU32(data_, size_, dataOffset, bank.largeWaveFlag) ||
            (bank.largeWaveFlag != 1 && bank.largeWaveFlag != 2))
            return Fail("SIZE", sizeAt, "does not hold the large-wave flag 1 or 2");
    } else if (failed) {
        return false;
    }
    const std::size_t sampAt = offset_;
    if (Next("SAMP", bank.sampOffset, bank.sampSize, failed)) {
        bank.hasSamples = true;
        if (bank.sampSize % 2 != 0)
            return Fail("SAMP", sampAt, "length is not a whole number of words");
    } else if (failed) {
        return false;
    } else if (bank.hasSize) {
        return Fail("SAMP", sampAt, "missing after SIZE");
    }
    // A chunk that is unknown or out of order matches none of the names asked for and stays unread
    // at offset_, so it ends up here.
    if (offset_ != size_) {
        error_ = Format("%s: unexpected data at offset %lu", file_.c_str(), static_cast<unsigned long>(offset_));
        return false;
    }
    // Relocations are checked last: they refer to PARA and SAMP.
    return !bank.hasParameters || CheckRelocations(rlocAt, rlocLength, bank);
}

} // namespace

bool ReadCompiledBank(const std::uint8_t* data, std::size_t size, const std::string& file, CompiledBank& bank,
                      std::string& error) {
    return BankReader(data, size, file, error).Read(bank);
}

} // namespace toolkit
