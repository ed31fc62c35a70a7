// Little-endian fields over byte buffers: the wire order of device requests, pipe frames
// and card words. Reads from outside data go through ByteReader, which checks every read
// against what is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace pendrel {

inline uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void PutU16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

inline void PutU32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void AppendU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A run of dword fields.
inline std::vector<uint8_t> U32Fields(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> out;
    for (uint32_t value : values)
        AppendU32(out, value);
    return out;
}

inline void AppendBytes(std::vector<uint8_t>& out, const uint8_t* data, size_t size) {
    if (size)
        out.insert(out.end(), data, data + size);
}

// Words in wire order (low byte first), whatever the host's order.
inline void AppendWords(std::vector<uint8_t>& out, const uint16_t* words, size_t count) {
    out.reserve(out.size() + 2 * count);
    for (size_t i = 0; i < count; ++i)
        AppendU16(out, words[i]);
}

inline void WordsFromBytes(const uint8_t* bytes, size_t count, uint16_t* words) {
    for (size_t i = 0; i < count; ++i)
        words[i] = ReadU16(bytes + 2 * i);
}

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), left_(data ? size : 0) {}

    size_t Left() const { return left_; }
    bool AtEnd() const { return left_ == 0; }

    bool U16(uint16_t& value) {
        const uint8_t* p = nullptr;
        if (!Bytes(2, p))
            return false;
        value = ReadU16(p);
        return true;
    }
    bool U32(uint32_t& value) {
        const uint8_t* p = nullptr;
        if (!Bytes(4, p))
            return false;
        value = ReadU32(p);
        return true;
    }
    // Points `p` at the next `size` bytes and steps over them.
    bool Bytes(size_t size, const uint8_t*& p) {
        if (size > left_)
            return false;
        p = data_;
        data_ += size;
        left_ -= size;
        return true;
    }

private:
    const uint8_t* data_;
    size_t left_;
};

} // namespace pendrel
