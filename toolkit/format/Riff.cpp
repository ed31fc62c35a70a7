/*
 * Reads the chunk tree of a RIFF file one level at a time. ReadRiffChunk checks a header against
 * the end of its parent, ReadRiffChildren walks a range with it and fills a vector, and the find
 * functions then search that vector by identifier or list type. The chunks hold offsets and
 * lengths but no data, so ReadRiffData needs the same source again. ReadInfoName chains these
 * steps to fetch one text.
 */
#include "format/Riff.h"

#include <algorithm>

#include "format/Message.h"

using namespace common;

namespace toolkit {

namespace {

std::string Where(ByteSource& source, std::uint64_t offset) {
    return Format("%s at offset %llu", source.Name().c_str(), static_cast<unsigned long long>(offset));
}

} // namespace

bool ReadRiffChunk(ByteSource& source, std::uint64_t offset, std::uint64_t limit, RiffChunk& chunk,
                   std::string& error) {
    std::uint8_t raw[kRiffChunkHeader + kRiffTypeSize];
    // offset > limit is tested first so that the unsigned subtraction after it cannot wrap.
    if (offset > limit || limit - offset < kRiffChunkHeader || !source.ReadExact(offset, raw, kRiffChunkHeader)) {
        error = "chunk header cut: " + Where(source, offset);
        return false;
    }
    chunk.id.assign(reinterpret_cast<const char*>(raw), 4);
    ReadU32(raw, sizeof raw, 4, chunk.length);
    chunk.offset = offset;
    chunk.type.clear();
    // The length is compared with the room left after the header, so a huge value is refused
    // without overflow: with offset 12 and limit 40, at most 20 data bytes fit.
    if (chunk.length > limit - offset - kRiffChunkHeader) {
        error = Format("chunk \"%s\" of %lu bytes runs past its parent: ", chunk.id.c_str(),
                       static_cast<unsigned long>(chunk.length)) +
                Where(source, offset);
        return false;
    }
    if (chunk.id == "RIFF" || chunk.id == "LIST") {
        if (chunk.length < kRiffTypeSize ||
            !source.ReadExact(chunk.DataOffset(), raw + kRiffChunkHeader, kRiffTypeSize)) {
            error = Format("\"%s\" chunk without a type: ", chunk.id.c_str()) + Where(source, offset);
            return false;
        }
        chunk.type.assign(reinterpret_cast<const char*>(raw + kRiffChunkHeader), kRiffTypeSize);
    }
    return true;
}

bool ReadRiffChildren(ByteSource& source, std::uint64_t begin, std::uint64_t end, std::vector<RiffChunk>& children,
                      std::string& error) {
    children.clear();
    std::uint64_t offset = begin;
    // A chunk takes at least its 8 header bytes, so the walk moves on at each turn. On failure the
    // vector keeps the chunks read before the bad one.
    while (offset < end) {
        RiffChunk chunk;
        if (!ReadRiffChunk(source, offset, end, chunk, error))
            return false;
        children.push_back(chunk);
        // The pad byte after an odd length; the last chunk of a list may lack it.
        offset = std::min(end, chunk.End() + (chunk.length & 1u));
    }
    return true;
}

bool ReadRiffList(ByteSource& source, const RiffChunk& list, std::vector<RiffChunk>& children, std::string& error) {
    return ReadRiffChildren(source, list.ChildrenOffset(), list.End(), children, error);
}

// Lists are passed over because ReadRiffChunk gives them a type. The pointer refers into the
// vector and is good only while that stays unchanged.
const RiffChunk* FindRiffChunk(const std::vector<RiffChunk>& chunks, const char* id) {
    for (const RiffChunk& chunk : chunks)
        if (chunk.type.empty() && chunk.id == id)
            return &chunk;
    return nullptr;
}

const RiffChunk* FindRiffList(const std::vector<RiffChunk>& chunks, const char* listType) {
    for (const RiffChunk& chunk : chunks)
        if (chunk.IsList(listType))
            return &chunk;
    return nullptr;
}

bool ReadRiffData(ByteSource& source, const RiffChunk& chunk, Bytes& data, std::size_t maximum) {
    data.resize(std::min<std::size_t>(chunk.length, maximum));
    return source.ReadExact(chunk.DataOffset(), data.data(), data.size());
}

std::string ReadInfoName(ByteSource& source, const std::vector<RiffChunk>& listChildren, std::size_t maximum) {
    const RiffChunk* info = FindRiffList(listChildren, "INFO");
    if (info == nullptr)
        return {};
    std::vector<RiffChunk> fields;
    std::string ignored;
    if (!ReadRiffList(source, *info, fields, ignored))
        return {};
    const RiffChunk* name = FindRiffChunk(fields, "INAM");
    Bytes text;
    if (name == nullptr || !ReadRiffData(source, *name, text, maximum))
        return {};
    std::string result(text.begin(), text.end());
    // Without a terminator find gives npos, and substr then keeps the whole text.
    return result.substr(0, result.find('\0'));
}

} // namespace toolkit
