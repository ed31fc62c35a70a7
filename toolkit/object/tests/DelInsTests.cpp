// Removing an assignment: the list lines that go, the wave counts that follow, and the
// return codes of every way the instrument's data can be out of reach.
#include <gtest/gtest.h>

#include "BankFixture.h"
#include "common/Text.h"
#include "format/Bank94k.h"
#include "format/InstrumentList.h"
#include "object/ListText.h"

using namespace common;

namespace toolkit::testing {
namespace {

// Makes two instruments that share one wave but adds neither, so that each test chooses its own
// programs and order.
class DelIns : public BankTest {
protected:
    void SetUp() override {
        ASSERT_EQ(object.NewEmptyFile(Bank()), 1);
        MakeInstrument("piano", {{"piano.wav", 0, 5000}, {"shared.wav", 0, 100}});
        MakeInstrument("organ", {{"organ.wav", 0, 3000}, {"shared.wav", 0, 100}});
    }
    std::string Header() const { return WorkingListHeader(DirectoryOf(Bank())); }
    int RefCount(const std::string& file) const {
        for (const Pcm_typ& wave : object.Waves())
            if (wave.name == WaveName(file))
                return wave.refCount;
        // A wave without an entry counts as 0, which lets the tests check in the same way that a
        // wave has gone.
        return 0;
    }
};

TEST_F(DelIns, AProgramNotInTheListRewritesTheListUnchanged) {
    ASSERT_EQ(object.AddIns("piano.94i", 1, 0, 0, 1), 1);
    const std::string list = List();
    // 1 means that the object holds no entry for the pair; 0, in the tests below, means that the
    // entry was found and its waves were counted down.
    EXPECT_EQ(object.DelIns(9, 0), 1);
    EXPECT_EQ(List(), list);
    EXPECT_EQ(object.Instruments().size(), 1u);
    EXPECT_FALSE(Exists(Path("94L.old")));
}

TEST_F(DelIns, AWaveGoesWithTheLastInstrumentThatUsesIt) {
    ASSERT_EQ(object.AddIns("piano.94i", 1, 0, 0, 1), 1);
    ASSERT_EQ(object.AddIns("organ.94i", 2, 0, 0, 1), 1);
    EXPECT_EQ(RefCount("shared.wav"), 2);

    // Lowers the count of each wave piano plays: shared.wav goes from 2 to 1 and stays for organ,
    // piano.wav goes from 1 to 0 and leaves the list.
    EXPECT_EQ(object.DelIns(1, 0), 0);
    EXPECT_EQ(List(), Header() + ListInstrumentLine("organ", 2, 0));
    EXPECT_EQ(RefCount("shared.wav"), 1);
    EXPECT_EQ(RefCount("piano.wav"), 0);
    EXPECT_EQ(WaveNames(), (std::vector<std::string>{WaveName("organ.wav"), WaveName("shared.wav")}));

    EXPECT_EQ(object.DelIns(2, 0), 0);
    EXPECT_EQ(List(), Header());
    EXPECT_TRUE(object.Waves().empty());
    EXPECT_TRUE(object.Instruments().empty());
}

TEST_F(DelIns, MatchesLinesWithOneNumberOnlyForVariation0) {
    const std::string lines = "piano\t$ins\t5\nflute\t$ins\t5,1\norgan\t$ins\t5,0,9\nharp $ins 6,0\n";
    WriteFile(Path("94L.tmp"), ToBytes(Header() + lines));
    struct Case { std::uint16_t program; std::uint16_t variation; const char* left; };
    // For 5,0 both the line with the single number 5 and the one with 5,0,9 go: a missing
    // variation counts as 0 and a third number is ignored. For 6,1 no line matches, as harp is
    // 6,0.
    const Case cases[] = {
        {5, 1, "piano\t$ins\t5\norgan\t$ins\t5,0,9\nharp $ins 6,0\n"},
        {5, 0, "flute\t$ins\t5,1\nharp $ins 6,0\n"},
        {6, 1, "piano\t$ins\t5\nflute\t$ins\t5,1\norgan\t$ins\t5,0,9\nharp $ins 6,0\n"},
    };
    for (const Case& c : cases) {
        WriteFile(Path("94L.tmp"), ToBytes(Header() + lines));
        // The lines were written straight into the file and the object has no instrument entries,
        // so the result is 1 even where lines are removed.
        EXPECT_EQ(object.DelIns(c.program, c.variation), 1) << c.program << "," << c.variation;
        EXPECT_EQ(List(), Header() + c.left) << c.program << "," << c.variation;
    }
}

TEST_F(DelIns, AnOldInstrumentIsReadFromTheBank) {
    ASSERT_EQ(object.AddIns("piano.94i", 1, 0, 0, 1), 1);
    ASSERT_EQ(object.AddIns("organ.94i", 2, 0, 0, 1), 1);
    ASSERT_EQ(object.Save94KFile("song", 0, Bank(), 1), 1);
    // The instrument files may be gone: the bank holds their chunks.
    std::filesystem::remove(Path("piano.94i"));
    // With piano.94i gone, a 0 here shows that the list of waves to count down came from the saved
    // bank.
    EXPECT_EQ(object.DelIns(1, 0), 0);
    EXPECT_EQ(RefCount("shared.wav"), 1);
    EXPECT_EQ(RefCount("piano.wav"), 0);
}

TEST_F(DelIns, ReturnsWhyTheInstrumentCouldNotBeRead) {
    MakeInstrument("harp", {{"harp.wav", 0, 10}});
    ASSERT_EQ(object.AddIns("piano.94i", 1, 0, 0, 1), 1);
    ASSERT_EQ(object.AddIns("organ.94i", 2, 0, 0, 1), 1);
    ASSERT_EQ(object.AddIns("harp.94i", 4, 0, 0, 1), 1);
    ASSERT_EQ(object.Save94KFile("song", 0, Bank(), 1), 1);
    // Kept so that each case can damage the bank and the next one still starts from a good one.
    const Bytes bank = ReadFileBytes(Bank());
    MakeInstrument("flute", {{"flute.wav", 0, 10}});
    // Added after the save, so flute is still new and has to be read from its own file, unlike the
    // other three.
    ASSERT_EQ(object.AddIns("flute.94i", 3, 0, 0, 1), 1);

    // An old instrument whose index entry is gone from the bank.
    UserBankContent other;
    // A well-formed bank with no instruments: its INSX chunk is found, but harp is not in it. That
    // sets this case apart from the one in which the chunk itself is missing.
    other.name = "song";
    Bytes otherFile;
    VectorSink sink(otherFile);
    ASSERT_TRUE(WriteUserBank(sink, other, nullptr));

    struct Case {
        const char* what;
        std::uint16_t program;
        std::function<void()> spoil;
        int result;
        const char* message;
    };
    // Each case has a program of its own, so none depends on what an earlier failure did to its
    // entry. The codes tell the sources apart: 5 for the instrument file, 4 for a bank that cannot
    // be opened, 3 for a bank without the data.
    const Case cases[] = {
        {"new instrument file gone", 3, [&] { std::filesystem::remove(Path("flute.94i")); }, 5, nullptr},
        {"bank gone", 1, [&] { std::filesystem::remove(Bank()); }, 4, nullptr},
        {"bank without INSX", 2, [&] { WriteFile(Bank(), ToBytes("PRIO")); }, 3,
         "Chunk INSX not found in user bank"},
        {"instrument not indexed", 4, [&] { WriteFile(Bank(), otherFile); }, 3, "harp not found in INSX"},
    };
    for (const Case& c : cases) {
        c.spoil();
        host.messages.clear();
        EXPECT_EQ(object.DelIns(c.program, 0), c.result) << c.what;
        EXPECT_EQ(host.messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.what;
        // Only the bank is put back. flute.94i stays deleted, which is harmless because no later
        // case reads it.
        WriteFile(Bank(), bank);
    }
}

TEST_F(DelIns, AListThatCannotBeRenamedIsLeftAlone) {
    ASSERT_EQ(object.AddIns("piano.94i", 1, 0, 0, 1), 1);
    // With no list to rename to 94L.old, DelIns stops at its first step, before it touches the
    // instrument's entry.
    std::filesystem::remove(Path("94L.tmp"));
    EXPECT_EQ(object.DelIns(1, 0), 10);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind("Can't update file 94L. ", 0), 0u) << host.messages[0];
    EXPECT_EQ(object.Instruments().size(), 1u);
}

} // namespace
} // namespace toolkit::testing
