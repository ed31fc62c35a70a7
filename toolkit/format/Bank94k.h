// The user bank file ".94k": "PRIO" (name and flag), "INSX" (instrument index),
// "PCMX" (wave index), ".94L" (the instrument list text), then one ".94I" chunk per
// indexed instrument and one ".WAV"/".SMP" chunk per indexed wave. Readers find every
// chunk by search; only "PRIO" must come first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/ByteStream.h"
#include "format/Message.h"

namespace toolkit {

constexpr std::size_t kPrioDataSize = 10;
constexpr std::size_t kPrioChunkSize = 18;  // header and data, copied into every ".94b"
constexpr std::size_t kBankNameSize = 8;
constexpr std::size_t kBankNameOffset = 8;
constexpr std::size_t kBankFlagOffset = 16;
constexpr std::size_t kIndexNameSize = 16;  // 13 blank-padded characters + 3-letter type
constexpr std::size_t kShortNameMax = 13;
constexpr std::size_t kTypeSize = 3;
constexpr std::size_t kInsxEntrySize = 24;
constexpr std::size_t kPcmxEntrySize = 36;
constexpr std::uint32_t kUserBankFixedHeader = 42;  // "PRIO" chunk 18 + three chunk headers

// One "INSX" entry.
struct InstrumentIndexEntry {
    std::string name;  // index form, 16 characters
    std::uint32_t checkSum = 0;
    std::uint32_t offset = 0;  // file offset of the ".94I" chunk
};

// One "PCMX" entry.
struct WaveIndexEntry {
    std::string name;  // index form, 16 characters
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t checkSum = 0;
    std::uint16_t refCount = 0;
    std::uint16_t width = 0;  // 8 or 16
    std::uint32_t offset = 0;  // file offset of the ".WAV" or ".SMP" chunk
};

inline bool operator==(const InstrumentIndexEntry& a, const InstrumentIndexEntry& b) {
    return a.name == b.name && a.checkSum == b.checkSum && a.offset == b.offset;
}

inline bool operator==(const WaveIndexEntry& a, const WaveIndexEntry& b) {
    return a.name == b.name && a.first == b.first && a.last == b.last && a.checkSum == b.checkSum &&
           a.refCount == b.refCount && a.width == b.width && a.offset == b.offset;
}

// The index form: `name` blank padded to 13 characters, then the 3-letter `type`. False
// when the name is empty or longer than 13 characters or the type is not 3 characters.
bool MakeIndexName(std::string_view name, std::string_view type, std::string& indexName);

// The name of an index form up to its first blank (at most 13 characters).
std::string ShortName(std::string_view indexName);

// The type of an index form (its last 3 characters up to a blank).
std::string IndexType(std::string_view indexName);

// The file name of a wave index entry: short name, '.', type.
std::string WaveFileName(std::string_view indexName);

// ".WAV" for type "wav", ".SMP" for type "smp", null for any other type.
const char* WaveChunkId(std::string_view type);

// The bank name of a file: its file name, lower-cased, without the last four characters
// (the extension), padded with blanks to at least 8 characters.
std::string BankNameFromPath(std::string_view path);

// H, the offset of the first instrument chunk in a ".94k" written by the toolkit.
std::uint64_t UserBankHeaderSize(std::uint64_t instruments, std::uint64_t waves, std::uint64_t listSize);

struct UserBank {
    std::string name;  // 8 characters, blank padded
    std::uint8_t flag = 0;
    std::vector<InstrumentIndexEntry> instruments;
    std::vector<WaveIndexEntry> waves;
    std::string list;  // the ".94L" text
    bool isNew = false;  // the file was empty
};

// Reads and checks a ".94k": "PRIO" first with 10 data bytes, whole "INSX" and "PCMX"
// entries, every index offset naming a chunk of the right kind inside the file. An empty
// file is a new bank named after the file. Messages go to `sink`; false on any failure.
bool ReadUserBank(ByteSource& source, UserBank& bank, const MessageSink& sink);

// Decoders of the chunk data; false, with `error`, when the data is not whole entries.
bool ParseInsx(const common::Bytes& data, std::vector<InstrumentIndexEntry>& entries, std::string& error);
bool ParsePcmx(const common::Bytes& data, std::vector<WaveIndexEntry>& entries, std::string& error);

// Appends the "PRIO" chunk: name cut or blank padded to 8, the flag, 0.
void PutPrio(common::Bytes& out, std::string_view name, std::uint8_t flag);

// Appends one index entry, with `base` added to its offset.
void PutInsxEntry(common::Bytes& out, const InstrumentIndexEntry& entry, std::uint32_t base);
void PutPcmxEntry(common::Bytes& out, const WaveIndexEntry& entry, std::uint32_t base);

// Writes "PRIO", "INSX", "PCMX" and ".94L". The entries' offsets are relative: an
// instrument's to the start of the instrument chunks, a wave's to the start of the wave
// chunks, which follow `instrumentBytes` of instrument chunks. False on a short write or
// when an offset would not fit in 32 bits.
bool WriteUserBankHeader(ByteSink& sink, std::string_view name, std::uint8_t flag,
                         const std::vector<InstrumentIndexEntry>& instruments,
                         const std::vector<WaveIndexEntry>& waves, std::string_view list,
                         std::uint64_t instrumentBytes, const MessageSink& messages);

// A whole ".94k" held in memory: entries with the file content of their chunks.
struct UserBankContent {
    std::string name;
    std::uint8_t flag = 0;
    std::vector<InstrumentIndexEntry> instruments;  // offsets are filled in
    std::vector<common::Bytes> instrumentFiles;
    std::vector<WaveIndexEntry> waves;  // offsets are filled in
    std::vector<common::Bytes> waveFiles;
    std::string list;
};

// Writes the header, the ".94I" chunks and the wave chunks in index order.
bool WriteUserBank(ByteSink& sink, const UserBankContent& content, const MessageSink& messages);

} // namespace toolkit
