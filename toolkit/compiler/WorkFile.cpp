/*
 * Wraps stdio streams so that working files can be appended to, read and patched in any order.
 * Reads and writes go through Seek, which tracks the stream's position and direction and calls
 * fseek only when one of them changes. Size is counted here rather than asked of the system, and
 * both appends and read limits depend on it. Word and record helpers convert values to bytes and
 * back on top of ReadAt and WriteAt.
 */
#include "compiler/WorkFile.h"

#include <algorithm>
#include <climits>
#include <new>

using namespace common;

namespace toolkit {

namespace {

constexpr std::size_t kZeroBlock = 600;  // zero padding goes out 300 words at a time

} // namespace

bool StdioFile::Create(const std::string& path, const char* mode) {
    Close();
    file_ = std::fopen(path.c_str(), mode);
    if (file_ == nullptr)
        return false;
    // The buffer is allocated once and kept for later files. It must outlive the stream, so Close
    // has to run before it is released.
    if (!buffer_)
        buffer_.reset(new (std::nothrow) char[kStdioBuffer]);
    // setvbuf has to come before any other operation on the new stream.
    if (!buffer_ || std::setvbuf(file_, buffer_.get(), _IOFBF, kStdioBuffer) != 0) {
        Close();
        return false;
    }
    return true;
}

bool StdioFile::Close() {
    if (file_ == nullptr)
        return true;
    const bool ok = std::fclose(file_) == 0;
    // Cleared even when fclose fails, because the stream may not be used or closed again.
    file_ = nullptr;
    return ok;
}

bool TextFile::Write(const std::string& text) {
    std::FILE* file = file_.Get();
    return file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
}

bool WorkFile::Create(const std::string& path) {
    path_ = path;
    size_ = 0;
    position_ = 0;
    direction_ = Direction::None;
    return file_.Create(path, "w+b");
}

bool WorkFile::Seek(std::uint64_t offset, Direction direction) {
    if (file_.Get() == nullptr)
        return false;
    if (offset == position_ && direction == direction_)
        return true;
    // Offsets travel as long through fseek; working files stay far below that.
    direction_ = Direction::None;
    // With direction_ at None, a failed seek leaves no position to trust, and the next call is
    // forced to seek again.
    if (offset > static_cast<std::uint64_t>(LONG_MAX) ||
        std::fseek(file_.Get(), static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    position_ = offset;
    direction_ = direction;
    return true;
}

bool WorkFile::WriteAt(std::uint64_t offset, const void* data, std::size_t count) {
    if (!Seek(offset, Direction::Writing))
        return false;
    if (count != 0 && std::fwrite(data, 1, count, file_.Get()) != count) {
        // A short write leaves the stream's position unknown, so the next access must seek; size_
        // stays as it was.
        direction_ = Direction::None;
        return false;
    }
    position_ += count;
    // Patching inside the file keeps the size; only a write that ends beyond it makes the file
    // grow.
    size_ = std::max(size_, offset + count);
    return true;
}

bool WorkFile::AppendZeros(std::uint64_t count) {
    static const std::uint8_t zeros[kZeroBlock] = {};
    while (count != 0) {
        // 1000 bytes go out as 600 and then 400. A failure in between leaves the blocks already
        // appended in the file.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, kZeroBlock));
        if (!Append(zeros, n))
            return false;
        count -= n;
    }
    return true;
}

bool WorkFile::ReadAt(std::uint64_t offset, void* dest, std::size_t count) {
    // The offset is compared first so that size_ - offset cannot wrap. Changing from writing to
    // reading makes Seek call fseek, which also hands buffered writes over before the read.
    if (offset > size_ || size_ - offset < count || !Seek(offset, Direction::Reading))
        return false;
    if (count != 0 && std::fread(dest, 1, count, file_.Get()) != count) {
        direction_ = Direction::None;
        return false;
    }
    position_ += count;
    return true;
}

bool WorkFile::AppendU16(std::uint16_t value) {
    std::uint8_t raw[2];
    StoreU16(raw, value);
    return Append(raw, sizeof raw);
}

bool WorkFile::AppendU32(std::uint32_t value) {
    std::uint8_t raw[4];
    StoreU32(raw, value);
    return Append(raw, sizeof raw);
}

bool WorkFile::ReadU16At(std::uint64_t offset, std::uint16_t& value) {
    std::uint8_t raw[2];
    return ReadAt(offset, raw, sizeof raw) && ReadU16(raw, sizeof raw, 0, value);
}

bool WorkFile::ReadU32At(std::uint64_t offset, std::uint32_t& value) {
    std::uint8_t raw[4];
    return ReadAt(offset, raw, sizeof raw) && ReadU32(raw, sizeof raw, 0, value);
}

bool WorkFile::WriteU16At(std::uint64_t offset, std::uint16_t value) {
    std::uint8_t raw[2];
    StoreU16(raw, value);
    return WriteAt(offset, raw, sizeof raw);
}

bool WorkFile::WriteU32At(std::uint64_t offset, std::uint32_t value) {
    std::uint8_t raw[4];
    StoreU32(raw, value);
    return WriteAt(offset, raw, sizeof raw);
}

bool WorkFile::AppendWords(const std::vector<std::uint16_t>& words) {
    Bytes raw;
    raw.reserve(2 * words.size());
    for (std::uint16_t word : words)
        PutU16(raw, word);
    // All words go out in one write; an empty list writes nothing and succeeds if the file is
    // open.
    return Append(raw.data(), raw.size());
}

// `offset` counts bytes but `count` counts words: offset 6 and count 2 read bytes 6 to 9. On
// failure `words` keeps its old contents.
bool WorkFile::ReadWords(std::uint64_t offset, std::size_t count, std::vector<std::uint16_t>& words) {
    Bytes raw(2 * count);
    if (!ReadAt(offset, raw.data(), raw.size()))
        return false;
    words.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        ReadU16(raw.data(), raw.size(), 2 * i, words[i]);
    return true;
}

} // namespace toolkit
