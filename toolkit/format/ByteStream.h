// Random-access byte sources and sequential byte sinks: a file on disk, a buffer, or a
// slice of another source (a chunk inside a bank file). Formats read and write through
// these so the same code serves files, memory and fuzzing.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/ByteOrder.h"

namespace toolkit {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Reads up to `count` bytes at `offset`; returns how many were read (fewer at the end).
    virtual std::size_t ReadAt(std::uint64_t offset, void* dest, std::size_t count) = 0;
    // The file name used in messages.
    virtual const std::string& Name() const = 0;

    // Reads exactly `count` bytes; false when the source ends first.
    bool ReadExact(std::uint64_t offset, void* dest, std::size_t count) {
        return ReadAt(offset, dest, count) == count;
    }
};

// A buffer the caller keeps alive.
class MemorySource : public ByteSource {
public:
    MemorySource(const std::uint8_t* data, std::size_t size, std::string name = "memory")
        : data_(data), size_(size), name_(std::move(name)) {}
    explicit MemorySource(const common::Bytes& data, std::string name = "memory")
        : MemorySource(data.data(), data.size(), std::move(name)) {}

    std::uint64_t Size() const override { return size_; }
    std::size_t ReadAt(std::uint64_t offset, void* dest, std::size_t count) override;
    const std::string& Name() const override { return name_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::string name_;
};

// `size` bytes of another source from `offset` on, cut to what the parent holds.
class SliceSource : public ByteSource {
public:
    SliceSource(ByteSource& parent, std::uint64_t offset, std::uint64_t size);

    std::uint64_t Size() const override { return size_; }
    std::size_t ReadAt(std::uint64_t offset, void* dest, std::size_t count) override;
    const std::string& Name() const override { return parent_.Name(); }

private:
    ByteSource& parent_;
    std::uint64_t offset_;
    std::uint64_t size_;
};

// A file opened for binary reading; closed by the destructor. Reads go through a window
// of kReadWindow bytes read in one piece, so the many small reads of a format's fields
// cost no system call each; a read of a window or more goes straight to the file. The
// file is sought only when a read does not follow the one before.
constexpr std::size_t kReadWindow = 0x2000;

class FileSource : public ByteSource {
public:
    FileSource() = default;
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool Open(const std::string& path);
    void Close();
    std::uint64_t Size() const override { return size_; }
    std::size_t ReadAt(std::uint64_t offset, void* dest, std::size_t count) override;
    const std::string& Name() const override { return name_; }

private:
    // Reads `count` bytes at `offset` from the file itself.
    std::size_t ReadFile(std::uint64_t offset, void* dest, std::size_t count);

    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::string name_;
    std::uint64_t position_ = 0;  // where the file stands
    common::Bytes window_;
    std::uint64_t windowStart_ = 0;
    std::size_t windowSize_ = 0;
};

enum class CopyStatus { Ok, ShortRead, ShortWrite, NoMemory };

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Appends `count` bytes; false when fewer were written.
    virtual bool Write(const void* data, std::size_t count) = 0;
    // Bytes written so far.
    virtual std::uint64_t Written() const = 0;
    // Appends `size` bytes of `source` from `offset` on, copied in blocks. A sink that
    // keeps its contents as pieces (PieceFile) keeps a reference to them instead: the
    // source must then outlive what it holds.
    virtual CopyStatus WriteFrom(ByteSource& source, std::uint64_t offset, std::uint64_t size);
};

class VectorSink : public ByteSink {
public:
    explicit VectorSink(common::Bytes& out) : out_(out) {}
    bool Write(const void* data, std::size_t count) override;
    std::uint64_t Written() const override { return out_.size(); }

private:
    common::Bytes& out_;
};

// A file created (or truncated) for binary writing, small writes gathered in a buffer of
// kWriteBuffer bytes and larger ones written straight from the caller's data; closed by
// the destructor.
constexpr std::size_t kWriteBuffer = 0x20000;

class FileSink : public ByteSink {
public:
    FileSink() = default;
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    bool Create(const std::string& path);
    // Flushes and closes; false when the data could not all be written.
    bool Close();
    bool Write(const void* data, std::size_t count) override;
    std::uint64_t Written() const override { return written_; }
    // The C library error (errno) of the first create, write or close that failed; 0 when
    // none did.
    int Error() const { return error_; }

private:
    void Failed() {
        if (error_ == 0)
            error_ = errno;
    }
    bool Flush();

    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;  // not cleared: only what was written to it is used
    std::size_t buffered_ = 0;
    std::uint64_t written_ = 0;
    int error_ = 0;
};

// Copies `size` bytes of `source` from `offset` to `sink` in blocks of `block` bytes.
CopyStatus CopyBytes(ByteSource& source, std::uint64_t offset, std::uint64_t size, ByteSink& sink,
                     std::size_t block);

// Writes `count` zero bytes in blocks of `block` bytes.
CopyStatus WriteZeros(ByteSink& sink, std::uint64_t count, std::size_t block);

// Reads the whole source; false when it is larger than memory allows or reads short.
bool ReadAll(ByteSource& source, common::Bytes& data);

} // namespace toolkit
