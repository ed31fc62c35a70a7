// The compiled bank goes to its place only when whole: a failed compile leaves the bank
// that was there byte for byte and no partial file, and says why in the system's words.
#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "CompilerTestKit.h"

using namespace common;

namespace toolkit {
namespace {

const Bytes kOldBank = {'o', 'l', 'd', ' ', 'b', 'a', 'n', 'k'};

// Compiles a bank of one 60,000-sample wave (a sample image of about 120 KB) into `output`.
bool Compile(const TempDir& dir, const std::string& output, std::vector<std::string>& messages) {
    if (!std::filesystem::exists(dir.File("bank.94k"))) {
        const WaveFile wave = MakeWave("w", 60000, 1);
        WriteFile(dir.File("bank.94k"), BuildUserBank({MakeInstrument("Piano", {&wave})}, {wave}, "Piano $ins 0\n"));
    }
    CompileOutput out;
    out.messages = [&messages](const std::string& text) { messages.push_back(text); };
    CompileSettings settings;
    settings.workDirectory = dir.File("");
    BankCompiler compiler(settings, out);
    FileSource source;
    return source.Open(dir.File("bank.94k")) && compiler.Convert(source, output, false, 0);
}

TEST(CompiledBankFile, ReplacesTheOldBankWhenWhole) {
    TempDir dir;
    WriteFile(dir.File("out.94b"), kOldBank);
    std::vector<std::string> messages;
    ASSERT_TRUE(Compile(dir, dir.File("out.94b"), messages)) << (messages.empty() ? "" : messages[0]);
    const Bytes bank = ReadFileBytes(dir.File("out.94b"));
    EXPECT_GT(bank.size(), 120000u);
    EXPECT_EQ(std::string(bank.begin(), bank.begin() + 4), "PRIO");
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.94b.part")));
}

TEST(CompiledBankFile, ATargetThatCannotBeReplacedStaysAsItWas) {
    TempDir dir;
    // A folder of the bank's name cannot be replaced by a file.
    std::filesystem::create_directories(dir.File("out.94b"));
    WriteFile(dir.File("out.94b/inside"), kOldBank);
    std::vector<std::string> messages;
    EXPECT_FALSE(Compile(dir, dir.File("out.94b"), messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Can't write " + dir.File("out.94b") + ": ", 0), 0u) << messages[0];
    EXPECT_GT(messages[0].size(), ("Can't write " + dir.File("out.94b") + ": ").size());
    EXPECT_EQ(ReadFileBytes(dir.File("out.94b/inside")), kOldBank);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.94b.part")));
}

#ifndef _WIN32
// A disk that fills while the bank is written: the process may write files one byte
// shorter than the bank, room for every working file but not for the bank.
TEST(CompiledBankFile, AFullDiskKeepsTheOldBank) {
    TempDir dir;
    std::vector<std::string> first;
    ASSERT_TRUE(Compile(dir, dir.File("first.94b"), first));
    const rlim_t bankSize = static_cast<rlim_t>(std::filesystem::file_size(dir.File("first.94b")));
    WriteFile(dir.File("out.94b"), kOldBank);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {bankSize - 1, bankSize - 1};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<std::string> messages;
        const bool compiled = Compile(dir, dir.File("out.94b"), messages);
        const bool said = !messages.empty() && messages.back() == "Can't write " + dir.File("out.94b") + ": File too large";
        const bool kept = ReadFileBytes(dir.File("out.94b")) == kOldBank;
        const bool noPart = !std::filesystem::exists(dir.File("out.94b.part"));
        _exit(!compiled && said && kept && noPart ? 0 : 1 + (compiled ? 1 : 0) + (said ? 0 : 2) + (kept ? 0 : 4) +
                                                         (noPart ? 0 : 8));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 + compiled 1, no message 2, old bank changed 4, partial file left 8";
    EXPECT_EQ(ReadFileBytes(dir.File("out.94b")), kOldBank);
}
#endif

} // namespace
} // namespace toolkit
