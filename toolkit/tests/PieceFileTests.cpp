// A file made of pieces: written bytes in memory or, beyond the budget, in a working
// file; ranges of other sources kept as references; read back as one source.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestFiles.h"
#include "format/PieceFile.h"

namespace toolkit {
namespace {

using common::Bytes;
using testing::ExpectEveryRangeReads;
using testing::TempDir;
using testing::ToBytes;

// Assembles a file from written bytes and from ranges of another source, then compares it with a
// plain byte vector built alongside. Written bytes stay in memory up to a budget and go to a
// working file beyond it, and the result must read the same either way. The order is write,
// Finish, read; Clear makes the object usable again. The last test covers bad ranges and a working
// file that cannot be created.
TEST(PieceFile, WrittenBytesAndReferencedRangesReadAsOneFile) {
    struct Case {
        const char* what;
        std::size_t budget;
        bool spills;
    };
    // With a budget of 6, "head" fits with 4 bytes, and "mid" brings the total to 7 and forces the
    // working file. Referenced ranges need no such space.
    for (const Case c : {Case{"in memory", kPieceMemory, false}, Case{"beyond a budget of 6 bytes", 6, true},
                         Case{"all in the working file", 0, true}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string spill = dir.File("bank.94K.tmp");
        Bytes samples = ToBytes("0123456789");
        MemorySource source(samples);
        Bytes expected;
        {
            // Lives in an inner block, so that the check after it sees what the destructor did
            // with the working file.
            PieceFile file("bank.94K", spill, c.budget);
            // An ASSERT inside a lambda leaves only the lambda, not the whole test.
            const auto write = [&](const std::string& text) {
                ASSERT_TRUE(file.Write(text.data(), text.size()));
                expected.insert(expected.end(), text.begin(), text.end());
            };
            const auto refer = [&](std::size_t offset, std::size_t size) {
                ASSERT_EQ(file.WriteFrom(source, offset, size), CopyStatus::Ok);
                expected.insert(expected.end(), samples.begin() + static_cast<std::ptrdiff_t>(offset),
                                samples.begin() + static_cast<std::ptrdiff_t>(offset + size));
            };
            // The pieces add up to "head23456mid789tail!", 20 bytes. The empty write and the empty
            // range must add nothing.
            write("head");
            refer(2, 5);
            write("");
            write("mid");
            refer(7, 3);
            refer(0, 0);
            write("tail!");
            EXPECT_EQ(file.Written(), expected.size());
            ASSERT_TRUE(file.Finish());
            EXPECT_EQ(file.Spilled(), c.spills);
            EXPECT_EQ(std::filesystem::exists(spill), c.spills);
            ExpectEveryRangeReads(file, expected);
            EXPECT_EQ(file.Name(), "bank.94K");

            // The samples are referred to, not copied.
            samples[3] = 'x';
            // Sample 3 is the second byte of the range that starts at 2, and "head" takes four
            // bytes before it: 4 + 1 = 5. The source must therefore stay alive and unchanged while
            // the file is read.
            expected[5] = 'x';
            ExpectEveryRangeReads(file, expected);
            // Finish closes the file to further writes.
            EXPECT_FALSE(file.Write("late", 4));
        }
        EXPECT_FALSE(std::filesystem::exists(spill));
    }
}

TEST(PieceFile, ClearStartsItAgainAndRemovesTheWorkingFile) {
    TempDir dir;
    const std::string spill = dir.File("bank.94K.tmp");
    // A budget of 0 sends even the first byte to the working file.
    PieceFile file("bank.94K", spill, 0);
    ASSERT_TRUE(file.Write("first", 5));
    ASSERT_TRUE(std::filesystem::exists(spill));
    // Before Finish, what went to the working file does not read yet.
    char byte = 0;
    EXPECT_EQ(file.ReadAt(0, &byte, 1), 0u);
    file.Clear();
    EXPECT_FALSE(std::filesystem::exists(spill));
    EXPECT_EQ(file.Size(), 0u);
    // Writing works again after Clear, and the working file is made anew under the same path.
    ASSERT_TRUE(file.Write("again", 5));
    ASSERT_TRUE(file.Finish());
    ExpectEveryRangeReads(file, ToBytes("again"));
}

TEST(PieceFile, RangesOutsideTheSourceAndAWorkingFileThatCannotBeMadeFail) {
    TempDir dir;
    const Bytes samples = ToBytes("abc");
    MemorySource source(samples);
    PieceFile inMemory("bank.94K", dir.File("bank.94K.tmp"));
    // Two bytes from offset 2 would pass the end of the three samples.
    EXPECT_EQ(inMemory.WriteFrom(source, 2, 2), CopyStatus::ShortRead);
    // An empty range is refused too when its offset lies beyond the end, whereas the empty range
    // at offset 0 in the first test was accepted.
    EXPECT_EQ(inMemory.WriteFrom(source, 4, 0), CopyStatus::ShortRead);
    EXPECT_EQ(inMemory.Size(), 0u);

    // The folder "missing" does not exist. "ab" just fills the budget of 2, so the failure appears
    // only when "cd" needs the working file.
    PieceFile nowhere("bank.94K", dir.File("missing/bank.94K.tmp"), 2);
    EXPECT_TRUE(nowhere.Write("ab", 2));
    EXPECT_FALSE(nowhere.Write("cd", 2));
    EXPECT_NE(nowhere.Error(), 0);
    EXPECT_FALSE(nowhere.Write("e", 1));
    // The failure lasts: even a valid range, which would need no space, is now refused, and so is
    // Finish.
    EXPECT_EQ(nowhere.WriteFrom(source, 0, 1), CopyStatus::ShortWrite);
    EXPECT_FALSE(nowhere.Finish());
}

} // namespace
} // namespace toolkit
