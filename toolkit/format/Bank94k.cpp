/*
 * Reads user banks into index entries plus list text, and writes them back from content held in
 * memory. Reading takes PRIO at offset 0, decodes the two indexes and the list, and then confirms
 * that each index offset leads to a chunk of the expected kind. Writing goes the other way:
 * WriteUserBank builds the instrument and wave chunks with offsets relative to their own block,
 * WriteUserBankHeader turns these into file offsets, and the blocks follow. Those offsets hold
 * only if header, instrument chunks and wave chunks reach the sink in that order.
 */
#include "format/Bank94k.h"

#include <algorithm>
#include <limits>

#include "common/Text.h"
#include "format/Chunk.h"

using namespace common;

namespace toolkit {

namespace {

std::string Trimmed(std::string_view text) {
    // The cut is at the first blank, not at trailing ones, so "grand pno" gives "grand". Without a
    // blank, find returns npos and substr keeps the whole text.
    const std::size_t blank = text.find(' ');
    return std::string(text.substr(0, blank));
}

// True when a chunk called `id` starts at `offset` and ends inside the file.
bool ChunkAt(ByteSource& source, std::uint64_t offset, const char* id) {
    ChunkHeader header;
    // The comparison takes exactly kChunkIdSize characters from id, so id must point to at least
    // that many. The header's fields are used only once it has been read.
    return ReadChunkHeader(source, offset, header) && header.id == std::string(id, kChunkIdSize) &&
           header.End() <= source.Size();
}

} // namespace

bool MakeIndexName(std::string_view name, std::string_view type, std::string& indexName) {
    // A refused name or type leaves indexName as it was. Since longer names stop here, the resize
    // below can only pad: "piano" gets 8 blanks, and "wav" then lands at characters 13 to 15.
    if (name.empty() || name.size() > kShortNameMax || type.size() != kTypeSize)
        return false;
    indexName.assign(name);
    indexName.resize(kShortNameMax, ' ');
    indexName.append(type);
    return true;
}

// Cutting to 13 characters before trimming keeps the type out of a name that fills its field and
// so has no blank after it.
std::string ShortName(std::string_view indexName) { return Trimmed(indexName.substr(0, kShortNameMax)); }

std::string IndexType(std::string_view indexName) {
    // substr throws when its start lies past the end of the text, so a form too short to hold a
    // type gives an empty one instead.
    if (indexName.size() <= kShortNameMax)
        return std::string();
    return Trimmed(indexName.substr(kShortNameMax, kTypeSize));
}

std::string WaveFileName(std::string_view indexName) { return ShortName(indexName) + "." + IndexType(indexName); }

const char* WaveChunkId(std::string_view type) {
    // The match is case-sensitive, so "WAV" gives null. Callers must test for null before using
    // the result as an identifier.
    if (type == "wav")
        return ".WAV";
    if (type == "smp")
        return ".SMP";
    return nullptr;
}

std::string BankNameFromPath(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/:");
    std::string name(separator == std::string_view::npos ? path : path.substr(separator + 1));
    // Four characters go whatever they are: "C:\banks\Grand.94K" becomes "Grand.94K", then
    // "Grand", then "grand" with three blanks. A file name of four characters or fewer ends up as
    // eight blanks.
    name.resize(name.size() > 4 ? name.size() - 4 : 0);
    name = common::Lower(std::move(name));
    // Names are only padded here; one longer than 8 characters is returned whole and is cut when
    // PutPrio writes it.
    if (name.size() < kBankNameSize)
        name.resize(kBankNameSize, ' ');
    return name;
}

std::uint64_t UserBankHeaderSize(std::uint64_t instruments, std::uint64_t waves, std::uint64_t listSize) {
    // With 2 instruments, 3 waves and 100 bytes of list this is 42 + 48 + 108 + 100 = 298. The sum
    // is in 64 bits so that the caller can compare it with the 32-bit limit before narrowing.
    return kUserBankFixedHeader + kInsxEntrySize * instruments + kPcmxEntrySize * waves + listSize;
}

namespace {

// Decodes `data` as whole entries of `entrySize` bytes, each read by `readEntry`.
template <class Entry, class ReadEntry>
bool ParseEntries(const Bytes& data, const char* chunk, std::size_t entrySize, std::vector<Entry>& entries,
                  std::string& error, ReadEntry readEntry) {
    entries.clear();
    // A chunk of 50 bytes with 24-byte entries is refused before anything is decoded, and entries
    // stays empty. A chunk without data passes and gives no entries.
    if (data.size() % entrySize != 0) {
        error = Format("%s chunk length %lu is not a whole number of %lu-byte entries", chunk,
                       static_cast<unsigned long>(data.size()), static_cast<unsigned long>(entrySize));
        return false;
    }
    ByteReader reader(data.data(), data.size());
    // readEntry must take exactly entrySize bytes. A failed read does not advance the reader, so
    // with any other amount Remaining might never reach 0.
    while (reader.Remaining() != 0) {
        Entry entry;
        readEntry(reader, entry);
        entries.push_back(entry);
    }
    return reader.Ok();
}

} // namespace

bool ParseInsx(const Bytes& data, std::vector<InstrumentIndexEntry>& entries, std::string& error) {
    // The fields must add up to kInsxEntrySize: 16 + 4 + 4 = 24.
    return ParseEntries(data, "INSX", kInsxEntrySize, entries, error, [](ByteReader& reader, InstrumentIndexEntry& e) {
        reader.Text(kIndexNameSize, e.name);
        reader.U32(e.checkSum);
        reader.U32(e.offset);
    });
}

bool ParsePcmx(const Bytes& data, std::vector<WaveIndexEntry>& entries, std::string& error) {
    // The fields must add up to kPcmxEntrySize: 16 for the name, three times 4, twice 2 and a last
    // 4 make 36. PutPcmxEntry writes them in the same order.
    return ParseEntries(data, "PCMX", kPcmxEntrySize, entries, error, [](ByteReader& reader, WaveIndexEntry& e) {
        reader.Text(kIndexNameSize, e.name);
        reader.U32(e.first);
        reader.U32(e.last);
        reader.U32(e.checkSum);
        reader.U16(e.refCount);
        reader.U16(e.width);
        reader.U32(e.offset);
    });
}

bool ReadUserBank(ByteSource& source, UserBank& bank, const MessageSink& sink) {
    // Clears whatever an earlier read left behind. After a failure further down, bank holds the
    // parts read up to that point, so callers must go by the return value.
    bank = UserBank();
    const std::string& file = source.Name();
    if (source.Size() == 0) {
        bank.name = BankNameFromPath(file);
        bank.isNew = true;
        return true;
    }
    ChunkHeader prio;
    // The exact length also guards the code below, which takes 8 name bytes and the byte at index
    // 16 - 8 = 8 from the data without testing its size.
    if (!ReadChunkHeader(source, 0, prio) || prio.id != "PRIO" || prio.length != kPrioDataSize ||
        prio.End() > source.Size()) {
        Report(sink, Format("%s is not a user bank: no 10-byte PRIO chunk at offset 0", file.c_str()));
        return false;
    }
    Bytes data;
    ReadChunkAt(source, 0, data);
    bank.name.assign(data.begin(), data.begin() + kBankNameSize);
    bank.flag = data[kBankFlagOffset - kChunkHeaderSize];

    std::string error;
    if (ReadChunk(source, "INSX", data, sink) != ChunkStatus::Ok)
        return false;
    if (!ParseInsx(data, bank.instruments, error)) {
        Report(sink, file + ": " + error);
        return false;
    }
    if (ReadChunk(source, "PCMX", data, sink) != ChunkStatus::Ok)
        return false;
    if (!ParsePcmx(data, bank.waves, error)) {
        Report(sink, file + ": " + error);
        return false;
    }
    if (ReadChunk(source, ".94L", data, sink) != ChunkStatus::Ok)
        return false;
    bank.list.assign(data.begin(), data.end());

    // The offsets are tested once both indexes and the list are in, so a bank whose index leads to
    // the wrong place is refused here and not when a chunk is first used.
    for (const InstrumentIndexEntry& entry : bank.instruments) {
        if (!ChunkAt(source, entry.offset, ".94I")) {
            Report(sink, Format("%s: INSX entry %s points at offset %lu, where no .94I chunk lies", file.c_str(),
                                ShortName(entry.name).c_str(), static_cast<unsigned long>(entry.offset)));
            return false;
        }
    }
    for (const WaveIndexEntry& entry : bank.waves) {
        // The type in the entry's name decides which identifier must stand at its offset: a "smp"
        // entry that leads to a .WAV chunk is refused.
        const char* id = WaveChunkId(IndexType(entry.name));
        if (id == nullptr) {
            Report(sink, Format("pcm type unknown (neither smp nor wav) (%s)", entry.name.c_str()));
            return false;
        }
        if (!ChunkAt(source, entry.offset, id)) {
            Report(sink, Format("%s: PCMX entry %s points at offset %lu, where no %s chunk lies", file.c_str(),
                                ShortName(entry.name).c_str(), static_cast<unsigned long>(entry.offset), id));
            return false;
        }
    }
    return true;
}

void PutPrio(Bytes& out, std::string_view name, std::uint8_t flag) {
    PutChunkHeader(out, "PRIO", kPrioDataSize);
    PutText(out, std::string(name), kBankNameSize, ' ');
    PutU8(out, flag);
    PutU8(out, 0);
}

void PutInsxEntry(Bytes& out, const InstrumentIndexEntry& entry, std::uint32_t base) {
    PutText(out, entry.name, kIndexNameSize, ' ');
    PutU32(out, entry.checkSum);
    // The sum is made in 32 bits and would wrap unnoticed, so the caller must have checked the
    // range, as WriteUserBankHeader does.
    PutU32(out, entry.offset + base);
}

void PutPcmxEntry(Bytes& out, const WaveIndexEntry& entry, std::uint32_t base) {
    PutText(out, entry.name, kIndexNameSize, ' ');
    PutU32(out, entry.first);
    PutU32(out, entry.last);
    PutU32(out, entry.checkSum);
    PutU16(out, entry.refCount);
    PutU16(out, entry.width);
    PutU32(out, entry.offset + base);
}

bool WriteUserBankHeader(ByteSink& sink, std::string_view name, std::uint8_t flag,
                         const std::vector<InstrumentIndexEntry>& instruments,
                         const std::vector<WaveIndexEntry>& waves, std::string_view list,
                         std::uint64_t instrumentBytes, const MessageSink& messages) {
    constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max();
    const std::uint64_t header = UserBankHeaderSize(instruments.size(), waves.size(), list.size());
    // Starts from the base of the wave chunks, which has to fit in 32 bits even when there are no
    // waves. With a header of 298 bytes and 1000 instrument bytes, a wave at relative offset 0
    // lies at 1298.
    std::uint64_t highest = header + instrumentBytes;
    for (const InstrumentIndexEntry& entry : instruments)
        highest = std::max<std::uint64_t>(highest, header + entry.offset);
    for (const WaveIndexEntry& entry : waves)
        highest = std::max<std::uint64_t>(highest, header + instrumentBytes + entry.offset);
    // This stands before the narrowing casts and before the first write, so a bank that is too
    // large leaves the sink untouched.
    if (highest > kLimit) {
        Report(messages, "User bank too large: chunk offsets do not fit in 32 bits");
        return false;
    }
    const auto base = static_cast<std::uint32_t>(header);
    // The four chunks are gathered here and written in one go. Their total must equal
    // UserBankHeaderSize, because the offsets in both indexes are counted from it; a new field has
    // to be added in both places.
    Bytes out;
    PutPrio(out, name, flag);
    PutChunkHeader(out, "INSX", static_cast<std::uint32_t>(kInsxEntrySize * instruments.size()));
    for (const InstrumentIndexEntry& entry : instruments)
        PutInsxEntry(out, entry, base);
    PutChunkHeader(out, "PCMX", static_cast<std::uint32_t>(kPcmxEntrySize * waves.size()));
    for (const WaveIndexEntry& entry : waves)
        PutPcmxEntry(out, entry, static_cast<std::uint32_t>(header + instrumentBytes));
    PutChunkHeader(out, ".94L", static_cast<std::uint32_t>(list.size()));
    out.insert(out.end(), list.begin(), list.end());
    if (!sink.Write(out.data(), out.size())) {
        Report(messages, "Error in reading file 94L");
        return false;
    }
    return true;
}

bool WriteUserBank(ByteSink& sink, const UserBankContent& content, const MessageSink& messages) {
    // Entry i and file i belong together, so the lists must match in length. A mismatch returns
    // false without a message.
    if (content.instruments.size() != content.instrumentFiles.size() || content.waves.size() != content.waveFiles.size())
        return false;
    // Works on a copy because content is const; offsets already present in its entries are ignored
    // and overwritten.
    std::vector<InstrumentIndexEntry> instruments = content.instruments;
    Bytes instrumentChunks;
    for (std::size_t i = 0; i < instruments.size(); ++i) {
        // The offset is taken before PutChunk appends, so it marks the start of the chunk's
        // header. The first one is 0.
        instruments[i].offset = static_cast<std::uint32_t>(instrumentChunks.size());
        PutChunk(instrumentChunks, ".94I", content.instrumentFiles[i]);
    }
    std::vector<WaveIndexEntry> waves = content.waves;
    Bytes waveChunks;
    for (std::size_t i = 0; i < waves.size(); ++i) {
        // An unknown type ends the call while everything is still in memory, so nothing has
        // reached the sink.
        const char* id = WaveChunkId(IndexType(waves[i].name));
        if (id == nullptr) {
            Report(messages, Format("pcm type unknown (neither smp nor wav) (%s)", waves[i].name.c_str()));
            return false;
        }
        waves[i].offset = static_cast<std::uint32_t>(waveChunks.size());
        PutChunk(waveChunks, id, content.waveFiles[i]);
    }
    // Passing the size of the instrument block lets the wave offsets be moved past it. The header
    // function reports its own errors, so none is added here.
    if (!WriteUserBankHeader(sink, content.name, content.flag, instruments, waves, content.list,
                             instrumentChunks.size(), messages))
        return false;
    // The instrument block must go first, as the wave offsets assume. If either write fails, the
    // sink keeps what was already written, including a header whose chunks are incomplete.
    if (!sink.Write(instrumentChunks.data(), instrumentChunks.size()) ||
        !sink.Write(waveChunks.data(), waveChunks.size())) {
        Report(messages, "Not enough place on disk for sound bank ");
        return false;
    }
    return true;
}

} // namespace toolkit
