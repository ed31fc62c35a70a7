// Opening banks: a new empty one, an empty file read as a bank named after it, banks
// written by others (no map header, drum sets with "$exc"), files that are no bank, and
// the working files that the object creates and clears.
#include <gtest/gtest.h>

#include "BankFixture.h"
#include "common/Text.h"
#include "format/Bank94k.h"
#include "format/InstrumentList.h"
#include "object/ListText.h"

using namespace common;

namespace toolkit::testing {
namespace {

using ReadBank = BankTest;

// Builds the bytes of a bank without going through the object, so a test can give it a list that
// the object would not write itself.
Bytes UserBankFile(const std::string& list, const std::vector<WaveIndexEntry>& waves = {},
                   std::uint8_t flag = 0) {
    UserBankContent content;
    content.name = "other";
    content.flag = flag;
    content.list = list;
    content.waves = waves;
    // Each index entry gets its own block of 10 bytes, which keeps the index and the wave data
    // equal in number.
    content.waveFiles.assign(waves.size(), Bytes(10, 1));
    Bytes file;
    VectorSink sink(file);
    WriteUserBank(sink, content, nullptr);
    return file;
}

// The file is taken by value, so shortening it does not touch the caller's bytes.
Bytes Cut(Bytes file, std::size_t size) {
    file.resize(size);
    return file;
}

TEST_F(ReadBank, ANewFileIsEmptyWithAListOfItsHeaderOnly) {
    // The old content shows that a new bank really empties a file that already exists.
    WriteFile(Bank(), ToBytes("an old bank"));
    ASSERT_EQ(object.NewEmptyFile(Bank()), 1);
    EXPECT_EQ(ReadFileBytes(Bank()).size(), 0u);
    EXPECT_EQ(object.BankPath(), Bank());
    EXPECT_EQ(object.BankDirectory(), DirectoryOf(Bank()));
    // The bank file has no bytes, yet the working list already holds its map header, which names
    // the bank's directory.
    EXPECT_EQ(List(), WorkingListHeader(DirectoryOf(Bank())));
    EXPECT_EQ(object.GetBankName(Bank()), "song    ");
}

TEST_F(ReadBank, AnEmptyFileIsANewBankNamedAfterIt) {
    WriteFile(Bank(), Bytes{});
    // Both start with values the call must replace; otherwise an untouched argument could pass for
    // a result.
    std::string name = "x";
    int flag = 9;
    ASSERT_EQ(object.Read94KFile(Bank(), name, flag), 1);
    EXPECT_EQ(name, "song    ");
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(object.Instruments().empty());
    EXPECT_TRUE(object.Waves().empty());
    // It can be edited at once.
    EXPECT_EQ(List(), WorkingListHeader(DirectoryOf(Bank())));
    MakeInstrument("piano", {});
    EXPECT_EQ(object.AddIns("piano.94i", 0, 0, 0, 1), 1);
    EXPECT_EQ(object.Save94KFile(name, flag, Bank(), 1), 1) << object.MessageBuffer();
}

TEST_F(ReadBank, TakesTheListOfABankWrittenElsewhere) {
    // The list holds what a hand-written one may: a comment, a program without a variation, which
    // counts as variation 0, the same instrument on two programs, a drum line with $exc, and a
    // line after $end that belongs to no set.
    const std::string list =
        "; made by hand\n"
        "Piano\t$ins\t3\n"
        "Strings $ins 48,2\n"
        "drm0b0\t$drm\t0,35,37\n"
        "kick\n"
        "snare $exc 1\n"
        "Piano\t$ins\t4,0\n"
        "$pag\n"
        "kick\n"
        "$end\n"
        "stray\n";
    const std::vector<WaveIndexEntry> waves = {{WaveName("a.wav"), 5, 900, 77, 3, 16, 0},
                                               {WaveName("b.smp"), 0, 10, 88, 1, 8, 0}};
    WriteFile(Bank(), UserBankFile(list, waves, 127));
    std::string name;
    int flag = 0;
    ASSERT_EQ(object.Read94KFile(Bank(), name, flag), 1) << object.MessageBuffer();
    EXPECT_EQ(name, "other   ");
    EXPECT_EQ(flag, 127);
    // The text is taken over as it stands, comment and stray line included; only the header is put
    // in front.
    EXPECT_EQ(List(), WorkingListHeader(DirectoryOf(Bank())) + list);

    std::vector<std::tuple<std::string, int, int, unsigned>> instruments;
    for (const Inst_typ& entry : object.Instruments())
        instruments.emplace_back(entry.name, entry.program, entry.variation, entry.isNew);
    // The file names programs 3, 48 and 4 in that order, but the object keeps 3, 4 and 48. None is
    // marked new, because their data is already in the bank.
    EXPECT_EQ(instruments, (std::vector<std::tuple<std::string, int, int, unsigned>>{
                               {"Piano", 3, 0, 0}, {"Piano", 4, 0, 0}, {"Strings", 48, 2, 0}}));
    std::vector<std::string> drums;
    for (const Inst_typ& entry : object.DrumInstruments())
        drums.push_back(entry.name);
    // kick stands on two keys but is held once, and $exc is not part of the name snare.
    EXPECT_EQ(drums, (std::vector<std::string>{"kick", "snare"}));
    ASSERT_EQ(object.Waves().size(), 2u);
    const Pcm_typ& a = object.Waves().front();
    EXPECT_EQ(a.name, WaveName("a.wav"));
    EXPECT_EQ(a.first, 5u);
    EXPECT_EQ(a.last, 900u);
    EXPECT_EQ(a.checkSum, 77u);
    EXPECT_EQ(a.refCount, 3);
    EXPECT_EQ(a.width, 16);
    EXPECT_EQ(a.isNew, 0u);
    EXPECT_EQ(object.Waves().back().width, 8);
    EXPECT_EQ(object.BankPath(), Bank());
}

TEST_F(ReadBank, RefusesFilesThatAreNoBankAndListsThatContradictThemselves) {
    struct Case { const char* what; Bytes file; const char* message; };
    // In the first case "$ins 1" means variation 0 and so clashes with "1,0". The cut bank ends
    // after 30 bytes, past the opening chunk of 18. A null message accepts whatever text is shown,
    // as long as there is one.
    const Case cases[] = {
        {"two instruments on one program", UserBankFile("a $ins 1,0\nb $ins 1\n"),
         "Prog nb 1  Variation 0 already used..."},
        {"not a bank", ToBytes("RIFF...."), nullptr},
        {"cut bank", Cut(UserBankFile("a $ins 1\n"), 30), nullptr},
    };
    for (const Case& c : cases) {
        WriteFile(Bank(), c.file);
        host.messages.clear();
        std::string name = "kept";
        int flag = 3;
        EXPECT_EQ(object.Read94KFile(Bank(), name, flag), 0) << c.what;
        // The name is written only when the read succeeds, so a caller keeps its old value after a
        // refusal.
        EXPECT_EQ(name, "kept") << c.what;
        ASSERT_FALSE(host.messages.empty()) << c.what;
        if (c.message != nullptr) {
            EXPECT_EQ(host.messages.back(), c.message) << c.what;
        }
        // A refused file leaves no half-read bank behind: instruments, waves and path are all
        // empty, although the list may have been partly good.
        EXPECT_TRUE(object.Instruments().empty()) << c.what;
        EXPECT_TRUE(object.Waves().empty()) << c.what;
        EXPECT_EQ(object.BankPath(), "") << c.what;
    }
    host.messages.clear();
    std::string name;
    int flag = 0;
    // A missing file is an error, unlike an existing file of zero bytes, which is read as a new
    // bank.
    EXPECT_EQ(object.Read94KFile(Path("absent.94k"), name, flag), 0);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Can't open User Bank File"});
}

TEST_F(ReadBank, ChecksInstrumentFilesInTheBankDirectory) {
    ASSERT_EQ(object.NewEmptyFile(Bank()), 1);
    MakeInstrument("piano", {});
    // The name is given without a directory, so it can be found only because NewEmptyFile has set
    // the bank's directory before.
    EXPECT_EQ(object.CheckIf94IIsOK("piano.94i"), 1);
    EXPECT_EQ(object.CheckIf94IIsOK("organ.94i"), 0);
}

TEST_F(ReadBank, ClearFilesRemovesTheWorkingFilesOnly) {
    const char* work[] = {"94L.tmp", "94L.old", "94L.mem", "94i.tmp", "smp.tmp", "94k.tmp", "param.tmp", "map.ini"};
    // Without a bank there is nothing to clear.
    for (const char* name : work)
        WriteFile(Path(name), ToBytes("x"));
    // Clearing without a bank still counts as success, and the files stay, since the object has no
    // directory to look in.
    EXPECT_EQ(object.ClearFiles(), 1);
    for (const char* name : work)
        EXPECT_TRUE(Exists(Path(name))) << name;

    // From here the object has a directory, so the same files that survived the first call must
    // now go.
    ASSERT_EQ(object.NewEmptyFile(Bank()), 1);
    MakeInstrument("piano", {});
    EXPECT_EQ(object.ClearFiles(), 1);
    for (const char* name : work)
        EXPECT_FALSE(Exists(Path(name))) << name;
    EXPECT_TRUE(Exists(Bank()));
    EXPECT_TRUE(Exists(Path("piano.94i")));
}

} // namespace
} // namespace toolkit::testing
