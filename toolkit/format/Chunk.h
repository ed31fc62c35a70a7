// The flat chunk container of ".94k", ".94b" and ".94i" files: a 4-character
// identifier, a 32-bit little-endian data length, then exactly that many bytes. No outer
// RIFF chunk, no alignment, no pad byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "format/ByteStream.h"
#include "format/Message.h"

namespace toolkit {

constexpr std::size_t kChunkIdSize = 4;
constexpr std::size_t kChunkHeaderSize = 8;

// True when the 4 bytes at `data` spell the chunk identifier `id`.
inline bool IdEquals(const std::uint8_t* data, const char* id) { return std::memcmp(data, id, 4) == 0; }

struct ChunkHeader {
    std::string id;           // 4 characters
    std::uint32_t length = 0; // data bytes
    std::uint64_t offset = 0; // file offset of the identifier
    std::uint64_t DataOffset() const { return offset + kChunkHeaderSize; }
    std::uint64_t End() const { return DataOffset() + length; }
};

// File offset of the first chunk called `id`: the identifier at offset 0 is compared
// first, then each length is skipped to the next identifier. Empty when fewer than 4
// identifier bytes (or a length) can be read before a match.
std::optional<std::uint64_t> FindChunk(ByteSource& source, const char* id);

// Reads the header at `offset`; false when the 8 bytes are not all there.
bool ReadChunkHeader(ByteSource& source, std::uint64_t offset, ChunkHeader& header);

enum class ChunkStatus { Ok, NotFound, Short };

// Reads the data of the chunk at `offset` (its length at offset + 4) into `data`. Short,
// with nothing allocated, when the file ends before the data does.
ChunkStatus ReadChunkAt(ByteSource& source, std::uint64_t offset, common::Bytes& data);

// Finds chunk `id` and reads its data. Messages: "Chunk %s not found in user bank" when
// `reportMissing` is set, and "Problem in reading  %s chunk " for a chunk shorter than
// its length, which then counts as missing. `offset` (may be null) gets the chunk offset.
ChunkStatus ReadChunk(ByteSource& source, const char* id, common::Bytes& data, const MessageSink& sink,
                      bool reportMissing = true, std::uint64_t* offset = nullptr);

// Walks the whole file. False, with `error` naming the file and offset, when a header is
// cut or a chunk runs past the end of the file.
bool ListChunks(ByteSource& source, std::vector<ChunkHeader>& chunks, std::string& error);

// The first place in `data` where the bytes of `tag` (a C string) occur, or null. The
// data may hold NUL bytes; an empty tag is never found.
const std::uint8_t* FindTag(const std::uint8_t* data, std::size_t size, const char* tag);

// Appends a chunk header, or a whole chunk.
void PutChunkHeader(common::Bytes& out, const char* id, std::uint32_t length);
void PutChunk(common::Bytes& out, const char* id, const common::Bytes& data);

// Writes a chunk header to a sink; false on a short write.
bool WriteChunkHeader(ByteSink& sink, const char* id, std::uint32_t length);

} // namespace toolkit
