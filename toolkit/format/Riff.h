// The RIFF chunk tree of DLS collections, WAVE, RMI and SoundFont files: a 4-character
// identifier, a 32-bit little-endian length, the data, and a pad byte after an odd
// length. "RIFF" and "LIST" chunks start their data with a 4-character type and hold
// further chunks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/ByteStream.h"

namespace toolkit {

constexpr std::size_t kRiffChunkHeader = 8;
constexpr std::size_t kRiffTypeSize = 4;

struct RiffChunk {
    std::string id;    // 4 characters
    std::string type;  // form or list type of a "RIFF" or "LIST" chunk, else empty
    std::uint64_t offset = 0;  // file offset of the identifier
    std::uint32_t length = 0;  // data bytes, the type included
    std::uint64_t DataOffset() const { return offset + kRiffChunkHeader; }
    std::uint64_t End() const { return DataOffset() + length; }
    // Where a list's children start and end.
    std::uint64_t ChildrenOffset() const { return DataOffset() + kRiffTypeSize; }
    bool Is(const char* name) const { return id == name; }
    bool IsList(const char* listType) const { return id == "LIST" && type == listType; }
};

// Reads the header at `offset`, and the type of a "RIFF" or "LIST" chunk. False, with
// `error`, when the header is cut, the data runs past `limit` or a list is too short
// for its type.
bool ReadRiffChunk(ByteSource& source, std::uint64_t offset, std::uint64_t limit, RiffChunk& chunk,
                   std::string& error);

// The chunks that fill [begin, end). A pad byte may be missing after the last one. False,
// with `error` naming the file and offset, when a header is cut or a chunk runs past
// `end`.
bool ReadRiffChildren(ByteSource& source, std::uint64_t begin, std::uint64_t end, std::vector<RiffChunk>& children,
                      std::string& error);

// The children of a list chunk.
bool ReadRiffList(ByteSource& source, const RiffChunk& list, std::vector<RiffChunk>& children, std::string& error);

// The first chunk called `id` (not a list), or the first list of type `listType`; null
// when there is none.
const RiffChunk* FindRiffChunk(const std::vector<RiffChunk>& chunks, const char* id);
const RiffChunk* FindRiffList(const std::vector<RiffChunk>& chunks, const char* listType);

// Reads the data of a chunk (at most `maximum` bytes of it). False when the file ends
// first.
bool ReadRiffData(ByteSource& source, const RiffChunk& chunk, common::Bytes& data, std::size_t maximum);

// The text of an INFO list's "INAM" chunk, cut at its terminator and at `maximum`
// characters; empty when there is none.
std::string ReadInfoName(ByteSource& source, const std::vector<RiffChunk>& listChildren, std::size_t maximum);

} // namespace toolkit
