// The compiler's files: working files created empty, then appended to, read and
// patched at any offset (the sample image, the parameter pages, the table-sharing
// files), and text files written line by line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/ByteOrder.h"
#include "format/ByteStream.h"

namespace toolkit {

// Owns one stdio stream, fully buffered in blocks of kStdioBuffer bytes.
constexpr std::size_t kStdioBuffer = 0x20000;

class StdioFile {
public:
    StdioFile() = default;
    ~StdioFile() { Close(); }
    StdioFile(const StdioFile&) = delete;
    StdioFile& operator=(const StdioFile&) = delete;

    // Creates (or truncates) `path` with the fopen mode `mode`.
    bool Create(const std::string& path, const char* mode);
    // Closes; false when buffered data could not be written.
    bool Close();
    std::FILE* Get() const { return file_; }

private:
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;  // not cleared: the stream fills it before use
};

// A text file written piece by piece in the system's text mode: the reports and
// "map.ini". Every write is flushed at once, so that what a failed job wrote is on disk
// whatever happens next.
class TextFile {
public:
    bool Create(const std::string& path) { return file_.Create(path, "w+"); }
    bool Close() { return file_.Close(); }
    bool Write(const std::string& text);

private:
    StdioFile file_;
};

class WorkFile : public ByteSink {
public:
    // Creates (or truncates) the file for reading and writing.
    bool Create(const std::string& path);
    // Closes; false when buffered data could not be written.
    bool Close() { return file_.Close(); }
    bool IsOpen() const { return file_.Get() != nullptr; }
    const std::string& Path() const { return path_; }
    std::uint64_t Size() const { return size_; }

    bool Append(const void* data, std::size_t count) { return WriteAt(size_, data, count); }
    bool Write(const void* data, std::size_t count) override { return Append(data, count); }
    std::uint64_t Written() const override { return size_; }
    bool AppendZeros(std::uint64_t count);
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t count);
    // Reads exactly `count` bytes; false when the file ends first.
    bool ReadAt(std::uint64_t offset, void* dest, std::size_t count);

    // Little-endian records.
    bool AppendU16(std::uint16_t value);
    bool AppendU32(std::uint32_t value);
    bool ReadU16At(std::uint64_t offset, std::uint16_t& value);
    bool ReadU32At(std::uint64_t offset, std::uint32_t& value);
    bool WriteU16At(std::uint64_t offset, std::uint16_t value);
    bool WriteU32At(std::uint64_t offset, std::uint32_t value);
    bool AppendWords(const std::vector<std::uint16_t>& words);
    bool ReadWords(std::uint64_t offset, std::size_t count, std::vector<std::uint16_t>& words);

private:
    enum class Direction { None, Reading, Writing };
    // Moves the stream to `offset` for `direction`; a seek is made only when the stream is
    // elsewhere or changes direction (which the C library requires between a write and a
    // read), so that appends and sequential reads stay in the stream's buffer.
    bool Seek(std::uint64_t offset, Direction direction);

    StdioFile file_;
    std::string path_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    Direction direction_ = Direction::None;
};

} // namespace toolkit
