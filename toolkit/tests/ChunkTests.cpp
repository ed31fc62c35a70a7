// The flat chunk container: search by length-skipping, reading into the caller's
// buffer, the two messages, and files that lie about their lengths.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "format/Chunk.h"

using namespace common;

namespace toolkit {
namespace {

// With 8-byte headers and no padding the chunks start at 0, 0 + 8 + 3 = 11 and 11 + 8 + 0 = 19,
// and the file ends at 19 + 8 + 5 = 32. The tests below rely on these positions.
Bytes ThreeChunks() {
    Bytes file;
    PutChunk(file, "AAAA", Bytes{1, 2, 3});        // odd length: no pad byte follows
    PutChunk(file, "BBBB", Bytes{});
    PutChunk(file, "CCCC", Bytes{9, 8, 7, 6, 5});
    return file;
}

TEST(ChunkSearch, FindsEachChunkAtItsOffset) {
    Bytes file = ThreeChunks();
    MemorySource source(file);
    EXPECT_EQ(FindChunk(source, "AAAA"), std::optional<std::uint64_t>(0));
    EXPECT_EQ(FindChunk(source, "BBBB"), std::optional<std::uint64_t>(11));
    EXPECT_EQ(FindChunk(source, "CCCC"), std::optional<std::uint64_t>(19));
    EXPECT_EQ(FindChunk(source, "DDDD"), std::nullopt);
}

// A search that cannot go on ends as "not found", the same result as for a chunk that is absent.
// In the last case BBBB does lie at offset 8, but the search steps by the declared length of AAAA
// and so lands past the end.
TEST(ChunkSearch, StopsWhenTheFileEndsOrLies) {
    struct Case { const char* what; Bytes file; const char* id; };
    Bytes cutId = ThreeChunks();
    cutId.insert(cutId.end(), {'D', 'D'});  // fewer than 4 identifier bytes left
    Bytes cutLength = ThreeChunks();
    cutLength.insert(cutLength.end(), {'X', 'X', 'X', 'X', 1});
    Bytes hugeLength;
    PutChunkHeader(hugeLength, "AAAA", 0xFFFFFFF0u);
    PutChunk(hugeLength, "BBBB", Bytes{1});
    const Case cases[] = {
        {"empty file", Bytes{}, "AAAA"},
        {"identifier cut", cutId, "DDDD"},
        {"length cut", cutLength, "YYYY"},
        {"length beyond the file", hugeLength, "BBBB"},
    };
    for (const Case& c : cases) {
        MemorySource source(c.file);
        EXPECT_EQ(FindChunk(source, c.id), std::nullopt) << c.what;
    }
}

TEST(ChunkRead, ReadsDataIntoTheCallersBuffer) {
    Bytes file = ThreeChunks();
    MemorySource source(file);
    // The old content must be replaced, not added to; the second read then has to leave the buffer
    // empty again.
    Bytes data{42};
    std::uint64_t offset = 0;
    // The last argument receives the position of the chunk's header, 19, not that of its data at
    // 27.
    ASSERT_EQ(ReadChunk(source, "CCCC", data, nullptr, true, &offset), ChunkStatus::Ok);
    EXPECT_EQ(offset, 19u);
    EXPECT_EQ(data, (Bytes{9, 8, 7, 6, 5}));
    ASSERT_EQ(ReadChunk(source, "BBBB", data, nullptr), ChunkStatus::Ok);
    EXPECT_TRUE(data.empty());
}

TEST(ChunkRead, MissingAndShortChunksGiveTheirMessages) {
    Bytes file = ThreeChunks();
    file.resize(file.size() - 1);  // CCCC one byte shorter than its length
    MemorySource source(file);
    std::vector<std::string> messages;
    MessageSink sink = [&](const std::string& text) { messages.push_back(text); };
    Bytes data;

    EXPECT_EQ(ReadChunk(source, "DDDD", data, sink), ChunkStatus::NotFound);
    // With the fifth argument false a chunk that is not found is not reported, which is why three
    // failed reads leave two messages.
    EXPECT_EQ(ReadChunk(source, "DDDD", data, sink, false), ChunkStatus::NotFound);
    EXPECT_EQ(ReadChunk(source, "CCCC", data, sink), ChunkStatus::Short);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(messages, (std::vector<std::string>{"Chunk DDDD not found in user bank", "Problem in reading  CCCC chunk "}));
}

// The declared length has to be compared with the bytes left, here 1, before the buffer grows. A
// capacity of 0 proves that no memory was requested for the 4 GB the header claims.
TEST(ChunkRead, HugeLengthIsShortWithoutAllocating) {
    Bytes file;
    PutChunkHeader(file, "PARA", 0xFFFFFFFFu);
    file.push_back(0);
    MemorySource source(file);
    Bytes data;
    EXPECT_EQ(ReadChunkAt(source, 0, data), ChunkStatus::Short);
    EXPECT_EQ(data.capacity(), 0u);
}

TEST(ChunkList, WalksEveryChunkAndRefusesOneThatRunsPastTheEnd) {
    Bytes file = ThreeChunks();
    MemorySource source(file);
    std::vector<ChunkHeader> chunks;
    std::string error;
    ASSERT_TRUE(ListChunks(source, chunks, error)) << error;
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[2].id, "CCCC");
    EXPECT_EQ(chunks[2].length, 5u);
    EXPECT_EQ(chunks[2].End(), file.size());

    // One stray byte makes 33, too few for a header at offset 32. Cutting two then leaves 31, one
    // less than CCCC needs. A new source is made after each change to the bytes.
    file.push_back('Z');
    MemorySource cut(file, "bank.94b");
    EXPECT_FALSE(ListChunks(cut, chunks, error));
    EXPECT_EQ(error, "bank.94b: chunk header cut at offset 32");
    file.resize(file.size() - 2);
    MemorySource longer(file, "bank.94b");
    EXPECT_FALSE(ListChunks(longer, chunks, error));
    EXPECT_EQ(error, "bank.94b: chunk CCCC at offset 19 is longer than the file");
}

TEST(ChunkFiles, SearchAndReadWorkOnFilesAndSlices) {
    testing::TempDir dir;
    const std::string path = dir.File("three.94k");
    Bytes outer;
    PutChunk(outer, "HEAD", Bytes{0, 0});
    PutChunk(outer, ".94I", ThreeChunks());
    testing::WriteFile(path, outer);

    FileSource file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.Size(), outer.size());
    const std::optional<std::uint64_t> inner = FindChunk(file, ".94I");
    ASSERT_TRUE(inner);
    // The slice covers just the data of .94I, past its 8-byte header, so the chunks inside are
    // searched as if they were a file of their own. At the outer level CCCC is not a chunk, only
    // part of the data of .94I.
    SliceSource slice(file, *inner + kChunkHeaderSize, ThreeChunks().size());
    Bytes data;
    ASSERT_EQ(ReadChunk(slice, "CCCC", data, nullptr), ChunkStatus::Ok);
    EXPECT_EQ(data, (Bytes{9, 8, 7, 6, 5}));
    EXPECT_FALSE(FileSource().Open(dir.File("missing.94k")));
}

} // namespace
} // namespace toolkit
