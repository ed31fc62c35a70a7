// bankinfo's description of a compiled bank.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BankInfo.h"
#include "common/Process.h"
#include "format/Bank94k.h"

using namespace common;

namespace {

using namespace toolkit;

// Builds the smallest bank that still has both kinds of assignment, two kinds of relocation,
// parameters and samples. The tests below depend on its exact layout of 102 bytes, so a change
// here shifts the offsets they expect.
Bytes SmallBank() {
    Bytes source;
    PutPrio(source, "drums", 1);
    Bytes parameters(8, 0);
    Bytes samples(4, 0);
    // The parts hold plain pointers to the parameter and sample sources, so these locals must live
    // until MakeBinary returns.
    MemorySource sourceFile(source);
    MemorySource parameterFile(parameters);
    MemorySource sampleFile(samples);
    CompiledBankParts parts;
    // Program 1, variation 2, page 0, word 3; the order of the values is the one the description
    // prints.
    parts.instruments = {{1, 2, 0, 3}};
    parts.drums = {{0, 0, 0, 1}};
    parts.relocations = {{2, kRelocParameter, 0}, {4, kRelocSample, 0}};
    parts.parameterFile = &parameterFile;
    parts.parameterSize = parameters.size();
    parts.sampleFile = &sampleFile;
    parts.sampleSize = samples.size();
    parts.largeWaveFlag = 2;
    Bytes out;
    VectorSink sink(out);
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(MakeBinary(sourceFile, sink, parts, nullptr));
    return out;
}

// Compares the whole text, so spacing and the order of lines count too. The name comes back padded
// to eight characters, and the samples end the file: 98 + 4 = 102.
TEST(BankInfo, DescribesEveryPart) {
    const Bytes file = SmallBank();
    CompiledBank bank;
    std::string error;
    ASSERT_TRUE(ReadCompiledBank(file.data(), file.size(), "x", bank, error)) << error;
    EXPECT_EQ(bankinfo::Describe(bank, file.size(), true),
              "size 102 bytes\n"
              "name \"drums   \" flag 0x01\n"
              "IMAP: 1 instrument assignments, 1 drum-set assignments\n"
              "  program   1 variation   2 -> page 0 word 0x0003\n"
              "  drum set program   0 -> page 0 word 0x0001\n"
              "RLOC: 2 relocations (kind 0: 1, kind 3: 1, kind 4: 0)\n"
              "  PARA word 0x000001 kind 0 page 0x00\n"
              "  PARA word 0x000002 kind 3 page 0x00\n"
              "PARA: 8 bytes at offset 70, 1 pages\n"
              "SIZE: large-wave flag 2\n"
              "SAMP: 4 bytes at offset 98, 1 pages\n");
}

TEST(BankInfo, FilesAreCheckedFirst) {
    // The process id keeps test runs that go on at the same time out of each other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quadrel_bankinfo_files_" + std::to_string(common::CurrentProcessId()));
    std::filesystem::create_directories(dir);
    const std::string good = (dir / "good.94b").string();
    const std::string bad = (dir / "bad.94b").string();
    Bytes file = SmallBank();
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before it is read back.
    std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // One byte past the end of the good bank; its offset is the old size, 102, which is what the
    // error must name.
    file.push_back(1);
    std::ofstream(bad, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    std::string text;
    EXPECT_TRUE(bankinfo::DescribeFile(good, false, text));
    EXPECT_EQ(text.find(good + "\nsize 102 bytes\n"), 0u);
    // Without the relocations flag the single relocation lines stay out, though the counts remain.
    EXPECT_EQ(text.find("PARA word"), std::string::npos);
    EXPECT_FALSE(bankinfo::DescribeFile(bad, false, text));
    EXPECT_EQ(text, bad + ": unexpected data at offset 102");
    EXPECT_FALSE(bankinfo::DescribeFile((dir / "missing.94b").string(), false, text));
    EXPECT_EQ(text, "cannot read " + (dir / "missing.94b").string());
    std::filesystem::remove_all(dir);
}

// The toy bank above holds its chunks in order but breaks what they must hold: its one
// instrument's split table, at word 3, runs past PARA.
TEST(BankInfo, CheckNamesTheFirstRuleBroken) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quadrel_bankinfo_check";
    std::filesystem::create_directories(dir);
    const std::string toy = (dir / "toy.94b").string();
    const Bytes file = SmallBank();
    std::ofstream(toy, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    std::string text;
    // The structure alone is good enough to describe, which shows that the check below is the
    // stricter of the two.
    EXPECT_TRUE(bankinfo::DescribeFile(toy, false, text)) << text;
    EXPECT_FALSE(bankinfo::CheckFile(toy, text));
    // Offset 76 is the place of the split table: PARA starts at 70 and word 3 is 6 bytes further
    // on.
    EXPECT_EQ(text, toy + ": offset 76: the split table of program 1 runs past its page");
    EXPECT_FALSE(bankinfo::CheckFile((dir / "missing.94b").string(), text));
    EXPECT_EQ(text, "cannot read " + (dir / "missing.94b").string());
    std::filesystem::remove_all(dir);
}

} // namespace
