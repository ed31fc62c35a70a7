// The compiler's files: working files created empty, then appended to, read and
// patched at any offset (the sample image, the parameter pages, the table-sharing
// files), and text files written line by line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "format/ByteOrder.h"
#include "format/ByteStream.h"

namespace toolkit {

// A text file written line by line (in the system's text mode): the reports and "map.ini".
class TextFile : public ByteSink {
public:
    TextFile() = default;
    ~TextFile() override;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    bool Create(const std::string& path);
    bool Close();
    bool IsOpen() const { return file_ != nullptr; }
    bool Write(const void* data, std::size_t count) override;
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    std::uint64_t Written() const override { return written_; }

private:
    std::FILE* file_ = nullptr;
    std::uint64_t written_ = 0;
};

class WorkFile : public ByteSink {
public:
    WorkFile() = default;
    ~WorkFile() override;
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    // Creates (or truncates) the file for reading and writing.
    bool Create(const std::string& path);
    // Closes; false when buffered data could not be written.
    bool Close();
    bool IsOpen() const { return file_ != nullptr; }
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
    bool Seek(std::uint64_t offset);

    std::FILE* file_ = nullptr;
    std::string path_;
    std::uint64_t size_ = 0;
};

} // namespace toolkit
