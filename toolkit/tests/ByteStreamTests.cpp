// Files read through the read window and written through the write buffer: what is read
// or written is the file's bytes in order, whatever the sizes of the pieces.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "format/ByteStream.h"

namespace toolkit {
namespace {

using common::Bytes;
using testing::ReadFileBytes;
using testing::TempDir;

Bytes Pattern(std::size_t size, std::uint32_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}

TEST(FileSink, SmallAndLargeWritesReachTheFileInOrder) {
    const std::size_t sizes[] = {1, kWriteBuffer - 1, 2, kWriteBuffer, 0, kWriteBuffer + 1, 3, 2 * kWriteBuffer + 5, 7};
    TempDir dir;
    FileSink sink;
    ASSERT_TRUE(sink.Create(dir.File("out.bin")));
    Bytes expected;
    std::uint32_t seed = 1;
    for (std::size_t size : sizes) {
        const Bytes piece = Pattern(size, seed++);
        ASSERT_TRUE(sink.Write(piece.data(), piece.size())) << size;
        expected.insert(expected.end(), piece.begin(), piece.end());
        EXPECT_EQ(sink.Written(), expected.size());
    }
    ASSERT_TRUE(sink.Close());
    EXPECT_EQ(sink.Error(), 0);
    EXPECT_EQ(ReadFileBytes(dir.File("out.bin")), expected);
}

TEST(FileSource, ReadsAcrossAndBeyondTheWindowAreTheFilesBytes) {
    TempDir dir;
    const Bytes file = Pattern(3 * kReadWindow + 17, 7);
    testing::WriteFile(dir.File("in.bin"), file);
    FileSource source;
    ASSERT_TRUE(source.Open(dir.File("in.bin")));
    ASSERT_EQ(source.Size(), file.size());
    struct Read {
        std::uint64_t offset;
        std::size_t count;
    };
    // Small reads forward and back, reads that cross the window's end, reads of a window
    // or more, and reads running past the end of the file.
    const Read reads[] = {{0, 4},
                          {kReadWindow - 2, 4},
                          {10, 3},
                          {kReadWindow + 5, kReadWindow},
                          {3, 2 * kReadWindow},
                          {2 * kReadWindow + 1, 1},
                          {file.size() - 5, 10},
                          {file.size(), 1},
                          {kReadWindow, 1}};
    for (const Read& r : reads) {
        Bytes read(r.count, 0xEE);
        const std::size_t available =
            r.offset >= file.size() ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(r.count, file.size() - r.offset));
        ASSERT_EQ(source.ReadAt(r.offset, read.data(), r.count), available) << r.offset << "+" << r.count;
        EXPECT_TRUE(std::equal(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(available),
                               file.begin() + static_cast<std::ptrdiff_t>(r.offset)))
            << r.offset << "+" << r.count;
    }
}

} // namespace
} // namespace toolkit
