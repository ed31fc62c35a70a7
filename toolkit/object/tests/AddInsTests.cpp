// Adding instrument files: the list line and the entries, the waves with their counts
// and order, the file name limits, the failures that put the lists and "94L.tmp" back
// exactly, and drum sets with the rule that a new set of a program replaces the old.
#include <gtest/gtest.h>

#include "BankFixture.h"
#include "common/Text.h"
#include "format/CheckSum.h"
#include "format/InstrumentList.h"
#include "object/ListText.h"

using namespace common;

namespace toolkit::testing {
namespace {

// Each test starts from a new empty bank, whose 94L.tmp holds just the header. Expected lists are
// therefore written as Header() plus the lines that the calls should have added.
class AddIns : public BankTest {
protected:
    void SetUp() override { ASSERT_EQ(object.NewEmptyFile(Bank()), 1); }
    std::string Header() const { return WorkingListHeader(DirectoryOf(Bank())); }
};

TEST_F(AddIns, AddsTheEntryTheListLineAndTheWaves) {
    // The ranges are 4900 and 190 long, and waves are kept longest first, so piano.wav is expected
    // at the front and the 8 bit hammer.smp at the back.
    MakeInstrument("piano", {{"piano.wav", 100, 5000}, {"hammer.smp", 10, 200, 8}});
    ASSERT_EQ(object.AddIns("piano.94i", 3, 1, 99, 1), 1) << object.MessageBuffer();
    EXPECT_EQ(List(), Header() + ListInstrumentLine("piano", 3, 1));
    ASSERT_EQ(object.Instruments().size(), 1u);
    const Inst_typ& entry = object.Instruments().front();
    EXPECT_EQ(entry.name, "piano");
    EXPECT_EQ(entry.program, 3);
    EXPECT_EQ(entry.variation, 1);
    EXPECT_EQ(entry.isNew, 1u);

    ASSERT_EQ(object.Waves().size(), 2u);
    const Pcm_typ& piano = object.Waves().front();
    EXPECT_EQ(piano.name, WaveName("piano.wav"));
    EXPECT_EQ(piano.first, 100u);
    EXPECT_EQ(piano.last, 5000u);
    EXPECT_EQ(piano.width, 16);
    EXPECT_EQ(piano.refCount, 1);
    EXPECT_EQ(piano.isNew, 1u);
    // The reference in the instrument file carries no check sum, so the expected value is worked
    // out from the wave file itself.
    FileSource file;
    ASSERT_TRUE(file.Open(Path("piano.wav")));
    EXPECT_EQ(piano.checkSum, WaveCheckSum(file));
    EXPECT_EQ(object.Waves().back().width, 8);
    // The backup of the list lives only while an instrument is being added, so a finished call
    // must not leave it behind.
    EXPECT_FALSE(Exists(Path("94L.mem")));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(AddIns, FileNamesOfUpTo15CharactersAreAccepted) {
    struct Case { std::string file; int result; const char* message; };
    // The limit of 15 counts the whole file name: elevenchars.94i is 11 + 4 = 15 and passes,
    // twelve_chars.94i is 16 and fails. The last case has 15 characters and passes that check, but
    // its name without the dot has 14, one more than the 13 allowed.
    const Case cases[] = {
        {"elevenchars.94i", 1, nullptr},                      // 15 with the extension
        {"twelve_chars.94i", 0, "AddIns : SentName is to long (>15 char). Can't add this instrument..."},
        {"fifteen_letters.94i", 0, "AddIns : SentName is to long (>15 char). Can't add this instrument..."},
        {"fourteenchars_.i", 0, "AddIns : SentName is to long (>15 char). Can't add this instrument..."},
        // 15 characters, but a name the bank's index cannot hold.
        {"fourteenchars_.", 0,
         "AddIns : instrument name fourteenchars_ is empty or longer than 13 char. Can't add this instrument..."},
    };
    // Goes up with each case, so that no refusal can come from a program that is already used.
    std::uint16_t program = 0;
    for (const Case& c : cases) {
        // The instrument plays no waves, so no wave file is needed and only the name decides the
        // result.
        WriteFile(Path(c.file), BuildInstrumentFile({}, {}, Bytes(4, 1)));
        host.messages.clear();
        // Taken anew in each round, because the accepted first case adds a line to the list.
        const std::string list = List();
        EXPECT_EQ(object.AddIns(c.file, program++, 0, 0, 1), c.result) << c.file;
        if (c.message != nullptr) {
            EXPECT_EQ(host.messages, std::vector<std::string>{c.message}) << c.file;
            EXPECT_EQ(List(), list) << c.file;
        } else {
            EXPECT_TRUE(host.messages.empty()) << c.file;
        }
    }
    EXPECT_EQ(object.Instruments().size(), 1u);
}

TEST_F(AddIns, OneInstrumentUnderTwoProgramsCountsItsWavesTwice) {
    MakeInstrument("piano", {{"piano.wav", 0, 5000}});
    ASSERT_EQ(object.AddIns("piano.94i", 0, 0, 0, 1), 1);
    ASSERT_EQ(object.AddIns("piano.94i", 1, 0, 0, 1), 1);
    // The second use is only warned about: the call still returns 1 and adds its own entry and
    // list line.
    EXPECT_EQ(host.messages, std::vector<std::string>{"Warning: instrument piano is already used in the Sound Bank."});
    EXPECT_EQ(object.Instruments().size(), 2u);
    ASSERT_EQ(object.Waves().size(), 1u);
    // The wave is held once and its count goes up per entry, so removing one of the two programs
    // later must not drop it.
    EXPECT_EQ(object.Waves().front().refCount, 2);
    EXPECT_EQ(List(), Header() + ListInstrumentLine("piano", 0, 0) + ListInstrumentLine("piano", 1, 0));
}

TEST_F(AddIns, WavesStayInDescendingLengthOrder) {
    // Order goes by the length of the range played, last minus first: here 500 for mid.wav and 900
    // for long.wav. In b, same.wav runs from 100 to 600 and so is 500 long too, although its end
    // lies higher than mid.wav's.
    MakeInstrument("a", {{"mid.wav", 0, 500}, {"long.wav", 0, 900}});
    MakeInstrument("b", {{"short.wav", 0, 100}, {"same.wav", 100, 600}});
    // c plays mid over a wider range, which moves it up.
    MakeInstrument("c", {{"mid.wav", 0, 2000}}, false);
    ASSERT_EQ(object.AddIns("a.94i", 0, 0, 0, 1), 1);
    EXPECT_EQ(WaveNames(), (std::vector<std::string>{WaveName("long.wav"), WaveName("mid.wav")}));
    ASSERT_EQ(object.AddIns("b.94i", 1, 0, 0, 1), 1);
    // same.wav is as long as mid.wav and goes before it.
    EXPECT_EQ(WaveNames(), (std::vector<std::string>{WaveName("long.wav"), WaveName("same.wav"), WaveName("mid.wav"),
                                                      WaveName("short.wav")}));
    // Using mid.wav from 0 to 2000 widens its entry from 500 to 2000, past the 900 of long.wav.
    // The entry has to be moved as well as changed, or the list would no longer be in order.
    ASSERT_EQ(object.AddIns("c.94i", 2, 0, 0, 1), 1);
    EXPECT_EQ(WaveNames(), (std::vector<std::string>{WaveName("mid.wav"), WaveName("long.wav"), WaveName("same.wav"),
                                                      WaveName("short.wav")}));
    EXPECT_EQ(object.Waves().front().refCount, 2);
    EXPECT_EQ(object.Waves().front().first, 0u);
    EXPECT_EQ(object.Waves().front().last, 2000u);
}

// The add succeeds with a warning, but the wave's entry stays as the first instrument made it: 16
// bits, a count of 1 and an end of 500, not the 800 that b asks for.
TEST_F(AddIns, AWaveMetWithTheOtherWidthIsKeptOnceAndNotCounted) {
    MakeInstrument("a", {{"tone.wav", 0, 500, 16}});
    MakeInstrument("b", {{"tone.wav", 0, 800, 8}}, false);
    ASSERT_EQ(object.AddIns("a.94i", 0, 0, 0, 1), 1);
    ASSERT_EQ(object.AddIns("b.94i", 1, 0, 0, 1), 1);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Pcm " + WaveName("tone.wav") +
                                       " is used with 8 bits wide and 16 bits wide. You 'd better use it 16 bits only!"});
    ASSERT_EQ(object.Waves().size(), 1u);
    EXPECT_EQ(object.Waves().front().width, 16);
    EXPECT_EQ(object.Waves().front().refCount, 1);
    EXPECT_EQ(object.Waves().front().last, 500u);
}

TEST_F(AddIns, AFailureHalfWayPutsTheListsAndTheListFileBack) {
    MakeInstrument("piano", {{"piano.wav", 0, 5000}, {"hammer.wav", 0, 50}});
    // Added as a drum set, so that the drum list is not empty either and its return to the earlier
    // state is really tested.
    MakeInstrument("kick", {{"kick.wav", 0, 300}});
    ASSERT_EQ(object.AddIns("piano.94i", 0, 0, 0, 1), 1);
    ASSERT_EQ(object.AddIns("kick.94i", 35, 0, 35, 0), 1);

    // broken plays hammer (known), then a wave of the same name as piano's but other
    // content, or a wave that is missing: the failure comes after the list, the entry and
    // hammer's count were already changed.
    const Bytes otherPiano(100, 9);
    // A null message marks the case in which piano.wav is replaced on disk; its expected text is
    // put together below, as it contains the wave's index name.
    struct Case {
        const char* what;
        std::vector<WaveUse> waves;
        int instrument;
        const char* message;
    };
    const Case cases[] = {
        {"wave file missing", {{"hammer.wav", 0, 50}, {"absent.wav", 0, 10}}, 1, "Can't open file (absent.wav)"},
        {"same name, other wave", {{"hammer.wav", 0, 50}, {"piano.wav", 0, 10}}, 1, nullptr},
        {"drum set, wave missing", {{"hammer.wav", 0, 50}, {"absent.wav", 0, 10}}, 0, "Can't open file (absent.wav)"},
    };
    for (const Case& c : cases) {
        // The wave files are not made here: absent.wav has to stay missing for the cases that rely
        // on it.
        MakeInstrument("broken", c.waves, false);
        // Kept so that the end of the round can put the real wave back; otherwise the next case
        // would meet the replaced content.
        const Bytes pianoWave = ReadFileBytes(Path("piano.wav"));
        if (c.message == nullptr)
            WriteFile(Path("piano.wav"), otherPiano);
        // These are copies, not references, so what AddIns does to the object's lists cannot
        // change the values compared with afterwards.
        const InstrumentList instruments = object.Instruments();
        const InstrumentList drums = object.DrumInstruments();
        const WaveList waves = object.Waves();
        const std::string list = List();
        host.messages.clear();

        // As an instrument this is program 0, variation 5, which is free because piano holds 0,0.
        // With a last argument of 0 the same numbers mean lowest key 0, program 5 and highest key
        // 40.
        EXPECT_EQ(object.AddIns("broken.94i", 0, 5, 40, c.instrument), 0) << c.what;
        ASSERT_EQ(host.messages.size(), 1u) << c.what;
        const std::string expected = c.message != nullptr
                                         ? c.message
                                         : "Eorror : 2 different Pcms whith the same name (" + WaveName("piano.wav") + ")";
        EXPECT_EQ(host.messages[0], expected) << c.what;
        EXPECT_EQ(List(), list) << c.what;
        EXPECT_FALSE(Exists(Path("94L.mem"))) << c.what;
        EXPECT_FALSE(Exists(Path("94L.old"))) << c.what;
        // Generic because it compares both instrument and wave lists. The sizes are checked first,
        // since the loop watches only the end of b while x moves along with it.
        const auto same = [](const auto& a, const auto& b) {
            if (a.size() != b.size())
                return false;
            auto x = a.begin();
            for (auto y = b.begin(); y != b.end(); ++x, ++y)
                if (x->name != y->name || x->isNew != y->isNew)
                    return false;
            return true;
        };
        EXPECT_TRUE(same(object.Instruments(), instruments)) << c.what;
        EXPECT_TRUE(same(object.DrumInstruments(), drums)) << c.what;
        EXPECT_TRUE(same(object.Waves(), waves)) << c.what;
        // Walks the copy in step with the object's list. The count that matters is hammer.wav's,
        // which had been raised before the failure and must be back at its old value.
        auto wave = waves.begin();
        for (const Pcm_typ& now : object.Waves())
            EXPECT_EQ(now.refCount, (wave++)->refCount) << c.what << ": " << now.name;
        WriteFile(Path("piano.wav"), pianoWave);
    }
}

TEST_F(AddIns, AnInstrumentFileThatLiesIsRefused) {
    struct Case { const char* what; Bytes file; const char* message; };
    Bytes cutSamp = BuildInstrumentFile({{WaveName("x.wav"), 0, 1, 16, 0}}, {}, Bytes(4, 1));
    // Takes 28 bytes off the end, which leaves the SAMP chunk shorter than the one record it
    // should hold.
    cutSamp.resize(cutSamp.size() - 4 - 8 - 8 - 8);  // the MINS, KLIS and part of SAMP gone
    // Makes the header length agree with the shortened file, so that the call gets past the length
    // check and fails at the SAMP record instead. Only one byte is written, which is enough while
    // the length stays below 256.
    cutSamp[4] = static_cast<std::uint8_t>(cutSamp.size() - 8);
    Bytes longer = BuildInstrumentFile({}, {}, Bytes(4, 1));
    // Claims a length of 240, more than this small file holds.
    longer[4] = 0xF0;
    const Case cases[] = {
        {"length beyond the file", longer, "Problem with header length (bad.94i)"},
        {"no header", Bytes{'.', '9'}, "Problem with header length (bad.94i)"},
        {"SAMP record cut", cutSamp, nullptr},
    };
    for (const Case& c : cases) {
        WriteFile(Path("bad.94i"), c.file);
        host.messages.clear();
        const std::string list = List();
        // Program 0, variation 0 can be used in every round, since a refused file leaves no entry
        // behind.
        EXPECT_EQ(object.AddIns("bad.94i", 0, 0, 0, 1), 0) << c.what;
        ASSERT_EQ(host.messages.size(), 1u) << c.what;
        const std::string expected = c.message != nullptr ? c.message : "bad.94i: SAMP record at offset 8 runs past";
        // Looks for the text anywhere in the message, because the SAMP case gives only a part of
        // it.
        EXPECT_NE(host.messages[0].find(expected), std::string::npos) << host.messages[0];
        EXPECT_EQ(List(), list) << c.what;
        EXPECT_TRUE(object.Instruments().empty()) << c.what;
    }
}

TEST_F(AddIns, AMissingFileOrAUsedProgramChangesNothing) {
    MakeInstrument("piano", {{"piano.wav", 0, 10}});
    ASSERT_EQ(object.AddIns("piano.94i", 4, 0, 0, 1), 1);
    const std::string list = List();
    host.messages.clear();
    // Program 5 is free, so the refusal comes from the file alone, and it comes without a message.
    // The used program below does give one.
    EXPECT_EQ(object.AddIns("absent.94i", 5, 0, 0, 1), 0);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(object.AddIns("piano.94i", 4, 0, 0, 1), 0);
    EXPECT_EQ(host.messages.back(), "Prog nb 4  Variation 0 already used...");
    EXPECT_EQ(List(), list);
    // The refused second add must not have counted piano.wav again.
    EXPECT_EQ(object.Waves().front().refCount, 1);
}

TEST_F(AddIns, WithoutAWorkingListNothingIsAdded) {
    MakeInstrument("piano", {});
    std::filesystem::remove(Path("94L.tmp"));
    EXPECT_EQ(object.AddIns("piano.94i", 0, 0, 0, 1), 0);
    ASSERT_EQ(host.messages.size(), 1u);
    // rfind from position 0 can match only at the very start, so this tests the beginning of the
    // message and leaves the rest open.
    EXPECT_EQ(host.messages[0].rfind("Can' open file 94L.tmp ", 0), 0u) << host.messages[0];
    EXPECT_TRUE(object.Instruments().empty());
}

TEST_F(AddIns, ALineGoesOnALineOfItsOwn) {
    // A list read from a bank may not end with a line end.
    WriteFile(Path("94L.tmp"), ToBytes(Header() + "organ\t$ins\t7"));
    MakeInstrument("piano", {});
    MakeInstrument("kick", {});
    ASSERT_EQ(object.AddIns("piano.94i", 0, 0, 0, 1), 1);
    EXPECT_EQ(List(), Header() + "organ\t$ins\t7\n" + ListInstrumentLine("piano", 0, 0));
    // Puts the unfinished last line back, so that adding a drum set, which writes its lines by
    // another route, meets the same list.
    WriteFile(Path("94L.tmp"), ToBytes(Header() + "organ\t$ins\t7"));
    ASSERT_EQ(object.AddIns("kick.94i", 35, 0, 35, 0), 1);
    EXPECT_EQ(List(), Header() + "organ\t$ins\t7\n" + ListDrumSetLines("kick", 0, 35, 35));
}

TEST_F(AddIns, DrumSetsAreAppendedAndReplaceTheSetOfTheirProgram) {
    MakeInstrument("kick", {{"kick.wav", 0, 300}});
    MakeInstrument("snare", {{"snare.wav", 0, 400}});
    // With a last argument of 0 the numbers are lowest key, program and highest key: here keys 35
    // to 36 of program 0.
    ASSERT_EQ(object.AddIns("kick.94i", 35, 0, 36, 0), 1);
    ASSERT_EQ(object.AddIns("snare.94i", 38, 8, 38, 0), 1);
    EXPECT_EQ(List(), Header() + ListDrumSetLines("kick", 0, 35, 36) + ListDrumSetLines("snare", 8, 38, 38));
    EXPECT_TRUE(object.Instruments().empty());
    ASSERT_EQ(object.DrumInstruments().size(), 2u);
    EXPECT_EQ(object.DrumInstruments().front().isNew, 1u);

    // A second set for program 0 takes the place of the first, at the end of the list.
    ASSERT_EQ(object.AddIns("snare.94i", 40, 0, 41, 0), 1);
    EXPECT_EQ(List(), Header() + ListDrumSetLines("snare", 8, 38, 38) + ListDrumSetLines("snare", 0, 40, 41));
    // Still two: snare is not entered a second time, and kick keeps its entry although its set has
    // left the list file.
    EXPECT_EQ(object.DrumInstruments().size(), 2u);
    EXPECT_FALSE(Exists(Path("94L.old")));
    // A set with no key: highest below lowest.
    ASSERT_EQ(object.AddDrumSetIn94L("kick", 9, 50, 49), 1);
    EXPECT_EQ(List(), Header() + ListDrumSetLines("snare", 8, 38, 38) + ListDrumSetLines("snare", 0, 40, 41) +
                          "Drm9\t\t$drm\t9,50,49\t;User Drumset Prog 9, Key 50 to 49\n$end\n");
}

TEST_F(AddIns, ReplacingADrumSetCopesWithListsThatDisagree) {
    // The cases write 94L.tmp directly and without the header, so only the handling of the list
    // text is tested. The new set is for program 0, the program of the sets already there.
    const std::string other = "piano\t\t$ins\t0,0\n";
    const std::string set = "drm0b0\t$drm\t0,35,35\nkick\n$end\n";
    struct Case { const char* what; std::string list; int result; std::string left; const char* message; };
    // Two sets of the program both go and one new set is appended, with a warning. A set without
    // $end reaches to the end of the file. A second $drm before $end is an error, even for another
    // program.
    const Case cases[] = {
        {"two sets for the program", set + other + set, 1, other + ListDrumSetLines("snare", 0, 38, 38),
         "Warning : drm0b0 Drumset was found in 2 different places... Inconsistent 94L. file may give bad 94B file "
         "at compilation..."},
        {"set without an end", other + "drm0b0\t$drm\t0,35,35\nkick\n", 1, other + ListDrumSetLines("snare", 0, 38, 38),
         nullptr},
        {"set begun inside the set", "drm0b0\t$drm\t0,35,35\nkick\nDrm1 $drm 1,2,3\n$end\n", 0, "", 
         "Error found while parsing 94L file: Drum Set begin found before end."},
    };
    for (const Case& c : cases) {
        WriteFile(Path("94L.tmp"), ToBytes(c.list));
        host.messages.clear();
        EXPECT_EQ(object.AddDrumSetIn94L("snare", 0, 38, 38), c.result) << c.what;
        // After a refusal the list must be the one the case began with, so `left` counts only
        // where the result is 1.
        EXPECT_EQ(List(), c.result ? c.left : c.list) << c.what;
        EXPECT_EQ(host.messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.what;
        EXPECT_FALSE(Exists(Path("94L.old"))) << c.what;
    }
}

} // namespace
} // namespace toolkit::testing
