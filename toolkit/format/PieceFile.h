// A file made of pieces and read in place of a file on disk, so that data another source
// already holds is not copied to make it: the bytes written to it are kept in memory up
// to a budget and beyond it in a working file, and the ranges handed to WriteFrom stay
// references to their source. It is written as a sink, then, after Finish, read as a
// source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/ByteStream.h"

namespace toolkit {

// Written bytes a PieceFile keeps in memory before it turns to its working file.
constexpr std::size_t kPieceMemory = 0x200000;

class PieceFile : public ByteSink, public ByteSource {
public:
    // `name` is the file name messages use. `spillPath` is the working file for the bytes
    // written beyond `memoryBudget`: created when first needed, removed by Clear and by
    // the destructor.
    PieceFile(std::string name, std::string spillPath, std::size_t memoryBudget = kPieceMemory);
    ~PieceFile() override;
    PieceFile(const PieceFile&) = delete;
    PieceFile& operator=(const PieceFile&) = delete;

    bool Write(const void* data, std::size_t count) override;
    // Keeps a reference to the range; the source must outlive the PieceFile's use.
    CopyStatus WriteFrom(ByteSource& source, std::uint64_t offset, std::uint64_t size) override;
    std::uint64_t Written() const override { return size_; }
    // Empties it to be written again, removing the working file.
    void Clear();
    // Ends the writing; the working file is opened for reading. False, with Error, when
    // it cannot be. Writes after it fail.
    bool Finish();
    // The C library error (errno) of the working file's first failure; 0 when none.
    int Error() const { return error_; }
    // Whether some written bytes went to the working file.
    bool Spilled() const { return spillWritten_ != 0; }

    std::uint64_t Size() const override { return size_; }
    // Before Finish, the working file's pieces read as nothing.
    std::size_t ReadAt(std::uint64_t offset, void* dest, std::size_t count) override;
    const std::string& Name() const override { return name_; }

private:
    enum class Kind { Memory, Spill, Reference };
    struct Piece {
        std::uint64_t start;  // in this file
        std::uint64_t size;
        Kind kind;
        ByteSource* source;   // for a reference
        std::uint64_t offset; // in the memory, the working file or the source
    };
    void Add(Kind kind, ByteSource* source, std::uint64_t offset, std::uint64_t size);
    bool Spill(const void* data, std::size_t count);
    void FailedSpill();

    std::string name_;
    std::string spillPath_;
    std::size_t budget_;
    std::vector<Piece> pieces_;
    common::Bytes memory_;
    FileSink spill_;
    FileSource spillSource_;
    std::uint64_t spillWritten_ = 0;
    std::uint64_t size_ = 0;
    bool finished_ = false;
    int error_ = 0;
};

} // namespace toolkit
