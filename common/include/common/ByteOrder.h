// Little-endian fields over byte buffers, the byte order of every file format, device
// request, pipe frame and card word of the suite. Reads of outside data are checked: a
// Read function is given the buffer's size and says whether the value lay inside it, and
// a ByteReader checks each step against what is left. Load and Store work on a place the
// caller has already sized; Put appends to a byte vector. Nothing here casts a buffer to
// a structure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace common {

using Bytes = std::vector<std::uint8_t>;

// True when [offset, offset + count) lies inside a buffer of `size` bytes.
inline bool Fits(std::size_t size, std::size_t offset, std::size_t count) {
    return offset <= size && size - offset >= count;
}

// ---- A place the caller has already sized ----

inline std::uint16_t LoadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

inline std::uint32_t LoadU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

inline void StoreU16(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void StoreU32(std::uint8_t* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A host that keeps words low byte first moves runs of them with one block copy.
constexpr bool kHostIsLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// `count` words in wire order (low byte first) into host words.
inline void LoadWords(const std::uint8_t* bytes, std::size_t count, std::uint16_t* words) {
    if (kHostIsLittleEndian) {
        if (count)
            std::memcpy(words, bytes, 2 * count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        words[i] = LoadU16(bytes + 2 * i);
}

// `count` host words in wire order at `bytes`, a place the caller has sized.
inline void StoreWords(std::uint8_t* bytes, const std::uint16_t* words, std::size_t count) {
    if (kHostIsLittleEndian) {
        if (count)
            std::memcpy(bytes, words, 2 * count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        StoreU16(bytes + 2 * i, words[i]);
}

// ---- Checked reads at an offset ----

inline bool ReadU8(const std::uint8_t* data, std::size_t size, std::size_t offset, std::uint8_t& value) {
    if (!Fits(size, offset, 1))
        return false;
    value = data[offset];
    return true;
}

inline bool ReadU16(const std::uint8_t* data, std::size_t size, std::size_t offset, std::uint16_t& value) {
    if (!Fits(size, offset, 2))
        return false;
    value = LoadU16(data + offset);
    return true;
}

inline bool ReadU32(const std::uint8_t* data, std::size_t size, std::size_t offset, std::uint32_t& value) {
    if (!Fits(size, offset, 4))
        return false;
    value = LoadU32(data + offset);
    return true;
}

// Reads `count` bytes at `offset` as text; false when they do not fit.
inline bool ReadText(const std::uint8_t* data, std::size_t size, std::size_t offset, std::size_t count,
                     std::string& text) {
    if (!Fits(size, offset, count))
        return false;
    text.assign(reinterpret_cast<const char*>(data + offset), count);
    return true;
}

// ---- Appending ----

inline void PutU8(Bytes& out, std::uint8_t value) { out.push_back(value); }

inline void PutU16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void PutU32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A run of dword fields.
inline Bytes U32Fields(std::initializer_list<std::uint32_t> values) {
    Bytes out;
    for (std::uint32_t value : values)
        PutU32(out, value);
    return out;
}

inline void PutBytes(Bytes& out, const std::uint8_t* data, std::size_t size) {
    if (size)
        out.insert(out.end(), data, data + size);
}

// Host words in wire order, whatever the host's order.
inline void PutWords(Bytes& out, const std::uint16_t* words, std::size_t count) {
    const std::size_t at = out.size();
    out.resize(at + 2 * count);
    StoreWords(out.data() + at, words, count);
}

// Appends exactly `size` characters of `text`, cut or padded with `pad`.
inline void PutText(Bytes& out, const std::string& text, std::size_t size, char pad) {
    for (std::size_t i = 0; i < size; ++i)
        out.push_back(static_cast<std::uint8_t>(i < text.size() ? text[i] : pad));
}

// ---- A cursor over outside data ----

// Reads in order from a buffer the caller keeps alive. A read that runs past the end
// fails and leaves the cursor where it was; after one failure every later read fails
// too, so a decoder may check once at the end.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0) {}

    bool U8(std::uint8_t& value) { return Take(ReadU8(data_, size_, position_, value), 1); }
    bool U16(std::uint16_t& value) { return Take(ReadU16(data_, size_, position_, value), 2); }
    bool U32(std::uint32_t& value) { return Take(ReadU32(data_, size_, position_, value), 4); }
    bool Text(std::size_t count, std::string& text) { return Take(ReadText(data_, size_, position_, count, text), count); }
    bool Skip(std::size_t count) { return Take(Fits(size_, position_, count), count); }
    // Points `p` at the next `count` bytes and steps over them.
    bool Bytes(std::size_t count, const std::uint8_t*& p) {
        const std::uint8_t* at = data_ + position_;
        if (!Take(Fits(size_, position_, count), count))
            return false;
        p = at;
        return true;
    }

    // A copy of the bytes after the cursor, which stays where it is.
    std::vector<std::uint8_t> Rest() const {
        return data_ ? std::vector<std::uint8_t>(data_ + position_, data_ + size_) : std::vector<std::uint8_t>();
    }

    std::size_t Position() const { return position_; }
    std::size_t Remaining() const { return size_ - position_; }
    bool Ok() const { return ok_; }
    // Every byte read and no read failed.
    bool AtEnd() const { return ok_ && position_ == size_; }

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

} // namespace common
