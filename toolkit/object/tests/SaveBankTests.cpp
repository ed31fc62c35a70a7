// Saving a bank: the round trip that reproduces the file byte for byte, what the file
// holds, the progress texts and their cancellation, and saves that fail half way or are
// cancelled leaving the bank on disk as it was.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "BankFixture.h"
#include "common/Text.h"
#include "format/Bank94k.h"
#include "format/InstrumentList.h"
#include "object/ListText.h"

using namespace common;

namespace toolkit::testing {
namespace {

class SaveBank : public BankTest {
protected:
    // piano on programs 0 and 1, kick as the drum set of program 0 on keys 35 and 36,
    // snare as the drum set of program 1 on key 38.
    void BuildBank() {
        // hammer.smp is shared by piano, with the range 10 to 200, and snare, with 0 to 150. The
        // tests below rely on this to check counting and merged ranges, so a change here changes
        // their numbers.
        MakeInstrument("piano", {{"piano.wav", 0, 5000}, {"hammer.smp", 10, 200}});
        MakeInstrument("kick", {{"kick.wav", 0, 800}});
        MakeInstrument("snare", {{"snare.wav", 0, 900}, {"hammer.smp", 0, 150}});
        // The bank must come before the AddIns calls, which name the instrument files without a
        // directory.
        ASSERT_EQ(object.NewEmptyFile(Bank()), 1);
        ASSERT_EQ(object.AddIns("piano.94i", 0, 0, 0, 1), 1);
        ASSERT_EQ(object.AddIns("piano.94i", 1, 0, 0, 1), 1);
        // With 0 as the last argument the call adds a drum: lowest key, program of the set,
        // highest key. With 1, as above, the second argument is the program.
        ASSERT_EQ(object.AddIns("kick.94i", 35, 0, 36, 0), 1);
        ASSERT_EQ(object.AddIns("snare.94i", 38, 1, 38, 0), 1);
    }

    // Reads the file with the format's own reader instead of the object, so a mistake shared by
    // the object's loading and saving cannot hide. The checks are EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    UserBank ReadBack(const std::string& path) {
        FileSource source;
        UserBank bank;
        EXPECT_TRUE(source.Open(path));
        EXPECT_TRUE(ReadUserBank(source, bank, nullptr));
        return bank;
    }
};

TEST_F(SaveBank, RoundTripReproducesTheFileByteForByte) {
    BuildBank();
    ASSERT_EQ(object.Save94KFile("song", 5, Bank(), 1), 1) << object.MessageBuffer();
    const Bytes first = ReadFileBytes(Bank());

    // The second object gets a host of its own, so the check for no messages further down covers
    // only the reread bank.
    RecordingHost otherHost;
    CCompileBanksObject reread(otherHost);
    std::string name;
    int flag = -1;
    ASSERT_EQ(reread.Read94KFile(Bank(), name, flag), 1) << reread.MessageBuffer();
    EXPECT_EQ(name, "song    ");
    EXPECT_EQ(flag, 5);
    // The second save replaces the very file it takes its data from, because the entries just read
    // are old ones. Equal bytes show that copying from a bank gives the same result as building
    // from instrument files.
    ASSERT_EQ(reread.Save94KFile(name, flag, Bank(), 1), 1) << reread.MessageBuffer();
    EXPECT_EQ(ReadFileBytes(Bank()), first);
    EXPECT_TRUE(otherHost.messages.empty());

    // What was read back is what was built.
    const auto assignments = [](const CCompileBanksObject& o) {
        std::vector<std::tuple<std::string, int, int>> all;
        for (const Inst_typ& entry : o.Instruments())
            all.emplace_back(entry.name, entry.program, entry.variation);
        return all;
    };
    EXPECT_EQ(assignments(reread), assignments(object));
    ASSERT_EQ(reread.DrumInstruments().size(), 2u);
    EXPECT_EQ(reread.DrumInstruments().front().name, "kick");
    ASSERT_EQ(reread.Waves().size(), object.Waves().size());
    // The iterator moves in step with the loop; the size check before it keeps it from running
    // past the end.
    auto saved = object.Waves().begin();
    for (const Pcm_typ& wave : reread.Waves()) {
        EXPECT_EQ(wave.name, saved->name);
        EXPECT_EQ(wave.refCount, saved->refCount);
        EXPECT_EQ(wave.checkSum, saved->checkSum);
        EXPECT_EQ(wave.first, saved->first);
        EXPECT_EQ(wave.last, saved->last);
        ++saved;
    }
    // 94L.tmp is not in this list, because it is the working list and outlives a save.
    for (const char* work : {"94i.tmp", "smp.tmp", "94k.tmp", "94L.old", "94L.mem"})
        EXPECT_FALSE(Exists(Path(work))) << work;
}

TEST_F(SaveBank, StoresEachInstrumentOnceAndEveryWaveInLengthOrder) {
    BuildBank();
    ASSERT_EQ(object.Save94KFile("song", 200, Bank(), 1), 1) << object.MessageBuffer();
    const UserBank bank = ReadBack(Bank());
    EXPECT_EQ(bank.name, "song    ");
    EXPECT_EQ(bank.flag, 200);

    // piano under two programs is stored once; the two drum-set instruments follow.
    ASSERT_EQ(bank.instruments.size(), 3u);
    EXPECT_EQ(bank.instruments[0].name, "piano        94i");
    EXPECT_EQ(bank.instruments[1].name, "kick         94i");
    EXPECT_EQ(bank.instruments[2].name, "snare        94i");
    // The header size depends on the number of instruments, the number of waves and the length of
    // the list, here 3 and 4 with the stored list. The first instrument chunk follows it directly.
    const std::uint64_t header = UserBankHeaderSize(3, 4, bank.list.size());
    EXPECT_EQ(bank.instruments[0].offset, header);
    const Bytes piano = ReadFileBytes(Path("piano.94i"));
    // Each chunk puts 8 bytes in front of its data, so the second one starts that much plus the
    // size of piano.94i after the first.
    EXPECT_EQ(bank.instruments[1].offset, header + 8 + piano.size());
    FileSource pianoFile;
    ASSERT_TRUE(pianoFile.Open(Path("piano.94i")));
    EXPECT_EQ(bank.instruments[0].checkSum, InstrumentCheckSum(pianoFile).value());

    // The chunk holds the instrument file as it is on disk.
    const Bytes file = ReadFileBytes(Bank());
    EXPECT_EQ(Bytes(file.begin() + bank.instruments[0].offset + 8,
                    file.begin() + bank.instruments[0].offset + 8 + piano.size()),
              piano);

    std::vector<std::string> waves;
    for (const WaveIndexEntry& wave : bank.waves)
        waves.push_back(wave.name);
    // The longest wave comes first: the ranges end at 5000, 900, 800 and 200.
    EXPECT_EQ(waves, (std::vector<std::string>{WaveName("piano.wav"), WaveName("snare.wav"), WaveName("kick.wav"),
                                                WaveName("hammer.smp")}));
    // hammer: piano twice and snare once, over the range all three play.
    EXPECT_EQ(bank.waves[3].refCount, 3);
    // The merged range takes the lower start of 10 and 0 and the higher end of 200 and 150.
    EXPECT_EQ(bank.waves[3].first, 0u);
    EXPECT_EQ(bank.waves[3].last, 200u);
    EXPECT_EQ(Bytes(file.begin() + bank.waves[3].offset, file.begin() + bank.waves[3].offset + 4),
              ToBytes(".SMP"));

    // Both program lines stay in the stored list, after exactly one map header.
    EXPECT_EQ(bank.list, WorkingListHeader(DirectoryOf(Bank())) + ListInstrumentLine("piano", 0, 0) +
                             ListInstrumentLine("piano", 1, 0) + ListDrumSetLines("kick", 0, 35, 36) +
                             ListDrumSetLines("snare", 1, 38, 38));
    EXPECT_EQ(object.Saved(), 1);
    // After a successful save no instrument is new, so the next save takes its data from the bank
    // and not from the .94i files.
    for (const Inst_typ& entry : object.Instruments())
        EXPECT_EQ(entry.isNew, 0u);
}

TEST_F(SaveBank, ANewDrumInstrumentSurvivesTheSaveAndTheNextOne) {
    MakeInstrument("kick", {{"kick.wav", 0, 800}});
    ASSERT_EQ(object.NewEmptyFile(Bank()), 1);
    ASSERT_EQ(object.AddIns("kick.94i", 35, 0, 36, 0), 1);
    ASSERT_EQ(object.Save94KFile("drums", 0, Bank(), 1), 1) << object.MessageBuffer();
    // Saved again from the bank itself: the drum instrument is now an old one.
    ASSERT_EQ(object.Save94KFile("drums", 0, Bank(), 1), 1) << object.MessageBuffer();
    const UserBank bank = ReadBack(Bank());
    ASSERT_EQ(bank.instruments.size(), 1u);
    EXPECT_EQ(bank.instruments[0].name, "kick         94i");
    ASSERT_EQ(bank.waves.size(), 1u);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(SaveBank, ReportsEachEntryAndStopsWhenTheStatusWindowSaysCancel) {
    BuildBank();
    int window = 0;
    // The address of a local variable serves as a window handle; the host treats the window as
    // existing as long as liveWindow holds the same address.
    host.liveWindow = &window;
    // The replaced text shows that it is used as a format: %d receives the number of the set and
    // %% comes out as one percent sign.
    host.texts[23053] = "Drumset %d of the bank, 100%% done";
    object.SetStatusWindow(&window, 0x4C0);
    ASSERT_EQ(object.Save94KFile("song", 0, Bank(), 1), 1);
    std::vector<std::string> texts;
    for (const RecordingHost::Sent& sent : host.sent) {
        EXPECT_EQ(sent.message, 0x4C0u);
        texts.push_back(sent.text);
    }
    // piano is reported for both of its programs although it is stored once, so the eight texts
    // are two program entries, two drum sets and four waves.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Saving instrument number 0...", "Saving instrument number 1...",
                         "Drumset 0 of the bank, 100% done", "Drumset 1 of the bank, 100% done",
                         "Saving PCM number 0...", "Saving PCM number 1...", "Saving PCM number 2...",
                         "Saving PCM number 3..."}));
    // The fourth message is the second drum set, so the parameter carries the number within its
    // group and not a running count.
    EXPECT_EQ(host.sent[3].param, 1u);

    // Cancel at the second drum set: the saved bank stays as it was.
    const Bytes before = ReadFileBytes(Bank());
    // A third program for piano makes three instrument texts, so the drum sets are the fourth and
    // fifth messages. The fifth answer is the 0 that cancels.
    ASSERT_EQ(object.AddIns("piano.94i", 2, 0, 0, 1), 1);
    host.sent.clear();
    host.answers = {1, 1, 1, 1, 0};
    EXPECT_EQ(object.Save94KFile("song", 0, Bank(), 1), 0);
    EXPECT_EQ(host.sent.size(), 5u);
    EXPECT_EQ(ReadFileBytes(Bank()), before);
    EXPECT_FALSE(Exists(Path("94k.tmp")));

    // A window that no longer exists is not asked and does not cancel.
    host.liveWindow = nullptr;
    host.sent.clear();
    EXPECT_EQ(object.Save94KFile("song", 0, Bank(), 1), 1);
    EXPECT_TRUE(host.sent.empty());
}

TEST_F(SaveBank, WhatIsThrownInsideIsToldAndTheSaveFails) {
    BuildBank();
    struct Case {
        // An exception_ptr lets one table hold things of unrelated types, among them an int, which
        // has no what() text and so gives the message without details.
        std::exception_ptr thrown;
        const char* message;
    };
    const Case cases[] = {
        {std::make_exception_ptr(std::bad_alloc()), "Not enough memory"},
        {std::make_exception_ptr(std::runtime_error("no string table")), "Unexpected error: no string table"},
        {std::make_exception_ptr(42), "Unexpected error"},
    };
    const Bytes before = ReadFileBytes(Bank());
    for (const Case& c : cases) {
        host.textFailure = c.thrown;
        host.messages.clear();
        EXPECT_EQ(object.Save94KFile("song", 0, Bank(), 1), 0) << c.message;
        // One message for each failure: the error must not be reported again on its way out of the
        // save.
        ASSERT_EQ(host.messages.size(), 1u) << c.message;
        EXPECT_EQ(host.messages[0], c.message);
        EXPECT_EQ(ReadFileBytes(Bank()), before) << c.message;
    }
}

TEST_F(SaveBank, AFailureHalfWayLeavesTheBankAndTheListsAsTheyWere) {
    BuildBank();
    // This first save makes the built entries old, so organ is the only new one in each case
    // below.
    ASSERT_EQ(object.Save94KFile("song", 3, Bank(), 1), 1);
    const Bytes saved = ReadFileBytes(Bank());

    struct Case {
        const char* what;
        const char* removed;  // file taken away after the instrument was added
        const char* message;
    };
    const Case cases[] = {
        {"instrument file gone", "organ.94i", "Can' find file "},
        {"wave file gone", "organ.wav", "Can't open file (organ.wav)"},
    };
    for (const Case& c : cases) {
        // The files are made again in each round because the round before took one of them away.
        // The removal has to come after AddIns, so that only the save can run into it.
        MakeInstrument("organ", {{"organ.wav", 0, 7000}});
        ASSERT_EQ(object.AddIns("organ.94i", 20, 0, 0, 1), 1) << c.what;
        // These are copies and not references, since the object's own lists are what the failed
        // save might change.
        const InstrumentList instruments = object.Instruments();
        const std::string list = List();
        std::filesystem::remove(Path(c.removed));
        host.messages.clear();
        EXPECT_EQ(object.Save94KFile("song", 3, Bank(), 1), 0) << c.what;
        ASSERT_EQ(host.messages.size(), 1u) << c.what;
        // Searching backwards from position 0 can match only at the start, so this checks how the
        // message begins and leaves its ending open.
        EXPECT_EQ(host.messages[0].rfind(c.message, 0), 0u) << host.messages[0];
        EXPECT_EQ(object.MessageBuffer(), host.messages[0]);
        EXPECT_EQ(ReadFileBytes(Bank()), saved) << c.what;
        EXPECT_EQ(List(), list) << c.what;
        // Nothing the failed save did is taken for done: organ is still to be read.
        ASSERT_EQ(object.Instruments().size(), instruments.size());
        for (const Inst_typ& entry : object.Instruments())
            EXPECT_EQ(entry.isNew, entry.name == "organ" ? 1u : 0u) << entry.name;
        for (const char* work : {"94i.tmp", "smp.tmp", "94k.tmp"})
            EXPECT_FALSE(Exists(Path(work))) << c.what << ": " << work;
        // The organ files are put back and its entry is deleted, so the next round can take
        // program 20 again. Success shows here as 0, where AddIns answers 1.
        MakeInstrument("organ", {{"organ.wav", 0, 7000}});
        ASSERT_EQ(object.DelIns(20, 0), 0) << c.what;
    }
}

#ifndef _WIN32
TEST_F(SaveBank, AFullDiskLeavesTheBankAsItWas) {
    BuildBank();
    ASSERT_EQ(object.Save94KFile("song", 3, Bank(), 1), 1);
    const Bytes saved = ReadFileBytes(Bank());
    // The new bank goes to a device that is always full.
    std::filesystem::create_symlink("/dev/full", Path("94k.tmp"));
    EXPECT_EQ(object.Save94KFile("song", 4, Bank(), 1), 0);
    EXPECT_EQ(object.MessageBuffer(), "Not enough place on disk for sound bank ");
    EXPECT_EQ(ReadFileBytes(Bank()), saved);
    // The link itself is tested, because a plain existence check would follow it to the device.
    EXPECT_FALSE(std::filesystem::is_symlink(Path("94k.tmp")));
}
#endif

TEST_F(SaveBank, ATargetThatCannotBeReplacedIsLeftAlone) {
    BuildBank();
    // A directory with the target's name lets the new bank be written but not put in its place, so
    // the failure comes at the last step.
    std::filesystem::create_directory(Path("taken.94k"));
    EXPECT_EQ(object.Save94KFile("song", 0, Path("taken.94k"), 1), 0);
    EXPECT_EQ(object.MessageBuffer().rfind("Can't update file " + Path("taken.94k") + ". ", 0), 0u)
        << object.MessageBuffer();
    EXPECT_TRUE(std::filesystem::is_directory(Path("taken.94k")));
    EXPECT_FALSE(Exists(Path("94k.tmp")));
    // The bank is still the one it was, and still to be written in full.
    EXPECT_EQ(object.BankPath(), Bank());
    // The entries must stay new after the failure. Marked as old, they would be looked up in a
    // bank that does not hold them yet.
    EXPECT_EQ(object.Instruments().front().isNew, 1u);
    EXPECT_EQ(object.Save94KFile("song", 0, Bank(), 1), 1);
}

TEST_F(SaveBank, FailsWithTheMessagesOfAnOldEntryMissingFromTheBank) {
    struct Case {
        const char* what;
        const char* list;  // the stored list, after the map header
        const char* message;
    };
    // Both lists name an instrument for which the bank stores no data. Reading accepts that, since
    // it checks the list alone; the save fails when it has to copy ghost from the old file.
    const Case cases[] = {
        {"old instrument", "ghost\t\t$ins\t3,0\t;User instrument\n", "ghost not found in INSX"},
        {"old drum instrument", "Drm0\t\t$drm\t0,35,35\t;\nghost\n$end\n", "ghost not found in INSX"},
    };
    for (const Case& c : cases) {
        UserBankContent content;
        content.name = "song";
        content.list = c.list;
        Bytes file;
        VectorSink sink(file);
        ASSERT_TRUE(WriteUserBank(sink, content, nullptr));
        WriteFile(Bank(), file);
        std::string name;
        int flag = 0;
        ASSERT_EQ(object.Read94KFile(Bank(), name, flag), 1) << c.what;
        host.messages.clear();
        EXPECT_EQ(object.Save94KFile(name, flag, Bank(), 1), 0) << c.what;
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(ReadFileBytes(Bank()), file) << c.what;
    }
}

TEST_F(SaveBank, AnOldEntryInANewBankIsRefused) {
    ASSERT_EQ(object.NewEmptyFile(Bank()), 1);
    // PutIns enters the name without marking it as new, unlike AddIns. A new bank has no stored
    // data such an entry could be copied from, so the save has to refuse it.
    ASSERT_EQ(object.PutIns("piano", 0, 0, 0), 1);
    EXPECT_EQ(object.Save94KFile("song", 0, Bank(), 1), 0);
    EXPECT_EQ(object.MessageBuffer(), "Instrument piano not new whereas it is a new sound bank");
    EXPECT_EQ(ReadFileBytes(Bank()).size(), 0u);
}

TEST_F(SaveBank, SavingUnderAnotherNameGoesOnFromThere) {
    BuildBank();
    ASSERT_EQ(object.Save94KFile("song", 0, Bank(), 1), 1);
    MakeInstrument("organ", {{"organ.wav", 0, 7000}});
    ASSERT_EQ(object.AddIns("organ.94i", 20, 0, 0, 1), 1);
    const std::string copy = Path("copy.94k");
    ASSERT_EQ(object.Save94KFile("copy", 0, copy, 1), 1) << object.MessageBuffer();
    // A successful save under another name moves the object to that file, and later saves read old
    // entries from it.
    EXPECT_EQ(object.BankPath(), copy);

    // organ is now in copy.94k only; the next save reads it from there.
    MakeInstrument("flute", {{"flute.wav", 0, 100}});
    ASSERT_EQ(object.AddIns("flute.94i", 21, 0, 0, 1), 1);
    ASSERT_EQ(object.Save94KFile("copy", 0, copy, 1), 1) << object.MessageBuffer();
    const UserBank bank = ReadBack(copy);
    // The copy holds piano, kick, snare, organ and flute, while the first bank keeps its three
    // because it was not written again.
    EXPECT_EQ(bank.instruments.size(), 5u);
    EXPECT_EQ(ReadBack(Bank()).instruments.size(), 3u);
}

TEST_F(SaveBank, SavingIntoAnotherDirectoryTakesTheWorkingListAlong) {
    BuildBank();
    ASSERT_EQ(object.Save94KFile("song", 0, Bank(), 1), 1);
    std::filesystem::create_directory(Path("other"));
    const std::string moved = Path("other") + "/moved.94k";
    ASSERT_EQ(object.Save94KFile("moved", 0, moved, 1), 1) << object.MessageBuffer();
    EXPECT_EQ(object.BankDirectory(), DirectoryOf(moved));
    const std::string list = ReadText(DirectoryOf(moved) + "94L.tmp");
    // The list in the new directory differs only in its header, which now names that directory;
    // the lines below it are carried over unchanged.
    EXPECT_EQ(list, WorkingListHeader(DirectoryOf(moved)) + std::string(WithoutMapHeader(List())));
    // Saved again where it now lives, from the copy there.
    ASSERT_EQ(object.Save94KFile("moved", 0, moved, 1), 1) << object.MessageBuffer();
    EXPECT_EQ(ReadBack(moved).instruments.size(), 3u);
}

} // namespace
} // namespace toolkit::testing
