/*
 * Reads, searches and writes a flat run of chunks, where each position follows from the length
 * stored before it. Lookup by identifier walks from offset 0, and the data read then checks the
 * stored length against the source's size. Listing is stricter than lookup: it checks every chunk
 * and rejects a file whose last chunk does not end exactly at the end.
 */
#include "format/Chunk.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace common;

namespace toolkit {

bool ReadChunkHeader(ByteSource& source, std::uint64_t offset, ChunkHeader& header) {
    std::uint8_t raw[kChunkHeaderSize];
    // On failure the caller's header is left untouched.
    if (!source.ReadExact(offset, raw, sizeof raw))
        return false;
    header.id.assign(reinterpret_cast<const char*>(raw), kChunkIdSize);
    ReadU32(raw, sizeof raw, kChunkIdSize, header.length);
    header.offset = offset;
    return true;
}

std::optional<std::uint64_t> FindChunk(ByteSource& source, const char* id) {
    std::uint64_t offset = 0;
    for (;;) {
        std::uint8_t name[kChunkIdSize];
        if (!source.ReadExact(offset, name, sizeof name))
            return std::nullopt;
        // Compared before the length is read, so a chunk cut right after its identifier is still
        // found; reading its data then gives Short. Otherwise the length leads on: a chunk at 0
        // with 10 data bytes puts the next identifier at 18.
        if (IdEquals(name, id))
            return offset;
        std::uint8_t raw[4];
        if (!source.ReadExact(offset + kChunkIdSize, raw, sizeof raw))
            return std::nullopt;
        std::uint32_t length = 0;
        ReadU32(raw, sizeof raw, 0, length);
        // Each step moves at least 8 bytes on, so the walk ends at the end of the file.
        offset += kChunkHeaderSize + length;
    }
}

ChunkStatus ReadChunkAt(ByteSource& source, std::uint64_t offset, Bytes& data) {
    ChunkHeader header;
    if (!ReadChunkHeader(source, offset, header))
        return ChunkStatus::Short;
    const std::uint64_t size = source.Size();
    // The first test keeps the subtraction from wrapping. In a 20-byte file, a chunk at 0 has 12
    // bytes after its header, so a length of 13 is Short. Checking before the resize stops a
    // damaged length from causing a huge allocation.
    if (header.DataOffset() > size || size - header.DataOffset() < header.length)
        return ChunkStatus::Short;
    try {
        data.resize(header.length);
    } catch (const std::bad_alloc&) {
        return ChunkStatus::Short;
    }
    return source.ReadExact(header.DataOffset(), data.data(), data.size()) ? ChunkStatus::Ok : ChunkStatus::Short;
}

ChunkStatus ReadChunk(ByteSource& source, const char* id, Bytes& data, const MessageSink& sink, bool reportMissing,
                      std::uint64_t* offset) {
    data.clear();
    const std::optional<std::uint64_t> found = FindChunk(source, id);
    if (!found) {
        if (reportMissing)
            Report(sink, Format("Chunk %s not found in user bank", id));
        return ChunkStatus::NotFound;
    }
    // Set as soon as the chunk is found, so the caller gets the offset even when reading the data
    // then fails.
    if (offset != nullptr)
        *offset = *found;
    const ChunkStatus status = ReadChunkAt(source, *found, data);
    if (status != ChunkStatus::Ok) {
        // A read that fails after the resize leaves a full-sized buffer, so it is emptied to keep
        // partial data from the caller.
        data.clear();
        Report(sink, Format("Problem in reading  %s chunk ", id));
    }
    return status;
}

bool ListChunks(ByteSource& source, std::vector<ChunkHeader>& chunks, std::string& error) {
    chunks.clear();
    const std::uint64_t size = source.Size();
    std::uint64_t offset = 0;
    // Ends only when a chunk finishes exactly at size; 1 to 7 stray bytes after the last chunk
    // fail as a cut header. Chunks listed before a failure stay in the vector.
    while (offset < size) {
        ChunkHeader header;
        if (!ReadChunkHeader(source, offset, header)) {
            error = Format("%s: chunk header cut at offset %lu", source.Name().c_str(),
                           static_cast<unsigned long>(offset));
            return false;
        }
        if (header.End() > size) {
            error = Format("%s: chunk %s at offset %lu is longer than the file", source.Name().c_str(),
                           header.id.c_str(), static_cast<unsigned long>(offset));
            return false;
        }
        chunks.push_back(header);
        offset = header.End();
    }
    return true;
}

const std::uint8_t* FindTag(const std::uint8_t* data, std::size_t size, const char* tag) {
    const std::size_t length = std::strlen(tag);
    if (data == nullptr || length == 0 || length > size)
        return nullptr;
    const auto* begin = reinterpret_cast<const std::uint8_t*>(tag);
    const std::uint8_t* found = std::search(data, data + size, begin, begin + length);
    // std::search returns the end when nothing matches, and a non-empty tag can never match there,
    // so the two cases cannot be confused.
    return found == data + size ? nullptr : found;
}

// Copies exactly 4 characters without looking for a terminator, so id must have at least that
// many.
void PutChunkHeader(Bytes& out, const char* id, std::uint32_t length) {
    out.insert(out.end(), id, id + kChunkIdSize);
    PutU32(out, length);
}

void PutChunk(Bytes& out, const char* id, const Bytes& data) {
    PutChunkHeader(out, id, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// Builds the header in memory first so that identifier and length reach the sink in a single
// Write.
bool WriteChunkHeader(ByteSink& sink, const char* id, std::uint32_t length) {
    Bytes header;
    PutChunkHeader(header, id, length);
    return sink.Write(header.data(), header.size());
}

} // namespace toolkit
