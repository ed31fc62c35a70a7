// Checked little-endian reads and writes over byte buffers. Every read says whether the
// value lay inside the buffer; nothing here casts a buffer to a structure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace toolkit {

using Bytes = std::vector<std::uint8_t>;

// True when [offset, offset + count) lies inside a buffer of `size` bytes.
inline bool Fits(std::size_t size, std::size_t offset, std::size_t count) {
    return offset <= size && size - offset >= count;
}

inline bool ReadU8(const std::uint8_t* data, std::size_t size, std::size_t offset, std::uint8_t& value) {
    if (!Fits(size, offset, 1))
        return false;
    value = data[offset];
    return true;
}

inline bool ReadU16(const std::uint8_t* data, std::size_t size, std::size_t offset, std::uint16_t& value) {
    if (!Fits(size, offset, 2))
        return false;
    value = static_cast<std::uint16_t>(data[offset] | (data[offset + 1] << 8));
    return true;
}

inline bool ReadU32(const std::uint8_t* data, std::size_t size, std::size_t offset, std::uint32_t& value) {
    if (!Fits(size, offset, 4))
        return false;
    value = static_cast<std::uint32_t>(data[offset]) | (static_cast<std::uint32_t>(data[offset + 1]) << 8) |
            (static_cast<std::uint32_t>(data[offset + 2]) << 16) | (static_cast<std::uint32_t>(data[offset + 3]) << 24);
    return true;
}

// Stores into a place the caller has already sized.
inline void StoreU16(std::uint8_t* dest, std::uint16_t value) {
    dest[0] = static_cast<std::uint8_t>(value);
    dest[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void StoreU32(std::uint8_t* dest, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        dest[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void PutU8(Bytes& out, std::uint8_t value) { out.push_back(value); }

inline void PutU16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void PutU32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Appends exactly `size` characters of `text`, cut or padded with `pad`.
inline void PutText(Bytes& out, const std::string& text, std::size_t size, char pad) {
    for (std::size_t i = 0; i < size; ++i)
        out.push_back(static_cast<std::uint8_t>(i < text.size() ? text[i] : pad));
}

// Reads `size` bytes at `offset` as text; false when they do not fit.
inline bool ReadText(const std::uint8_t* data, std::size_t size, std::size_t offset, std::size_t count,
                     std::string& text) {
    if (!Fits(size, offset, count))
        return false;
    text.assign(reinterpret_cast<const char*>(data + offset), count);
    return true;
}

// True when the 4 bytes at `data` spell the chunk identifier `id`.
inline bool IdEquals(const std::uint8_t* data, const char* id) { return std::memcmp(data, id, 4) == 0; }

// A cursor over a buffer whose reads fail, and keep failing, once one runs past the end.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool U8(std::uint8_t& value) { return Take(ReadU8(data_, size_, position_, value), 1); }
    bool U16(std::uint16_t& value) { return Take(ReadU16(data_, size_, position_, value), 2); }
    bool U32(std::uint32_t& value) { return Take(ReadU32(data_, size_, position_, value), 4); }
    bool Text(std::size_t count, std::string& text) { return Take(ReadText(data_, size_, position_, count, text), count); }
    bool Skip(std::size_t count) { return Take(Fits(size_, position_, count), count); }

    std::size_t Position() const { return position_; }
    std::size_t Remaining() const { return size_ - position_; }
    bool Ok() const { return ok_; }

private:
    bool Take(bool fits, std::size_t count) {
        if (!ok_ || !fits)
            return ok_ = false;
        position_ += count;
        return true;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

} // namespace toolkit
