/*
 * Feeds raw bytes to the format readers and tests what they report. Each target returns false when
 * its reader turns the input down, which is a normal result; once the input is accepted, Check
 * tests offsets, counts and names against the input. MapFile and CompiledBank go further and write
 * the result out again to compare it. The Targets table ties the functions to the names that Seeds
 * uses.
 */
#include "Targets.h"

#include <algorithm>
#include <string_view>

#include "format/Bank94b.h"
#include "format/Bank94k.h"
#include "format/Chunk.h"
#include "format/Instrument94i.h"
#include "format/InstrumentList.h"
#include "format/MapIni.h"
#include "format/Wave.h"

using namespace common;

namespace toolkit::fuzz {

using fuzz_support::Check;

namespace {

// Messages are the readers' normal answer to bad input; the fuzzer only needs them made.
const MessageSink kQuiet = [](const std::string&) {};

void CheckWave(ByteSource& source, const WaveData& wave, std::uint32_t first, std::uint32_t last) {
    // The offset of sample number sampleCount is one past the last sample, so it may equal the
    // file size.
    Check(wave.SampleOffset(wave.sampleCount) <= source.Size());
    StoredRange range;
    // A refused range is a normal answer for random values, so only Ok is checked.
    if (ComputeStoredRange(wave, first, last, range) == RangeStatus::Ok) {
        Check(static_cast<std::uint64_t>(first) + range.stored <= wave.sampleCount);
        // Summed in 64 bits, because the range 0 to 0xFFFFFFFF holds one sample more than 32 bits
        // can count.
        Check(range.stored + static_cast<std::uint64_t>(range.pad) == last - static_cast<std::uint64_t>(first) + 1);
        Check(range.pad <= kMaxWavEndPadding);
    }
}

} // namespace

bool UserBank(const std::uint8_t* data, std::size_t size) {
    MemorySource source(data, size, "fuzz.94k");
    std::vector<ChunkHeader> chunks;
    std::string error;
    // The container is walked by itself first; a failure here does not decide the result, which
    // rests on ReadUserBank.
    if (ListChunks(source, chunks, error))
        for (const ChunkHeader& chunk : chunks)
            Check(chunk.End() <= size);
    // The namespace is spelled out because the function UserBank hides the type of that name here.
    toolkit::UserBank bank;
    if (!ReadUserBank(source, bank, kQuiet))
        return false;
    Check(bank.name.size() >= kBankNameSize);
    for (const InstrumentIndexEntry& entry : bank.instruments) {
        Bytes chunk;
        // Accepting the bank promises a readable chunk at each instrument offset. What is inside
        // may still be refused by the scan, so that is only a condition.
        Check(ReadChunkAt(source, entry.offset, chunk) == ChunkStatus::Ok);
        InstrumentScan scan;
        if (ScanInstrument(chunk.data(), chunk.size(), entry.name, scan, error) && scan.hasMins)
            Check(scan.minsOffset + scan.minsLength <= chunk.size());
    }
    for (const WaveIndexEntry& entry : bank.waves) {
        WaveData wave;
        // A wave chunk may be refused even in an accepted bank; the index range is tested only
        // against waves that read.
        if (ReadWaveChunk(source, entry.offset, entry.name, wave, kQuiet))
            CheckWave(source, wave, entry.first, entry.last);
    }
    std::size_t position = 0;
    ListStatement statement;
    // The statements are read for the position check alone, so a list without any does not make
    // the bank refused.
    while (NextListStatement(bank.list, position, statement, kQuiet))
        Check(position <= bank.list.size());
    return true;
}

bool List(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t position = 0;
    std::size_t statements = 0;
    ListStatement statement;
    while (NextListStatement(text, position, statement, kQuiet)) {
        Check(position <= size);
        Check(statement.count >= 0 && statement.count <= kMaxListNumbers);
        Check(statement.name.size() <= kMaxListLine);
        // Numbers belong to named lines, so a statement without a name must have a count of 0.
        Check(statement.named || statement.count == 0);
        ++statements;
    }
    // Text with no statement at all, such as an empty input, counts as refused.
    return statements != 0;
}

bool Instrument(const std::uint8_t* data, std::size_t size) {
    std::size_t dataOffset = 0;
    std::uint32_t dataLength = 0;
    // InstrumentFileData is tried separately, and its refusal does not affect the result, which
    // comes from ScanInstrument.
    if (InstrumentFileData(data, size, dataOffset, dataLength))
        Check(dataOffset + dataLength <= size);
    InstrumentScan scan;
    std::string error;
    if (!ScanInstrument(data, size, "fuzz.94i", scan, error))
        return false;
    for (const WaveReference& wave : scan.waves)
        Check(wave.name.size() == kIndexNameSize);
    for (const KeyboardTable& table : scan.tables)
        Check(table.keys.size() == 2 || table.keys.size() == 3);
    // The offset and length are tested only when the scan found the part they describe.
    if (scan.hasMins)
        Check(scan.minsOffset + scan.minsLength <= size);
    return true;
}

bool Wave(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kPrefix = 9;
    if (size < kPrefix)
        return false;
    // Only the lowest bit counts, so any byte selects a kind: 0 and 2 give Wav, 1 and 3 give Smp.
    const WaveKind kind = data[0] & 1 ? WaveKind::Smp : WaveKind::Wav;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    ReadU32(data, size, 1, first);
    ReadU32(data, size, 5, last);
    MemorySource file(data + kPrefix, size - kPrefix, "fuzz.wav");
    WaveData wave;
    const bool accepted = ReadWaveFile(file, kind, "fuzz.wav", wave, kQuiet);
    // The range comes from the input and is unrelated to the file, so CheckWave also meets
    // reversed and far too large ones.
    if (accepted)
        CheckWave(file, wave, first, last);
    // The same bytes read as a bank's wave chunk.
    MemorySource bank(data + kPrefix, size - kPrefix, "fuzz.94k");
    // This second reading reaches the offset shift in ReadWaveChunk. Its outcome is checked but
    // not returned, as the result speaks for the plain file.
    if (ReadWaveChunk(bank, 0, "fuzz", wave, kQuiet))
        CheckWave(bank, wave, first, last);
    return accepted;
}

bool MapFile(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<MapEntry> entries;
    std::string error;
    if (!ParseMapIni(text, entries, error))
        return false;
    // What was read writes and reads back the same.
    std::string again = MapIniHeader();
    for (const MapEntry& entry : entries) {
        Check(entry.lane >= kLaneLow && entry.lane <= kLane16Bit);
        again += FormatMapLine(entry);
    }
    // The total is not among the parsed entries and is not compared, so 0 will do.
    again += FormatMapTotal(0);
    std::vector<MapEntry> reread;
    Check(ParseMapIni(again, reread, error));
    // Must come before the loop, which indexes both vectors by the size of the first.
    Check(reread.size() == entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Check(reread[i].fileName == entries[i].fileName && reread[i].page == entries[i].page);
        Check(reread[i].start == entries[i].start && reread[i].end == entries[i].end);
        Check(reread[i].removed == entries[i].removed && reread[i].lane == entries[i].lane);
        // The search has to find some entry of this name, not necessarily this one.
        Check(FindMapEntry(reread, entries[i].fileName) != nullptr);
    }
    return true;
}

bool CompiledBank(const std::uint8_t* data, std::size_t size) {
    toolkit::CompiledBank bank;
    std::string error;
    if (!ReadCompiledBank(data, size, "fuzz.94b", bank, error)) {
        // A refusal must explain itself.
        Check(!error.empty());
        return false;
    }
    Check(bank.paraOffset + bank.paraSize <= size && bank.sampOffset + bank.sampSize <= size);
    // A relocation covers 2 bytes at an even offset. The sum is made in 64 bits so that an offset
    // near the 32-bit limit cannot wrap past the test.
    for (const Relocation& relocation : bank.relocations)
        Check(relocation.offset + 2ull <= bank.paraSize && relocation.offset % 2 == 0);

    // Written again from its parts, a bank whose program map is in order is the same file.
    const bool sorted = std::is_sorted(bank.instruments.begin(), bank.instruments.end(),
                                       [](const Assignment& a, const Assignment& b) {
                                           // Orders by program, then by variation: program 0
                                           // variation 1 comes before program 40 variation 0.
                                           return a.program != b.program ? a.program < b.program
                                                                         : a.variation < b.variation;
                                       });
    // An unsorted map is still accepted, but the rewritten bytes are not compared for it.
    if (!sorted)
        return true;
    // The whole input serves as the source of the PRIO chunk, while the other two sources cover
    // just their own part of it. All three must outlive the MakeBinary call, as parts stores
    // pointers.
    MemorySource prio(data, size);
    MemorySource parameters(data + bank.paraOffset, bank.paraSize);
    MemorySource samples(data + bank.sampOffset, bank.sampSize);
    CompiledBankParts parts;
    parts.parameters = bank.hasParameters;
    parts.samples = bank.hasSamples;
    parts.instruments = bank.instruments;
    parts.drums = bank.drums;
    parts.relocations = bank.relocations;
    parts.parameterFile = &parameters;
    parts.parameterSize = bank.paraSize;
    parts.sampleFile = &samples;
    parts.sampleSize = bank.sampSize;
    // The flag is passed on only when the bank had a size record; otherwise 0 is used.
    parts.largeWaveFlag = bank.hasSize ? bank.largeWaveFlag : 0;
    Bytes out;
    VectorSink sink(out);
    Check(MakeBinary(prio, sink, parts, kQuiet));
    // The size is compared first, so std::equal does not run past the end of data.
    Check(out.size() == size && std::equal(out.begin(), out.end(), data));
    return true;
}

// Built on the first call and kept for the life of the program, so the reference stays good. Each
// string must match one that Seeds tests for, or that target gets no seeds.
const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = {
        {"user_bank", UserBank}, {"list", List},        {"instrument", Instrument},
        {"wave", Wave},          {"map_ini", MapFile}, {"compiled_bank", CompiledBank},
    };
    return targets;
}

} // namespace toolkit::fuzz
