// The list converter: lists made by each test in a folder of its own, with instrument
// and wave files made to order; the descriptions it writes read back with the toolkit's
// reader and opened by the bank description object.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/ListConverter.h"
#include "format/Bank94k.h"
#include "format/ByteStream.h"
#include "object/tests/BankFixture.h"

namespace {

using namespace toolkit;
using namespace toolkit::testing;

// Each test converts a list through Convert, then checks what the hooks gathered in the members
// and what was written to disk. Convert never clears those vectors, so a test that converts in a
// loop and compares messages exactly must clear them first.
class ListConverter : public BankTest {
protected:
    // Converts `list` (written as "<name>.94l") into "<name>.94k"; true on success.
    bool Convert(const std::string& text, const std::string& name = "bank") {
        WriteFile(Path(name + ".94l"), ToBytes(text));
        tessaly::SConvertHooks hooks;
        hooks.message = [this](const std::string& message) { messages.push_back(message); };
        // Plays the user's reply to the notice: a test sets answer to false beforehand to cancel.
        hooks.confirm = [this](const std::string& notice) {
            notices.push_back(notice);
            return answer;
        };
        hooks.progress = [this](const std::string&, int statements) { progress.push_back(statements); };
        return tessaly::ConvertListToDescription(Path(name + ".94l"), Path(name + ".94k"), hooks);
    }
    // ASSERT can't be used in a function that returns a value, so a failed open is recorded and
    // the read still runs. Any text the reader reports fails the test as well.
    UserBank Read(const std::string& name = "bank") {
        UserBank bank;
        FileSource file;
        EXPECT_TRUE(file.Open(Path(name + ".94k")));
        EXPECT_TRUE(ReadUserBank(file, bank, [](const std::string& text) { ADD_FAILURE() << text; }));
        return bank;
    }
    // Only the lists and descriptions the test made are left in the folder.
    void ExpectNoWorkFiles() {
        EXPECT_FALSE(Exists(Path("94i.tmp")));
        EXPECT_FALSE(Exists(Path("smp.tmp")));
        // This name is tied to "bank", so the whole check fits only conversions made under the
        // default name.
        EXPECT_FALSE(Exists(Path("bank.94k.tmp")));
    }
    std::string Header() const {
        const std::string folder = Path("");
        return "$ins " + folder + "\n$pcm " + folder + "\n";
    }
    std::vector<std::string> messages, notices;
    std::vector<int> progress;
    bool answer = true;
};

TEST_F(ListConverter, BankNameIsTheListsNamePaddedInTheNotice) {
    // The name always has eight characters: "bd" gains six spaces, and "verylongname" is cut to
    // "verylong".
    EXPECT_EQ(tessaly::ListBankName("c:\\lists\\bd.94l"), "bd      ");
    EXPECT_EQ(tessaly::ListBankName("/x/verylongname.v2.94l"), "verylong");
    ASSERT_TRUE(Convert(Header(), "bd"));
    // The padding spaces stand before the extension in the notice, although the file on disk is
    // plain bd.94k.
    EXPECT_EQ(notices, std::vector<std::string>{
                           "The Sound Bank bd      .94k will be generated.\n It could take several minutes."});
    EXPECT_EQ(Read("bd").name, "bd      ");
    // Cancel on the notice writes nothing.
    answer = false;
    // Cancelling returns false just as a failure does; the empty messages below are what tell the
    // two apart.
    EXPECT_FALSE(Convert(Header(), "cancel"));
    EXPECT_FALSE(Exists(Path("cancel.94k")));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ListConverter, EmptyListGivesEmptyIndexes) {
    const std::string list = Header() + "; nothing yet\n";
    ASSERT_TRUE(Convert(list));
    const UserBank bank = Read();
    EXPECT_TRUE(bank.instruments.empty());
    EXPECT_TRUE(bank.waves.empty());
    // The description carries the list's own text, comment line included, exactly as written.
    EXPECT_EQ(bank.list, list);
    // Progress starts at 0 and rises by one for each of the two header statements; the comment
    // line doesn't count.
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 2}));
    ExpectNoWorkFiles();
}

TEST_F(ListConverter, InstrumentUsedTwiceIsStoredOnceAndEveryUseCountsOnItsWaves) {
    // Both instruments use grand.wav with different ranges, 0 to 900 and 100 to 2000, so the
    // stored wave must run from the lower start, 0, to the higher end, 2000.
    MakeInstrument("piano", {{"grand.wav", 0, 900}, {"hammer.smp", 10, 50}});
    MakeInstrument("kick", {{"grand.wav", 100, 2000}});
    ASSERT_TRUE(Convert(Header() + "piano\t\t$ins\t0,0\npiano\t\t$ins\t1,0\nkit $drm 0,35,36\nkick\n$exc 3\nkick\n$end\n"))
        << (messages.empty() ? "" : messages[0]);
    const UserBank bank = Read();
    ASSERT_EQ(bank.instruments.size(), 2u);
    EXPECT_EQ(bank.instruments[0].name, "piano        94i");
    EXPECT_EQ(bank.instruments[1].name, "kick         94i");
    ASSERT_EQ(bank.waves.size(), 2u);
    // Longest range first; the wave's range covers every user's.
    EXPECT_EQ(bank.waves[0].name, "grand        wav");
    EXPECT_EQ(bank.waves[0].first, 0u);
    EXPECT_EQ(bank.waves[0].last, 2000u);
    EXPECT_EQ(bank.waves[0].refCount, 4);  // two programs, two drum keys
    // hammer.smp belongs to piano alone, so only piano's two programs count: 2, against 2 + 2 = 4
    // for the shared wave.
    EXPECT_EQ(bank.waves[1].refCount, 2);
    // The whole instrument file is the chunk: its own header comes along.
    FileSource file;
    ASSERT_TRUE(file.Open(Path("bank.94k")));
    common::Bytes chunk(8);
    // The index offset points at the chunk's tag, and the four bytes after it hold a length equal
    // to the size of the whole instrument file.
    ASSERT_TRUE(file.ReadExact(bank.instruments[0].offset, chunk.data(), 8));
    EXPECT_EQ(std::string(chunk.begin(), chunk.begin() + 4), ".94I");
    EXPECT_EQ(common::LoadU32(&chunk[4]), ReadFileBytes(Path("piano.94i")).size());
    ExpectNoWorkFiles();
}

TEST_F(ListConverter, DeletingOneOfTwoProgramsSharingAnInstrumentKeepsItsWaves) {
    MakeInstrument("piano", {{"grand.wav", 0, 900}});
    ASSERT_TRUE(Convert(Header() + "piano $ins 0,0\npiano $ins 5,0\n"));
    // Filled by the read and handed back to the save, so the bank keeps its own name and flag.
    std::string name;
    int flag = 0;
    ASSERT_TRUE(object.Read94KFile(Path("bank.94k"), name, flag));
    // The wave starts with two uses, one for each program. This deletion takes one away, so the
    // wave stays and is saved with a count of 1.
    EXPECT_EQ(object.DelIns(0, 0), 0);
    EXPECT_EQ(WaveNames(), std::vector<std::string>{"grand        wav"});
    ASSERT_TRUE(object.Save94KFile(name, flag, Path("bank.94k"), 1)) << object.MessageBuffer();
    const UserBank saved = Read();
    ASSERT_EQ(saved.waves.size(), 1u);
    EXPECT_EQ(saved.waves[0].refCount, 1);
    // The last use goes here, and the wave goes with it. The save has to come before this step, or
    // there would be no wave left to check in the file.
    EXPECT_EQ(object.DelIns(5, 0), 0);
    EXPECT_TRUE(WaveNames().empty());
}

TEST_F(ListConverter, FailuresEndWithTheirMessageAndLeaveNoDescription) {
    MakeInstrument("piano", {{"grand.wav", 0, 900}});
    // This case needs absent.wav to be missing while the instrument file itself exists, so that
    // the message is about the wave.
    MakeInstrument("nowave", {{"absent.wav", 0, 9}}, false);
    MakeInstrument("odd", {{"odd.xyz", 0, 9}});
    const std::filesystem::path other = std::filesystem::path(Path("")) / "other";
    std::filesystem::create_directories(other);
    // Gives "piano" a second, different file in another folder. The last case switches $ins to
    // that folder between its two uses of the name.
    std::filesystem::copy_file(Path("odd.94i"), other / "piano.94i");
    // One byte short of the length its own header states, which is what the "cut" case trips over.
    common::Bytes cut = ReadFileBytes(Path("piano.94i"));
    cut.pop_back();
    WriteFile(Path("cut.94i"), cut);
    struct Case {
        std::string lines;
        std::string message;
    };
    const Case cases[] = {
        {"missing $ins 0\n", "error; No such file or directory (missing)\n"},
        {"nowave $ins 0\n", Path("absent.wav") + "  (nowave)\nNo such file or directory"},
        {"odd $ins 0\n", "pcm type unknown (neither smp nor wav) (odd.xyz)"},
        {"cut $ins 0\n", "Problem with header length (cut)"},
        {"piano $ins 0\n$ins " + other.string() + "/\npiano $ins 1\n", "Redifinition of instrument (piano)"},
    };
    // Every case runs over this same file, so a failed conversion that touched the existing
    // description would show at once.
    WriteFile(Path("bank.94k"), ToBytes("the user's old description"));
    for (const Case& c : cases) {
        messages.clear();
        EXPECT_FALSE(Convert(Header() + c.lines)) << c.lines;
        EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.lines;
        EXPECT_EQ(ReadFileBytes(Path("bank.94k")), ToBytes("the user's old description")) << c.lines;
        ExpectNoWorkFiles();
    }
}

#ifndef _WIN32
// On Linux a write to /dev/full fails as if the disk had no room. A link to it under a work file's
// name makes the converter run out of space at that file.
TEST_F(ListConverter, FullDiskEndsWithItsMessage) {
    MakeInstrument("piano", {{"grand.wav", 0, 900}}, false);
    MakeWave("grand.wav", 7, 300000);
    struct Case {
        const char* file;
        const char* message;
    };
    for (const Case c : {Case{"smp.tmp", "Not enough place on disk for pcm (grand.wav)"},
                         Case{"bank.94k.tmp", "Not enough place on disk for sound bank "}}) {
        messages.clear();
        std::filesystem::create_symlink("/dev/full", Path(c.file));
        EXPECT_FALSE(Convert(Header() + "piano $ins 0\n")) << c.file;
        ASSERT_EQ(messages.size(), 1u) << c.file;
        // Only the start is compared, because the message may go on after the given text.
        EXPECT_EQ(messages[0].rfind(c.message, 0), 0u) << messages[0];
        EXPECT_FALSE(Exists(Path("bank.94k"))) << c.file;
        // Removes the link and not the device. The first link must be gone before the second case,
        // or the conversion would stop at smp.tmp again; if the link is already gone, remove just
        // returns false.
        std::filesystem::remove(Path(c.file));
    }
}
#endif

} // namespace
