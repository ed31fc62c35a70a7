/*
 * Presents written bytes and borrowed ranges as one continuous file. Each write is recorded as a
 * piece saying where its bytes lie: in memory, in the working file or in another source. Pieces
 * are only appended, so they stay sorted and without gaps, which lets ReadAt find its place by
 * binary search. Finish must come between writing and reading for spilled bytes to be readable,
 * and Clear starts the cycle again.
 */
#include "format/PieceFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace toolkit {

PieceFile::PieceFile(std::string name, std::string spillPath, std::size_t memoryBudget)
    : name_(std::move(name)), spillPath_(std::move(spillPath)), budget_(memoryBudget) {}

PieceFile::~PieceFile() { Clear(); }

void PieceFile::Clear() {
    static_cast<void>(spill_.Close());
    spillSource_.Close();
    // A failed first write may leave a file behind with nothing counted, so an error also triggers
    // the removal. If neither holds, the path is left alone.
    if (spillWritten_ != 0 || error_ != 0)
        static_cast<void>(std::remove(spillPath_.c_str()));
    pieces_.clear();
    memory_.clear();
    spillWritten_ = 0;
    size_ = 0;
    finished_ = false;
    error_ = 0;
}

// Neighbouring ranges of the same place become one piece.
void PieceFile::Add(Kind kind, ByteSource* source, std::uint64_t offset, std::uint64_t size) {
    if (!pieces_.empty()) {
        Piece& last = pieces_.back();
        // Ten bytes at memory offset 0 followed by six at offset 10 become one piece of 16.
        if (last.kind == kind && last.source == source && last.offset + last.size == offset) {
            last.size += size;
            size_ += size;
            return;
        }
    }
    pieces_.push_back({size_, size, kind, source, offset});
    size_ += size;
}

void PieceFile::FailedSpill() {
    // The first error is kept, and EIO stands in when the sink reports none, so a failure cannot
    // leave `error_` at 0.
    if (error_ == 0)
        error_ = spill_.Error() != 0 ? spill_.Error() : EIO;
}

bool PieceFile::Spill(const void* data, std::size_t count) {
    if (spillWritten_ == 0 && !spill_.Create(spillPath_)) {
        FailedSpill();
        return false;
    }
    if (!spill_.Write(data, count)) {
        FailedSpill();
        return false;
    }
    Add(Kind::Spill, nullptr, spillWritten_, count);
    spillWritten_ += count;
    return true;
}

bool PieceFile::Write(const void* data, std::size_t count) {
    if (finished_ || error_ != 0)
        return false;
    if (count == 0)
        return true;
    // A write is not split: with a budget of 100 and 90 bytes held, 20 more go to the working
    // file, yet a later 10 still fit in memory.
    if (memory_.size() + count > budget_)
        return Spill(data, count);
    const std::size_t at = memory_.size();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    try {
        memory_.insert(memory_.end(), bytes, bytes + count);
    } catch (const std::bad_alloc&) {
        return Spill(data, count);
    }
    Add(Kind::Memory, nullptr, at, count);
    return true;
}

CopyStatus PieceFile::WriteFrom(ByteSource& source, std::uint64_t offset, std::uint64_t size) {
    if (finished_ || error_ != 0)
        return CopyStatus::ShortWrite;
    // Testing the offset first keeps the subtraction from wrapping, and no sum is formed that
    // could overflow.
    if (offset > source.Size() || size > source.Size() - offset)
        return CopyStatus::ShortRead;
    if (size != 0)
        Add(Kind::Reference, &source, offset, size);
    return CopyStatus::Ok;
}

bool PieceFile::Finish() {
    if (finished_)
        return error_ == 0;
    finished_ = true;
    if (error_ != 0)
        return false;
    if (spillWritten_ == 0)
        return true;
    // The sink is closed before the same path is opened for reading, and a failed close counts as
    // a failed spill.
    if (!spill_.Close()) {
        FailedSpill();
        return false;
    }
    if (!spillSource_.Open(spillPath_)) {
        error_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

std::size_t PieceFile::ReadAt(std::uint64_t offset, void* dest, std::size_t count) {
    auto* out = static_cast<std::uint8_t*>(dest);
    std::size_t done = 0;
    // This finds the first piece starting beyond `offset`; the one before it holds the byte. With
    // starts 0, 16 and 40, offset 20 finds 40 and steps back to 16.
    auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                                  [](std::uint64_t at, const Piece& p) { return at < p.start; });
    if (piece == pieces_.begin())
        return 0;
    for (--piece; piece != pieces_.end() && done < count && offset < size_; ++piece) {
        const std::uint64_t within = offset - piece->start;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, piece->size - within));
        const std::uint64_t from = piece->offset + within;
        std::size_t got = 0;
        switch (piece->kind) {
        case Kind::Memory:
            std::memcpy(out + done, memory_.data() + from, n);
            got = n;
            break;
        case Kind::Spill:
            got = finished_ ? spillSource_.ReadAt(from, out + done, n) : 0;
            break;
        case Kind::Reference:
            got = piece->source->ReadAt(from, out + done, n);
            break;
        }
        done += got;
        offset += got;
        // Going on after a short read would leave `offset` below the next piece's start, and
        // `within` would wrap.
        if (got != n)
            break;
    }
    return done;
}

} // namespace toolkit
