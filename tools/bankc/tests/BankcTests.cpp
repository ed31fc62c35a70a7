// The command-line compiler: its switches, the progress line, the report on the error
// stream and the exit codes, for user banks and for the real DLS collection.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "BankFixtures.h"
#include "Bankc.h"
#include "TestFiles.h"
#include "Unpack.h"
#include "card/BankPlacement.h"
#include "card/CardMemory.h"
#include "dls/tests/DlsBuilder.h"
#include "format/Bank94b.h"
#include "format/Bank94k.h"
#include "format/Chunk.h"

#ifndef QUADREL_DLS_FIXTURE
#error QUADREL_DLS_FIXTURE names the real collection
#endif

namespace bankc {
namespace {

using toolkit::testing::BuildUserBank;
using toolkit::testing::MakeInstrument;
using toolkit::testing::MakeWave;
using toolkit::testing::TempDir;
using toolkit::testing::WaveFile;

// Covers a value given in hexadecimal, the work directory taken from the input's path, and the
// command lines that must be refused.
TEST(BankcArguments, SwitchesAndPaths) {
    toolkit::JobSettings settings;
    std::string error;
    ASSERT_TRUE(ParseArguments({"--optimise", "--no-samples", "--block-size", "0x8000", "dir/a.94k", "b.94b"}, settings,
                               error));
    EXPECT_TRUE(settings.optimise);
    EXPECT_FALSE(settings.samples);
    EXPECT_TRUE(settings.parameters);
    EXPECT_EQ(settings.blockSizeLimit, 0x8000u);
    EXPECT_EQ(settings.input, "dir/a.94k");
    EXPECT_EQ(settings.output, "b.94b");
    EXPECT_EQ(settings.workDirectory, "dir/");
    EXPECT_FALSE(settings.keepDescription);
    // Parsed into the same settings on purpose: samples back to true and optimise back to false
    // show that each parse starts from the defaults.
    ASSERT_TRUE(ParseArguments({"--no-parameters", "--keep-description", "a.94k", "b.94b"}, settings, error));
    EXPECT_TRUE(settings.keepDescription);
    EXPECT_FALSE(settings.parameters);
    EXPECT_TRUE(settings.samples);
    EXPECT_FALSE(settings.optimise);
    EXPECT_EQ(settings.workDirectory, "");

    // In the fifth case the switch takes "a.94k" as its value and fails on that. "-1" would wrap
    // round without the sign check, and 4294967296 is one above the largest 32-bit value.
    const std::vector<std::vector<std::string>> bad = {
        {}, {"a.94k"}, {"a.94k", "b.94b", "c"}, {"--fast", "a.94k", "b.94b"},
        {"--block-size", "a.94k", "b.94b"}, {"a.94k", "b.94b", "--block-size"}, {"--block-size", "-1", "a", "b"},
        {"--block-size", "4294967296", "a", "b"},
    };
    for (const std::vector<std::string>& args : bad)
        EXPECT_FALSE(ParseArguments(args, settings, error)) << args.size();
}

// The first four spellings are the same size: 65536 x 1024 = 64 x 1024 x 1024 = 67108864.
TEST(BankcArguments, FitMemoryTakesBytesOrBinaryMultiples) {
    const std::vector<std::pair<std::string, std::uint64_t>> good = {
        {"67108864", 67108864u}, {"65536K", 67108864u}, {"64M", 67108864u}, {"64m", 67108864u}, {"1G", 1u << 30}};
    for (const auto& [text, bytes] : good) {
        toolkit::JobSettings settings;
        std::string error;
        ASSERT_TRUE(ParseArguments({"--fit-memory", text, "a.dls", "b.94b"}, settings, error)) << text << error;
        EXPECT_EQ(settings.fitMemory, bytes) << text;
        EXPECT_TRUE(settings.fitWaves);
    }
    toolkit::JobSettings settings;
    std::string error;
    ASSERT_TRUE(ParseArguments({"a.dls", "b.94b"}, settings, error));
    EXPECT_EQ(settings.fitMemory, 0u);
    EXPECT_FALSE(settings.fitWaves);
    // "4G" and 4294967296 are both exactly 4 GB, the first size refused. "64MB" has a letter too
    // many, "M" has no digits, and "0x100" stops being decimal at the x.
    for (const char* bad : {"0", "-1", "4G", "4294967296", "64MB", "M", "", "0x100"})
        EXPECT_FALSE(ParseArguments({"--fit-memory", bad, "a.dls", "b.94b"}, settings, error)) << bad;
    EXPECT_FALSE(ParseArguments({"a.dls", "b.94b", "--fit-memory"}, settings, error));
}

// Collects what a run writes. Both texts grow over repeated runs on one object, and writes counts
// the calls to the progress writer, not those to the error writer.
struct Output {
    std::string out;
    std::string err;
    std::size_t writes = 0;
    int Run(const std::vector<std::string>& args, bool terminal = true, Clock clock = Clock()) {
        return bankc::Run(
            args,
            [this](const std::string& text) {
                out += text;
                ++writes;
            },
            [this](const std::string& text) { err += text; }, terminal, std::move(clock));
    }
};

// A small user bank that compiles without anything to report, so the error text must be empty.
TEST(Bankc, CompilesShowingProgressOnOneLine) {
    TempDir dir;
    const WaveFile wave = MakeWave("w", 8, 1);
    toolkit::testing::WriteFile(dir.File("bank.94k"),
                                BuildUserBank({MakeInstrument("Kick", {&wave})}, {wave}, "Kick $ins 0\n"));
    Output output;
    EXPECT_EQ(output.Run({"--optimise", dir.File("bank.94k"), dir.File("bank.94b")}), kCompiled);
    EXPECT_EQ(output.err, "");
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with that text.
    EXPECT_EQ(output.out.rfind("\rCompiling waves: 0 %", 0), 0u);
    // The one line feed is the last character, written by ProgressLine::End. Everything before it
    // is a single line rewritten by carriage returns.
    EXPECT_EQ(output.out.find('\n'), output.out.size() - 1);
    const std::size_t last = output.out.rfind('\r');
    EXPECT_EQ(output.out.substr(last, 6), "\rReady");
    EXPECT_TRUE(std::filesystem::exists(dir.File("bank.94b")));
    // The report and the other working files are cleared once the compile has succeeded.
    for (const char* left : {"94L.tmp", "Report.txt", "map.ini", "pcm.tmp"})
        EXPECT_FALSE(std::filesystem::exists(dir.File(left))) << left;
}

// The list asks for "Snare" while the bank holds only "Kick", so the compile starts and then fails
// on the missing instrument.
TEST(Bankc, AFailedCompilePrintsTheReport) {
    TempDir dir;
    const WaveFile wave = MakeWave("w", 8, 1);
    toolkit::testing::WriteFile(dir.File("bank.94k"),
                                BuildUserBank({MakeInstrument("Kick", {&wave})}, {wave}, "Snare $ins 0\n"));
    Output output;
    EXPECT_EQ(output.Run({dir.File("bank.94k"), dir.File("bank.94b")}), kFailed);
    EXPECT_EQ(output.err, "error : instrument isn't in user bank (Snare)\n");
    // A failure returns before the working files are cleared, so map.ini is still there to look
    // at.
    EXPECT_TRUE(std::filesystem::exists(dir.File("map.ini")));
}

// The arguments are refused before a job runs, so there is no progress and the error text is
// exactly the message and the usage.
TEST(Bankc, ABadCommandLineShowsTheUsage) {
    Output output;
    EXPECT_EQ(output.Run({"--fast"}), kUsage);
    EXPECT_EQ(output.err, std::string("bankc: unknown switch --fast\n") + kUsageText);
    EXPECT_EQ(output.out, "");
}

// The report goes beside the input, and the folder "none" does not exist, so there is no report to
// print. Only the start of the message is compared, because the path changes with each run.
TEST(Bankc, AMissingFolderIsReported) {
    TempDir dir;
    Output output;
    EXPECT_EQ(output.Run({dir.File("none/bank.94k"), dir.File("bank.94b")}), kFailed);
    EXPECT_EQ(output.err.rfind("bankc: cannot write the report in ", 0), 0u) << output.err;
}

TEST(Bankc, ConvertsADlsCollectionStraightToACompiledBank) {
    TempDir dir;
    toolkit::testing::WriteFile(dir.File("gs.dls"), toolkit::testing::ReadFileBytes(QUADREL_DLS_FIXTURE));
    Output output;
    ASSERT_EQ(output.Run({dir.File("gs.dls"), dir.File("gs.94b")}), kCompiled) << output.err;
    // Nothing to reduce, cut or leave out in this set: the report is the summary alone.
    EXPECT_EQ(output.err,
              "converted: 32 instruments (0 reduced to fit, 0 dropped), 1 drum sets, 48 of 48 waves stored (0 used by "
              "no kept instrument left out), 0 cut to a sample page, 0 empty\n");
    // The extraction's steps, then the compile's, each replacing the last on one line.
    std::size_t previous = 0;
    // Each search finds a step's first appearance, and these places must not go backwards, so
    // extraction comes before compiling.
    for (const char* step : {"\r0 Drum Sets extraction", "\r0 Instruments Extraction", "\rSamples extraction",
                             "\rCompiling waves: 0 %", "\rReady"}) {
        const std::size_t at = output.out.find(step);
        ASSERT_NE(at, std::string::npos) << step;
        EXPECT_GE(at, previous) << step;
        previous = at;
    }
    EXPECT_EQ(output.out.find('\n'), output.out.size() - 1);

    const common::Bytes file = toolkit::testing::ReadFileBytes(dir.File("gs.94b"));
    toolkit::CompiledBank bank;
    std::string error;
    // Reads the written bank back and checks it, so the counts below come from the file itself and
    // can be held against the summary: 32 instruments and 1 drum set.
    ASSERT_TRUE(toolkit::CheckCompiledBank(file.data(), file.size(), "gs.94b", bank, error)) << error;
    EXPECT_EQ(bank.instruments.size(), 32u);
    EXPECT_EQ(bank.drums.size(), 1u);
    EXPECT_EQ(bank.flag, 127);
    // The list also names the files made between extraction and compile, which have to go as well
    // when the description is not asked for.
    for (const char* left : {"gs.94K", "gs.NSX", "gs.CMX", "gs.94L", "94L.tmp", "Report.txt", "map.ini", "pcm.tmp"})
        EXPECT_FALSE(std::filesystem::exists(dir.File(left))) << left;
}

// Keeps the intermediate description, unpacks it and compares each file with the chunk read
// directly from that description.
TEST(Bankc, KeptDescriptionUnpacksIntoItsFilesAndAList) {
    TempDir dir;
    toolkit::testing::WriteFile(dir.File("gs.dls"), toolkit::testing::ReadFileBytes(QUADREL_DLS_FIXTURE));
    Output output;
    ASSERT_EQ(output.Run({"--keep-description", dir.File("gs.dls"), dir.File("gs.94b")}), kCompiled) << output.err;
    toolkit::FileSource kept;
    ASSERT_TRUE(kept.Open(dir.File("gs.94K")));
    toolkit::UserBank bank;
    // The sink turns a reader's message into a test failure, so a description that reads with
    // complaints does not pass.
    ASSERT_TRUE(toolkit::ReadUserBank(kept, bank, [](const std::string& text) { ADD_FAILURE() << text; }));
    EXPECT_EQ(bank.instruments.size(), 78u);  // 32 programs and the 46 key instruments of the drum set
    EXPECT_EQ(bank.waves.size(), 48u);

    const std::string folder = dir.File("unpacked");
    ASSERT_EQ(output.Run({"unpack", dir.File("gs.94K"), folder}), kCompiled) << output.err;
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        written.insert(entry.path().filename().string());
    // One file per instrument and wave, and one for the list: 78 + 48 + 1 = 127. Two entries
    // sharing a file name or a leftover temporary file would change the count.
    EXPECT_EQ(written.size(), bank.instruments.size() + bank.waves.size() + 1);
    for (const toolkit::InstrumentIndexEntry& entry : bank.instruments) {
        common::Bytes chunk;
        ASSERT_EQ(toolkit::ReadChunkAt(kept, entry.offset, chunk), toolkit::ChunkStatus::Ok);
        EXPECT_EQ(toolkit::testing::ReadFileBytes(folder + "/" + toolkit::ShortName(entry.name) + ".94i"), chunk)
            << entry.name;
    }
    for (const toolkit::WaveIndexEntry& entry : bank.waves) {
        common::Bytes chunk;
        ASSERT_EQ(toolkit::ReadChunkAt(kept, entry.offset, chunk), toolkit::ChunkStatus::Ok);
        EXPECT_EQ(toolkit::testing::ReadFileBytes(folder + "/" + toolkit::WaveFileName(entry.name)), chunk)
            << entry.name;
    }
    // The list names the folder whole, with the system's separator.
    std::string named = std::filesystem::absolute(folder).string();
    // Builds the folder's name by the same rule as Unpack: absolute, closed by a backslash if the
    // path has one and by a slash otherwise.
    named += named.find('\\') != std::string::npos ? '\\' : '/';
    const common::Bytes list = toolkit::testing::ReadFileBytes(folder + "/gs.94l");
    EXPECT_EQ(std::string(list.begin(), list.end()), ListForFolder(bank.list, named));
    // The line above relies on ListForFolder itself, so the two header lines are also checked
    // against text spelled out here.
    EXPECT_EQ(std::string(list.begin(), list.end()).rfind("$ins " + named + "\n$pcm " + named + "\n", 0), 0u);
}

// The two headers end differently, one in "\r\n" and one in "\n", and each ending must survive.
// The piano line also contains $ins but has a name and numbers, so it stays as it is.
TEST(Bankc, ListForFolderNamesTheFolderInTheMapHeaderOnly) {
    const std::string list = ";/******** Begin Map.ini\n$ins c:\\old\\\r\n$pcm c:\\old\\\npiano\t\t$ins\t3,0\t;User\n$pag\n";
    EXPECT_EQ(ListForFolder(list, "d:\\new\\"),
              ";/******** Begin Map.ini\n$ins d:\\new\\\r\n$pcm d:\\new\\\npiano\t\t$ins\t3,0\t;User\n$pag\n");
}

// A description whose index holds a path in place of a name must not get a file written outside
// the folder.
TEST(Bankc, UnpackRefusesANameThatIsNoPlainFileName) {
    TempDir dir;
    toolkit::UserBankContent content;
    content.name = "evil";
    // The blanks between the stem and its extension are padding. ShortName drops them, and with
    // ".94i" added the name becomes "..\x.94i", whose backslash is refused.
    content.instruments.push_back({"..\\x        94i", 0, 0});
    content.instrumentFiles.push_back(common::Bytes(12, 1));
    common::Bytes bytes;
    toolkit::VectorSink sink(bytes);
    ASSERT_TRUE(toolkit::WriteUserBank(sink, content, nullptr));
    toolkit::testing::WriteFile(dir.File("evil.94k"), bytes);
    Output output;
    EXPECT_EQ(output.Run({"unpack", dir.File("evil.94k"), dir.File("out")}), kFailed);
    EXPECT_EQ(output.err, "bankc: Bad name (..\\x.94i)\n");
    // Without the folder argument the command is refused as bad usage, before the description is
    // opened.
    EXPECT_EQ(output.Run({"unpack", dir.File("evil.94k")}), kUsage);
}

// Thousands of progress texts repeat themselves (a percentage per wave and instrument):
// a terminal gets a write only when the text changes, a log one line a step.
TEST(Bankc, ProgressIsWrittenOnlyWhenItChanges) {
    TempDir dir;
    toolkit::testing::WriteFile(dir.File("gs.dls"), toolkit::testing::ReadFileBytes(QUADREL_DLS_FIXTURE));
    Output terminal;
    ASSERT_EQ(terminal.Run({dir.File("gs.dls"), dir.File("gs.94b")}), kCompiled) << terminal.err;
    std::vector<std::string> updates;
    // Cuts the output at each carriage return. ProgressLine strips that character from the texts,
    // so a piece is exactly one update; the last piece also holds the closing line feed.
    for (std::size_t at = terminal.out.find('\r'); at != std::string::npos;) {
        const std::size_t next = terminal.out.find('\r', at + 1);
        updates.push_back(terminal.out.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        at = next;
    }
    ASSERT_GT(updates.size(), 10u);
    // Each update is one write that starts with its carriage return, which makes the two counts
    // comparable.
    EXPECT_EQ(updates.size() + 1, terminal.writes);  // the closing line feed
    for (std::size_t i = 1; i < updates.size(); ++i)
        EXPECT_NE(updates[i], updates[i - 1]) << i;

    Output log;
    ASSERT_EQ(log.Run({dir.File("gs.dls"), dir.File("gs.94b")}, false), kCompiled) << log.err;
    EXPECT_EQ(log.out.find('\r'), std::string::npos);
    std::set<std::string> steps;
    std::size_t lines = 0;
    for (std::size_t at = 0; at < log.out.size();) {
        const std::size_t end = log.out.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        std::string step;
        for (char c : log.out.substr(at, end - at))
            if (c < '0' || c > '9')
                step.push_back(c);
        // Taking the digits out repeats the rule ProgressLine uses for a step, so a second line
        // for the same step fails the insert.
        EXPECT_TRUE(steps.insert(step).second) << step;
        ++lines;
        at = end + 1;
    }
    // A log line is one write with its line feed included, and ending the progress adds nothing.
    EXPECT_EQ(lines, log.writes);
    // A step's line shows the first text that came for it, hence the 0 in the counted ones.
    for (const char* step : {"0 Drum Sets extraction\n", "Samples extraction\n", "Compiling waves: 0 %\n", "Ready\n"})
        EXPECT_NE(log.out.find(step), std::string::npos) << step;
}

// On a terminal a step shows at once the first time, then at most every 100 ms; the last
// text shows at the end.
TEST(Bankc, ATerminalGetsEachStepAtOnceAndItsUpdatesPaced) {
    TempDir dir;
    toolkit::testing::WriteFile(dir.File("gs.dls"), toolkit::testing::ReadFileBytes(QUADREL_DLS_FIXTURE));
    // Splits the output into updates and trims the padding and the closing line feed, so texts can
    // be compared as they were sent.
    const auto updatesOf = [](const std::string& out) {
        std::vector<std::string> updates;
        for (std::size_t at = out.find('\r'); at != std::string::npos;) {
            const std::size_t next = out.find('\r', at + 1);
            std::string text = out.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
            text.erase(text.find_last_not_of(" \n") + 1);
            updates.push_back(text);
            at = next;
        }
        return updates;
    };
    const auto stepOf = [](const std::string& text) {
        std::string step;
        for (char c : text)
            if (c < '0' || c > '9')
                step.push_back(c);
        return step;
    };
    // A clock that stands still: each step once, then the last text.
    Output still;
    // With the time fixed at 5000, the time since the last write is 0, below the 100 ms period. A
    // later text of a known step is therefore held, while a new step still goes out at once.
    ASSERT_EQ(still.Run({dir.File("gs.dls"), dir.File("gs.94b")}, true, [] { return std::uint64_t(5000); }), kCompiled);
    const std::vector<std::string> paced = updatesOf(still.out);
    std::set<std::string> steps;
    for (const std::string& text : paced)
        EXPECT_TRUE(steps.insert(stepOf(text)).second) << text;
    // "Ready" is the last text and a step of its own, so it is shown and leaves no held text to be
    // written after it.
    EXPECT_EQ(paced.back(), "Ready");
    EXPECT_NE(std::find(paced.begin(), paced.end(), "Extracting waves: 0 %"), paced.end());
    // A clock of a second a text: every changed text.
    std::uint64_t now = 0;
    Output quick;
    // The clock moves on by 1000 ms each time it is read, more than the period, so no changed text
    // is held back.
    ASSERT_EQ(quick.Run({dir.File("gs.dls"), dir.File("gs.94b")}, true, [&now] { return now += 1000; }), kCompiled);
    const std::vector<std::string> every = updatesOf(quick.out);
    EXPECT_GT(every.size(), paced.size() + 40);
    // A percentage in the middle of a step, which the still clock would have held back and then
    // replaced.
    EXPECT_NE(std::find(every.begin(), every.end(), "Extracting waves: 50 %"), every.end());
}

// Compiles the same collection without and then with --optimise. The instrument and drum counts
// must agree, the parameters must shrink, and the samples must keep their size.
TEST(Bankc, SharedTablesMakeTheRealCollectionsParametersSmaller) {
    TempDir dir;
    toolkit::testing::WriteFile(dir.File("gs.dls"), toolkit::testing::ReadFileBytes(QUADREL_DLS_FIXTURE));
    toolkit::CompiledBank banks[2];
    for (int optimise = 0; optimise < 2; ++optimise) {
        // Both passes write to the same output file, so each result is read and checked before the
        // next compile replaces it.
        std::vector<std::string> args = {dir.File("gs.dls"), dir.File("gs.94b")};
        if (optimise == 1)
            args.insert(args.begin(), "--optimise");
        Output output;
        ASSERT_EQ(output.Run(args), kCompiled) << output.err;
        const common::Bytes file = toolkit::testing::ReadFileBytes(dir.File("gs.94b"));
        std::string error;
        ASSERT_TRUE(toolkit::CheckCompiledBank(file.data(), file.size(), "gs.94b", banks[optimise], error)) << error;
    }
    EXPECT_EQ(banks[1].instruments.size(), banks[0].instruments.size());
    EXPECT_EQ(banks[1].drums.size(), banks[0].drums.size());
    EXPECT_LT(banks[1].paraSize, banks[0].paraSize);
    EXPECT_EQ(banks[1].sampSize, banks[0].sampSize);
}

TEST(Bankc, ADlsInputThatCannotBeConvertedIsReported) {
    struct Case {
        const char* name;
        const char* content;  // null: no file
        const char* error;    // how the report starts
    };
    const Case cases[] = {
        {"not a RIFF DLS form", "RIFF\x04\0\0\0WAVE", "Not a DLS file"},
        {"missing file", nullptr, "Can't open DLS file"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The length of 12 is given because the text contains zero bytes. Built from the pointer
        // alone, the string would end after the fifth byte.
        if (c.content != nullptr)
            toolkit::testing::WriteFile(dir.File("gs.dls"), toolkit::testing::ToBytes(std::string(c.content, 12)));
        Output output;
        EXPECT_EQ(output.Run({dir.File("gs.dls"), dir.File("gs.94b")}), kFailed) << c.name;
        EXPECT_EQ(output.err.rfind(c.error, 0), 0u) << c.name << ": " << output.err;
        // A refused input must not leave an output file behind.
        EXPECT_FALSE(std::filesystem::exists(dir.File("gs.94b"))) << c.name;
    }
}

TEST(Bankc, FitsACollectionToTheCardItNamesAndTheBankLoadsThere) {
    // Ten waves of 60,000 16-bit samples (1.2 MB, three sample pages) for a card of 1 MB (two
    // windows of 512 KB, the first holding the card's own tables).
    const toolkit::dls::testing::TestCollection collection = toolkit::dls::testing::SineKeys(10, 60000, 60);
    TempDir dir;
    toolkit::testing::WriteFile(dir.File("big.dls"), toolkit::dls::testing::BuildDls(collection));
    // 8 x 65,536 words of two bytes make 1,048,576 bytes, the same size that "1M" names in the
    // fitted run.
    const std::uint32_t pages = 8;  // of 64K words: 1 MB
    Output plain;
    // The control: without fitting, the compile itself succeeds, and it is the card that has no
    // room for the bank.
    ASSERT_EQ(plain.Run({dir.File("big.dls"), dir.File("plain.94b")}), kCompiled) << plain.err;
    card::CardMemory unfitted(pages);
    std::string error;
    EXPECT_GT(card::LoadBankFile(unfitted, card::kMapAddress, std::filesystem::path(dir.File("plain.94b")).u16string(),
                                 error),
              7);

    Output fitted;
    ASSERT_EQ(fitted.Run({"--fit-memory", "1M", dir.File("big.dls"), dir.File("fit.94b")}), kCompiled)
        << fitted.err;
    // Each wave must have its own line in the report, with both the rate and the length halved.
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(fitted.err.find("fit: wave wav" + std::to_string(i) + " (\"sine" + std::to_string(i) +
                                  "\"): 44100 Hz -> 22050 Hz, 60000 -> 30000 samples"),
                  std::string::npos)
            << fitted.err;
    EXPECT_NE(fitted.err.find("fit: 10 waves at half rate"), std::string::npos) << fitted.err;
    // Half rate alone would still need 10 x 30,000 x 2 = 600,000 bytes, above the bound of
    // 524,288, so this also requires some waves to be stored smaller than 16 bits a sample.
    EXPECT_LE(std::filesystem::file_size(dir.File("fit.94b")), 512u * 1024);
    card::CardMemory memory(pages);
    // Loading into a new card of the same size settles whether the bank really fits there.
    EXPECT_EQ(card::LoadBankFile(memory, card::kMapAddress, std::filesystem::path(dir.File("fit.94b")).u16string(),
                                 error),
              0)
        << error;
}

} // namespace
} // namespace bankc
