// The job around a compile: its report, the choice by the input's extension, and the
// files ClearFiles removes.
#include <gtest/gtest.h>

#include <filesystem>

#include "CompilerTestKit.h"
#include "common/Text.h"
#include "compiler/CompileJob.h"

namespace toolkit {
namespace {

// A job set up on files in the test's directory, with its messages and progress recorded. The
// handlers hold `this`, so an object of this type must not be copied or moved once built.
struct Job {
    explicit Job(const TempDir& dir, const std::string& input) {
        job.Settings().input = dir.File(input);
        job.Settings().output = dir.File("out.94b");
        job.Settings().workDirectory = common::DirectoryOf(job.Settings().input);
        job.SetMessages([this](const std::string& text) { messages.push_back(text); });
        job.SetProgress([this](const std::string& text) {
            progress.push_back(text);
            // Returning false lets the job continue.
            return false;
        });
    }
    CompileJob job;
    std::vector<std::string> messages;
    std::vector<std::string> progress;
};

// Letter case does not matter, and only the end of the path counts: neither a folder called 94k
// nor an inner ".dls" decides the kind.
TEST(CompileJob, ChoosesByTheExtension) {
    struct Case {
        const char* path;
        InputKind kind;
    };
    const Case cases[] = {
        {"c:\\banks\\Piano.94K", InputKind::UserBank}, {"c:\\dls\\piano.94k", InputKind::UserBank},
        {"c:\\94k\\gm.DLS", InputKind::Dls},           {"gm.dls.bak", InputKind::Unknown},
        {"c:\\dls94k\\readme", InputKind::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyInput(c.path), c.kind) << c.path;
}

TEST(CompileJob, CompilesAUserBankAndWritesTheReport) {
    TempDir dir;
    const WaveFile wave = MakeWave("w", 8, 1);
    WriteFile(dir.File("bank.94k"), BuildUserBank({MakeInstrument("Kick", {&wave})}, {wave}, "Kick $ins 0\nKick $ins 1\n"));
    Job run(dir, "bank.94k");
    EXPECT_EQ(run.job.Run(), JobResult::Succeeded);
    EXPECT_TRUE(run.messages.empty());
    EXPECT_TRUE(std::filesystem::exists(dir.File("out.94b")));
    // The report is not one of the compile's working files, so it outlives a successful run.
    EXPECT_TRUE(std::filesystem::exists(dir.File("Report.txt")));
    EXPECT_EQ(run.progress.front(), "Compiling waves:\t0 %\n");
    EXPECT_EQ(run.progress.back(), "Ready");
}

// The inputs fail at different points: no extraction is set, the extension is unknown, the file is
// missing, or the bank has no contents.
TEST(CompileJob, FailuresAreReported) {
    struct Case {
        const char* input;
        const char* message;
    };
    const Case cases[] = {
        {"gm.dls", "DLS extraction is not available ("},
        {"notes.txt", "Neither a .dls, .sf2, .rmi nor a .94k file ("},
        {"missing.94k", "Can't open "},
        {"empty.94k", "Chunk PCMX not found in user bank"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Written for every case but used only by the last. Neither gm.dls nor missing.94k is
        // created.
        WriteFile(dir.File("empty.94k"), {});
        Job run(dir, c.input);
        EXPECT_EQ(run.job.Run(), JobResult::Failed) << c.input;
        // Exactly one message, so a failure is not announced a second time on the way out.
        ASSERT_EQ(run.messages.size(), 1u) << c.input;
        EXPECT_EQ(run.messages[0].rfind(c.message, 0), 0u) << run.messages[0];
        EXPECT_EQ(testing::ReadTextFile(dir.File("Report.txt")).rfind(c.message, 0), 0u) << c.input;
    }
}

// gm.dls does not exist on disk; the callback alone decides the result. What it notes through the
// job's output must be the entire report.
TEST(CompileJob, ADlsInputRunsTheExtractionWhenThereIsOne) {
    TempDir dir;
    Job run(dir, "gm.dls");
    std::string seen;
    run.job.SetDlsExtraction([&seen](CompileJob& job) {
        seen = job.Settings().input;
        job.Output().Note("extracted\n");
        return true;
    });
    EXPECT_EQ(run.job.Run(), JobResult::Succeeded);
    EXPECT_EQ(seen, dir.File("gm.dls"));
    EXPECT_EQ(testing::ReadTextFile(dir.File("Report.txt")), "extracted\n");
}

TEST(CompileJob, WithoutItsReportTheJobDoesNothing) {
    TempDir dir;
    Job run(dir, "bank.94k");
    // Replaces the directory the constructor derived from the input. The report cannot be created
    // there, and that ends the run before the equally missing bank.94k is noticed.
    run.job.Settings().workDirectory = dir.File("no-such-folder/");
    EXPECT_EQ(run.job.Run(), JobResult::NoReport);
    EXPECT_TRUE(run.progress.empty());
    EXPECT_TRUE(run.messages.empty());
}

// The four names are exactly those in kJobLeftovers. The user bank beside them stands for files
// that must survive.
TEST(CompileJob, ClearFilesRemovesTheLeftoversOnly) {
    TempDir dir;
    for (const char* name : {"94L.tmp", "94i.tmp", "smp.tmp", "Report.txt", "keep.94k"})
        WriteFile(dir.File(name), {1});
    CompileJob::ClearFiles(dir.File(""));
    for (const char* name : {"94L.tmp", "94i.tmp", "smp.tmp", "Report.txt"})
        EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
    EXPECT_TRUE(std::filesystem::exists(dir.File("keep.94k")));
}

} // namespace
} // namespace toolkit
