// The compiled sound bank ".94b": "PRIO" (copied from the source ".94k"), then with
// parameter compilation "IMAP" (MIDI program map), "RLOC" (relocations) and "PARA"
// (parameter pages), then with sample compilation an optional "SIZE" and "SAMP" (sample
// pages). Same flat chunk container as the ".94k".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/ByteStream.h"
#include "format/Message.h"

namespace toolkit {

constexpr std::size_t kAssignmentSize = 6;
constexpr std::size_t kRelocationSize = 6;
// The assembly copies in blocks of this size, as large as the output's write buffer.
constexpr std::size_t kMergeBlock = 0x20000;
// Bytes before the "PARA" data that do not depend on the counts: PRIO chunk 18, the
// IMAP, RLOC and PARA headers 24, the two FF FF pairs of IMAP.
constexpr std::uint32_t kCompiledFixedBytes = 46;
constexpr std::uint32_t kParameterPageWords = 0x10000;
constexpr std::uint32_t kSamplePageWords = 0x40000;
constexpr std::uint8_t kMaxProgram = 127;

// One "IMAP" entry: a MIDI program (and variation) mapped to a parameter block.
struct Assignment {
    std::uint8_t program = 0;
    std::uint8_t variation = 0;  // 0 for drum sets
    std::uint8_t page = 0;       // parameter page (low 8 bits)
    std::uint16_t address = 0;   // word address of the block in the page
};

enum RelocationKind : std::uint8_t {
    kRelocParameter = 0,    // pointer to a parameter word of the same page
    kRelocSample = 3,       // sample address field of a voice
    kRelocSampleAlgo20 = 4, // sample address field of an algorithm-20 voice
};

// One "RLOC" entry. `offset` is the byte offset of the word inside the "PARA" data; the
// file holds it as an absolute file offset.
struct Relocation {
    std::uint32_t offset = 0;
    std::uint8_t kind = kRelocParameter;
    std::uint8_t page = 0;  // kind 0: page of the word; kind 3: low byte of the wave's bank code
};

// What the compiler hands over to assemble a ".94b".
struct CompiledBankParts {
    bool parameters = true;  // write IMAP, RLOC, PARA
    bool samples = true;     // write SIZE (when largeWaveFlag is not 0) and SAMP
    std::vector<Assignment> instruments;  // any order: written sorted by (program, variation)
    std::vector<Assignment> drums;        // written in this order
    std::vector<Relocation> relocations;
    ByteSource* parameterFile = nullptr;  // P bytes of compiled parameter data
    std::uint64_t parameterSize = 0;
    ByteSource* sampleFile = nullptr;     // S bytes of sample memory image
    std::uint64_t sampleSize = 0;
    std::uint32_t blockSizeLimit = 0;     // B: PARA is padded to B bytes when B > P
    std::uint32_t largeWaveFlag = 0;
};

// Whether the 10 bytes of a "PRIO" chunk keep the format: the bank name printable ASCII,
// byte 9 zero. False with `at`, the first byte (0-9) that breaks it.
bool PrioKeepsFormat(const std::uint8_t* prio, std::size_t& at);

// Writes the ".94b" to `out`: the first 18 bytes of `source94k`, then the chunks the
// switches ask for. Failures, shown through `sink`: "Can't allocate buffer to merge
// files", "Error in copying Priority chunk from Sound Bank" (a short read, or a "PRIO"
// that breaks the format, which would give a ".94b" that breaks it), "Error in copying parameters
// in 94b" (any short write or read of IMAP, RLOC or PARA, or parts that break the
// format: sizes beyond 32 bits, programs above 127, blocks or relocated words outside
// PARA), "Error in copying samples file (pcmbin) in 94b" (SIZE or SAMP). Returns false
// on failure, leaving what was written.
bool MakeBinary(ByteSource& source94k, ByteSink& out, const CompiledBankParts& parts, const MessageSink& sink);

// A ".94b" as read back: the parts, with the big data left in the caller's buffer.
struct CompiledBank {
    std::string name;  // 8 characters
    std::uint8_t flag = 0;
    bool hasParameters = false;
    std::vector<Assignment> instruments;
    std::vector<Assignment> drums;
    std::vector<Relocation> relocations;  // offsets inside the PARA data
    std::size_t paraOffset = 0;  // file offset of the PARA data
    std::uint32_t paraSize = 0;
    bool hasSize = false;
    std::uint32_t largeWaveFlag = 0;
    bool hasSamples = false;
    std::size_t sampOffset = 0;  // file offset of the SAMP data
    std::uint32_t sampSize = 0;
    std::uint32_t ParameterPages() const { return (paraSize / 2 + kParameterPageWords - 1) / kParameterPageWords; }
    std::uint32_t SamplePages() const { return (sampSize / 2 + kSamplePageWords - 1) / kSamplePageWords; }
};

// Validates a whole ".94b" and returns its parts. Checked: chunk order and lengths,
// PRIO of 10 bytes, IMAP as entries of programs 0-127 closed by FF FF twice, RLOC of
// whole entries whose words lie in PARA with kinds 0, 3 or 4 (3 and 4 only with SAMP,
// kind 0 naming the word's own page, kind 3 a page of SAMP), assignments pointing
// into PARA, SIZE of 4 bytes holding 1 or 2 and only before SAMP, SAMP of whole words,
// nothing after. False, with `error` naming `file`, the chunk and offset, otherwise.
bool ReadCompiledBank(const std::uint8_t* data, std::size_t size, const std::string& file, CompiledBank& bank,
                      std::string& error);

// ReadCompiledBank, then every rule about what the chunks hold: the bank name printable
// and PRIO's byte 9 zero; instrument entries sorted by (program, variation), variations
// up to 127, drum-set entries without one; PARA of whole words in at most 256 pages; no
// word relocated twice; every kind-0 pointer inside the data of its page; every kind-3
// field inside SAMP; every instrument's split table inside its page with relocated
// pointers and its end mark; every drum set's marker, key range, relocated key pointers
// and exclusive groups closed by 255; every sample page starting with 16 zero words
// (banks with a "SIZE" chunk excepted: where their long waves end is not recorded). False,
// with `error` naming `file`, the offset and the rule broken first.
bool CheckCompiledBank(const std::uint8_t* data, std::size_t size, const std::string& file, CompiledBank& bank,
                       std::string& error);

} // namespace toolkit
