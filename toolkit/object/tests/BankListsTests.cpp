// The object's lists: instruments kept in (program, variation) order without a pair
// twice, drum-set instruments without a name twice, unlinking entries, and the message
// buffer every message is kept in.
#include <gtest/gtest.h>

#include "BankFixture.h"

namespace toolkit::testing {
namespace {

using BankLists = BankTest;

TEST_F(BankLists, InstrumentsStaySortedByProgramThenVariation) {
    struct Put { const char* name; std::uint16_t program; std::uint16_t variation; };
    // The names spell the expected order, while the entries go in shuffled. Program 1 with
    // variation 127 must come before program 5 with variation 0, so the program decides first; 300
    // shows that programs above 255 sort by their full value.
    const Put puts[] = {{"e", 5, 2}, {"a", 0, 0}, {"f", 300, 0}, {"c", 5, 0}, {"b", 1, 127}, {"d", 5, 1}};
    for (const Put& put : puts)
        ASSERT_EQ(object.PutIns(put.name, put.program, put.variation, 0), 1) << put.name;
    std::string order;
    for (const Inst_typ& entry : object.Instruments())
        order += entry.name;
    EXPECT_EQ(order, "abcdef");
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(BankLists, APairUsedTwiceIsRefusedWithItsNumbers) {
    ASSERT_EQ(object.PutIns("piano", 5, 0, 1), 1);
    EXPECT_EQ(object.PutIns("organ", 5, 0, 1), 0);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Prog nb 5  Variation 0 already used..."});
    EXPECT_EQ(object.MessageBuffer(), "Prog nb 5  Variation 0 already used...");
    ASSERT_EQ(object.Instruments().size(), 1u);
    EXPECT_EQ(object.Instruments().front().name, "piano");
    EXPECT_EQ(object.Instruments().front().isNew, 1u);
    // Only the pair has to be unique: program 5 is accepted again with variation 1.
    EXPECT_EQ(object.PutIns("organ", 5, 1, 0), 1);
}

TEST_F(BankLists, DrumInstrumentsKeepTheirFirstEntry) {
    EXPECT_EQ(object.PutDrmIns("kick", 1), 1);
    EXPECT_EQ(object.PutDrmIns("snare"), 1);
    EXPECT_EQ(object.PutDrmIns("kick"), 1);
    ASSERT_EQ(object.DrumInstruments().size(), 2u);
    EXPECT_EQ(object.DrumInstruments().front().name, "kick");
    // The second put of kick left out the flag, which defaults to 0, and did not lower the 1
    // already stored. The flag can go from 0 to 1, as snare shows below, but not back.
    EXPECT_EQ(object.DrumInstruments().front().isNew, 1u);
    EXPECT_EQ(object.DrumInstruments().back().isNew, 0u);
    // A drum instrument of the bank added again from its file is read from the file.
    EXPECT_EQ(object.PutDrmIns("snare", 1), 1);
    EXPECT_EQ(object.DrumInstruments().back().isNew, 1u);
    EXPECT_EQ(object.DrumInstruments().size(), 2u);
}

TEST_F(BankLists, DeleteUnlinksOnlyEntriesOfTheObject) {
    ASSERT_EQ(object.PutIns("piano", 0, 0, 0), 1);
    ASSERT_EQ(object.PutIns("organ", 1, 0, 0), 1);
    ASSERT_EQ(object.PutDrmIns("kick"), 1);
    EXPECT_EQ(object.Delete(object.Instruments().front()), 1);
    EXPECT_EQ(object.Delete(object.DrumInstruments().front()), 1);
    // Has the name, program and variation of the organ entry still in the list, but is a separate
    // object. Delete must refuse it, so entries are matched by identity and not by content.
    const Inst_typ stranger{"organ", 1, 0, 0, 0, 0};
    EXPECT_EQ(object.Delete(stranger), 0);
    ASSERT_EQ(object.Instruments().size(), 1u);
    EXPECT_EQ(object.Instruments().front().name, "organ");
    EXPECT_TRUE(object.DrumInstruments().empty());
    const Pcm_typ wave{};
    EXPECT_EQ(object.Delete(wave), 0);
    EXPECT_EQ(object.DelBank(3), 1);
}

TEST_F(BankLists, TheMessageBufferKeeps255CharactersAndThatIsWhatIsShown) {
    ASSERT_EQ(object.NewEmptyFile(Bank()), 1);
    // "Instrument " takes 11 of the 255 characters, which leaves room for 244 of the 300 in the
    // name; the rest of the sentence is cut off.
    const std::string name(300, 'x');
    ASSERT_EQ(object.PutIns(name, 0, 0, 0), 1);
    // Fails because the entry was put with isNew 0 while the bank is a new one.
    EXPECT_EQ(object.Save94KFile("song", 0, Bank(), 1), 0);
    const std::string full = "Instrument " + name + " not new whereas it is a new sound bank";
    EXPECT_EQ(object.MessageBuffer(), full.substr(0, 255));
    EXPECT_EQ(host.messages, std::vector<std::string>{full.substr(0, 255)});
}

TEST_F(BankLists, InitialisingForgetsTheBankTheListsAndTheStatusWindow) {
    ASSERT_EQ(object.NewEmptyFile(Bank()), 1);
    ASSERT_EQ(object.PutIns("piano", 0, 0, 0), 1);
    ASSERT_EQ(object.PutDrmIns("kick"), 1);
    // Only its address is used, as a window handle that the host can compare.
    int window = 0;
    host.liveWindow = &window;
    object.SetStatusWindow(&window, 7);
    // 42 differs from the 1 that the host gives once its answers run out, so it proves that the
    // window's answer is passed on.
    host.answers = {42};
    EXPECT_EQ(object.DisplayMessageAndTestOut("hello", 9), 42);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].text, "hello");
    EXPECT_EQ(host.sent[0].message, 7u);
    EXPECT_EQ(host.sent[0].param, 9u);

    object.InitInternalSndBnk();
    EXPECT_TRUE(object.Instruments().empty());
    EXPECT_TRUE(object.DrumInstruments().empty());
    EXPECT_EQ(object.BankPath(), "");
    EXPECT_EQ(object.BankDirectory(), "");
    EXPECT_EQ(object.DisplayMessageAndTestOut("again", 0), 1);
    // The count has not moved, so the 1 above came from the object and not from the window.
    EXPECT_EQ(host.sent.size(), 1u);
}

} // namespace
} // namespace toolkit::testing
