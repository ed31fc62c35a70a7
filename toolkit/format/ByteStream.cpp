/*
 * Moves bytes between random-access sources and append-only sinks. Source reads clip a request to
 * what lies past the offset and report the shortfall through their return value, which ReadExact
 * turns into a yes or no. The file source keeps a read window and a remembered file position, and
 * the file sink gathers small writes that reach the disk on a flush or close. The copy and fill
 * helpers at the end work on the abstract interfaces alone, one block at a time.
 */
#include "format/ByteStream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <new>

using namespace common;

namespace toolkit {

std::size_t MemorySource::ReadAt(std::uint64_t offset, void* dest, std::size_t count) {
    if (offset >= size_)
        return 0;
    // The subtraction cannot wrap because offset is below size_ here, and taking the minimum in 64
    // bits keeps the narrowing cast lossless, as the result never exceeds count.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
    if (n != 0)
        std::memcpy(dest, data_ + offset, n);
    return n;
}

// Clips the slice once, at construction: 20 bytes from offset 90 of a 100-byte parent give a size
// of 10. A start at or past the parent's end leaves size 0, so every read returns nothing. The
// parent is held by reference and must outlive the slice.
SliceSource::SliceSource(ByteSource& parent, std::uint64_t offset, std::uint64_t size)
    : parent_(parent), offset_(offset), size_(0) {
    const std::uint64_t total = parent.Size();
    if (offset < total)
        size_ = std::min(size, total - offset);
}

std::size_t SliceSource::ReadAt(std::uint64_t offset, void* dest, std::size_t count) {
    if (offset >= size_)
        return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
    // The sum stays inside the parent, since offset is below size_ and the slice was cut to the
    // parent's size.
    return parent_.ReadAt(offset_ + offset, dest, n);
}

FileSource::~FileSource() { Close(); }

void FileSource::Close() {
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
    size_ = 0;
    position_ = 0;
    // A zero window size makes the window match no offset, so bytes of the old file cannot serve
    // the next one; the window's storage is kept for reuse.
    windowSize_ = 0;
}

bool FileSource::Open(const std::string& path) {
    Close();
    name_ = path;
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr)
        return false;
    // The window is the only buffer.
    if (std::setvbuf(file_, nullptr, _IONBF, 0) != 0 || std::fseek(file_, 0, SEEK_END) != 0) {
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    const long end = std::ftell(file_);
    if (end < 0) {
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    size_ = static_cast<std::uint64_t>(end);
    // Measuring the size left the file at its end, so the first read at offset 0 of a non-empty
    // file seeks.
    position_ = size_;
    return true;
}

std::size_t FileSource::ReadFile(std::uint64_t offset, void* dest, std::size_t count) {
    if (offset != position_) {
        // Offsets travel as long through fseek; bank files stay far below that.
        if (offset > static_cast<std::uint64_t>(LONG_MAX) ||
            std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0)
            return 0;
        position_ = offset;
    }
    const std::size_t n = std::fread(dest, 1, count, file_);
    // After a short read the real position is not relied on. ReadAt admits only offsets below
    // size_, so size_ + 1 can match none of them and forces a seek.
    if (n == count)
        position_ += n;
    else
        position_ = size_ + 1;  // unknown: the next read seeks
    return n;
}

std::size_t FileSource::ReadAt(std::uint64_t offset, void* dest, std::size_t count) {
    if (file_ == nullptr || offset >= size_)
        return 0;
    auto* out = static_cast<std::uint8_t*>(dest);
    std::size_t left = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
    std::size_t done = 0;
    // Each pass serves from the window, reads directly or refills. With the window holding 0 to
    // 0x1FFF, a read of 0x3000 bytes at 0x1000 copies 0x1000 from it; the remaining 0x2000 then go
    // straight into the caller's memory, leaving the window as it was.
    while (left != 0) {
        if (offset >= windowStart_ && offset - windowStart_ < windowSize_) {
            const std::size_t at = static_cast<std::size_t>(offset - windowStart_);
            const std::size_t n = std::min(left, windowSize_ - at);
            std::memcpy(out + done, window_.data() + at, n);
            done += n;
            offset += n;
            left -= n;
        } else if (left >= kReadWindow) {
            return done + ReadFile(offset, out + done, left);
        } else {
            if (window_.empty())
                window_.resize(kReadWindow);
            // The window starts at the wanted offset, so a non-empty refill always lets the next
            // pass copy something. A failed refill leaves size 0, and the bytes already copied are
            // still reported.
            windowStart_ = offset;
            windowSize_ = ReadFile(offset, window_.data(),
                                   static_cast<std::size_t>(std::min<std::uint64_t>(kReadWindow, size_ - offset)));
            if (windowSize_ == 0)
                return done;
        }
    }
    return done;
}

namespace {

constexpr std::size_t kCopyBlock = 0x20000;

} // namespace

CopyStatus ByteSink::WriteFrom(ByteSource& source, std::uint64_t offset, std::uint64_t size) {
    return CopyBytes(source, offset, size, *this, kCopyBlock);
}

bool VectorSink::Write(const void* data, std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out_.insert(out_.end(), bytes, bytes + count);
    return true;
}

FileSink::~FileSink() { Close(); }

bool FileSink::Create(const std::string& path) {
    // Closing first flushes what is pending for the previous file; only then are the counters and
    // the error cleared, so a caller who wants that file's outcome must call Close itself
    // beforehand.
    Close();
    written_ = 0;
    error_ = 0;
    buffered_ = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        Failed();
        return false;
    }
    if (!buffer_)
        buffer_.reset(new (std::nothrow) char[kWriteBuffer]);
    // Its own buffer is the only one.
    if (!buffer_ || std::setvbuf(file_, nullptr, _IONBF, 0) != 0) {
        // Recorded before Close, whose own library calls could change errno.
        Failed();
        Close();
        return false;
    }
    return true;
}

bool FileSink::Flush() {
    if (buffered_ == 0)
        return true;
    const bool ok = std::fwrite(buffer_.get(), 1, buffered_, file_) == buffered_;
    buffered_ = 0;
    if (!ok)
        Failed();
    return ok;
}

bool FileSink::Close() {
    if (file_ == nullptr)
        return true;
    const bool flushed = Flush();
    // fclose stands first in the condition so that the file is closed even when the flush failed.
    const bool ok = std::fclose(file_) == 0 && flushed;
    if (!ok)
        Failed();
    file_ = nullptr;
    return ok;
}

bool FileSink::Write(const void* data, std::size_t count) {
    if (file_ == nullptr)
        return false;
    if (count == 0)
        return true;
    // Flushing first keeps the bytes in order and makes room. A write of kWriteBuffer bytes or
    // more finds the buffer empty afterwards: any pending byte pushes the sum over the limit, so
    // nothing gathered can be overtaken by the direct write below.
    if (buffered_ + count > kWriteBuffer && !Flush())
        return false;
    if (count < kWriteBuffer) {
        std::memcpy(buffer_.get() + buffered_, data, count);
        buffered_ += count;
        // Counts bytes as soon as they are gathered, before they reach the file.
        written_ += count;
        return true;
    }
    const std::size_t n = std::fwrite(data, 1, count, file_);
    written_ += n;
    if (n != count)
        Failed();
    return n == count;
}

CopyStatus CopyBytes(ByteSource& source, std::uint64_t offset, std::uint64_t size, ByteSink& sink,
                     std::size_t block) {
    // A copy smaller than a block allocates only its own size. The block must not be 0, as the
    // loop advances by at most this length.
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(block, size));
    // Not cleared: every block is read into it before it is written.
    const std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[length == 0 ? 1 : length]);
    if (!buffer)
        return CopyStatus::NoMemory;
    while (size != 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, size));
        // A failure here or in the write leaves the earlier blocks in the sink; nothing is rolled
        // back.
        if (!source.ReadExact(offset, buffer.get(), n))
            return CopyStatus::ShortRead;
        if (!sink.Write(buffer.get(), n))
            return CopyStatus::ShortWrite;
        offset += n;
        size -= n;
    }
    return CopyStatus::Ok;
}

CopyStatus WriteZeros(ByteSink& sink, std::uint64_t count, std::size_t block) {
    Bytes zeros;
    try {
        // One zeroed block serves every write: 10,000 bytes in blocks of 4,096 go out as 4,096,
        // 4,096 and 1,808.
        zeros.assign(static_cast<std::size_t>(std::min<std::uint64_t>(block, count)), 0);
    } catch (const std::bad_alloc&) {
        return CopyStatus::NoMemory;
    }
    while (count != 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(zeros.size(), count));
        if (!sink.Write(zeros.data(), n))
            return CopyStatus::ShortWrite;
        count -= n;
    }
    return CopyStatus::Ok;
}

bool ReadAll(ByteSource& source, Bytes& data) {
    const std::uint64_t size = source.Size();
    // Matters where size_t is narrower than 64 bits: the cast below would otherwise cut the size
    // and read only part of the source.
    if (size > std::numeric_limits<std::size_t>::max())
        return false;
    try {
        data.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return source.ReadExact(0, data.data(), data.size());
}

} // namespace toolkit
