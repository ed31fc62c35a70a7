// The card's devices: one holder per port, the MIDI journal, MIDI In's queue.
#include <gtest/gtest.h>

#include "CardDevices.h"
#include "cardmodel/CardFrame.h"

using namespace card;
using devices::DeviceKind;

namespace {

class Devices : public ::testing::Test {
protected:
    // The clock the devices read, moved by assigning to it. It is declared before devices_ so that
    // it has its value when the constructor receives the lambda.
    uint32_t now_ = 1000;
    CardDevices devices_{[this] { return now_; }};
};

// The stamp comes last here, though it is the first field of midi::Event, so that tests can leave
// it out.
midi::Event Ev(uint8_t status, uint8_t d1 = 0, uint8_t d2 = 0, uint32_t stamp = midi::kAtOnce) {
    return midi::Event{stamp, status, d1, d2};
}

} // namespace

TEST_F(Devices, TheTableNamesTheCardsDevices) {
    const auto& table = CardDeviceTable();
    ASSERT_EQ(table.size(), 12u);
    EXPECT_EQ(table[0].kind, DeviceKind::MidiOut);
    EXPECT_EQ(table[0].name, "Ardel 9407, Midi Out");
    EXPECT_EQ(table[1].kind, DeviceKind::MidiIn);
    EXPECT_EQ(table[1].name, "Ardel 9407, Midi In");
    EXPECT_EQ(table[2].kind, DeviceKind::Mixer);
    EXPECT_EQ(table[2].name, "Ardel 9407, Mixer");
    // Ids count from 0 and names from 1: row 3 is id 0, "Wave nb 1", and row 10 is id 7, "Wave nb
    // 8". With the three rows before and the game port after, that makes 12.
    for (uint32_t n = 0; n < 8; ++n) {
        EXPECT_EQ(table[3 + n].kind, DeviceKind::WaveOut);
        EXPECT_EQ(table[3 + n].id, n);
        EXPECT_EQ(table[3 + n].name, "Ardel 9407, Wave nb " + std::to_string(n + 1));
    }
    EXPECT_EQ(table[11].kind, DeviceKind::Joystick);
    EXPECT_EQ(table[11].name, "Ardel 9407, Game Port");
}

TEST_F(Devices, APortHasOneHolderAtATime) {
    EXPECT_EQ(devices_.Open(DeviceKind::MidiOut, 0, 1), 0u);
    EXPECT_TRUE(devices_.IsOpen(DeviceKind::MidiOut, 0));
    EXPECT_EQ(devices_.Open(DeviceKind::MidiOut, 0, 2), kErrorBusy);
    EXPECT_EQ(devices_.Open(DeviceKind::MidiOut, 0, 1), kErrorBusy);  // one open per holder too
    EXPECT_EQ(devices_.Open(DeviceKind::MidiIn, 0, 2), 0u);           // the other port is free
    // Port 1 doesn't exist for MIDI Out, which is a bad parameter and not a busy port, although
    // port 0 is held at this moment.
    EXPECT_EQ(devices_.Open(DeviceKind::MidiOut, 1, 2), cardmodel::kErrorInvalidParameter);

    // A refused close must leave the port with its holder; the next close, by holder 1, succeeds
    // only if it did.
    EXPECT_EQ(devices_.Close(DeviceKind::MidiOut, 0, 2), kErrorInvalidHandle);  // not its port
    EXPECT_EQ(devices_.Close(DeviceKind::MidiOut, 0, 1), 0u);
    EXPECT_EQ(devices_.Close(DeviceKind::MidiOut, 0, 1), kErrorInvalidHandle);
    EXPECT_EQ(devices_.Open(DeviceKind::MidiOut, 0, 2), 0u);
}

TEST_F(Devices, AConnectionThatEndsLetsGoOfItsPorts) {
    ASSERT_EQ(devices_.Open(DeviceKind::MidiOut, 0, 7), 0u);
    ASSERT_EQ(devices_.Open(DeviceKind::MidiIn, 0, 7), 0u);
    ASSERT_EQ(devices_.StartMidiIn(0, 7), 0u);
    // Holder 8 has no ports, so its end must not touch those of holder 7.
    devices_.EndConnection(8);
    EXPECT_TRUE(devices_.IsOpen(DeviceKind::MidiOut, 0));
    devices_.EndConnection(7);
    EXPECT_FALSE(devices_.IsOpen(DeviceKind::MidiOut, 0));
    EXPECT_FALSE(devices_.IsOpen(DeviceKind::MidiIn, 0));
    // The end of a connection closes a started MIDI In as well, so an injection finds no holder
    // and is refused as before any open.
    EXPECT_EQ(devices_.InjectMidiIn(0, {Ev(0x90, 60, 1)}), kErrorNotReady);
    EXPECT_EQ(devices_.Open(DeviceKind::MidiOut, 0, 9), 0u);
}

TEST_F(Devices, MidiOutKeepsWhatTheHolderSendsWithArrivalAndStamp) {
    std::vector<MidiJournalEntry> seen;
    // The sink holds a reference to the local vector, while devices_ outlives the test body.
    // Nothing may be sent to the port once this function has returned.
    devices_.SetMidiSink([&](const MidiJournalEntry& e) { seen.push_back(e); });
    EXPECT_EQ(devices_.MidiOut(0, 1, {Ev(0x90, 60, 127)}), kErrorInvalidHandle);  // not open
    ASSERT_EQ(devices_.Open(DeviceKind::MidiOut, 0, 1), 0u);
    EXPECT_EQ(devices_.MidiOut(0, 2, {Ev(0x90, 60, 127)}), kErrorInvalidHandle);  // someone else
    // Two times are kept per entry: cardMs is the arrival by the card's clock, here 1000, and the
    // event keeps the sender's own stamp, here 500 for the program change.
    EXPECT_EQ(devices_.MidiOut(0, 1, {Ev(0x99, 60, 127), Ev(0xC9, 16, 0, 500)}), 0u);
    now_ = 1250;
    EXPECT_EQ(devices_.ResetMidiOut(0, 1), 0u);
    // A batch with one bad message is refused whole.
    EXPECT_EQ(devices_.MidiOut(0, 1, {Ev(0x80, 60, 0), Ev(0xF0)}), cardmodel::kErrorInvalidParameter);

    const auto journal = devices_.MidiJournal();
    // Two events and the reset. The sends without the port left nothing, nor did the valid 0x80
    // message that shared a batch with 0xF0, the start of a system exclusive and so no short
    // message.
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0].sequence, 0u);
    EXPECT_EQ(journal[0].cardMs, 1000u);
    EXPECT_EQ(journal[0].event, Ev(0x99, 60, 127));
    EXPECT_EQ(journal[1].event, Ev(0xC9, 16, 0, 500));
    EXPECT_EQ(journal[2].kind, MidiEntryKind::Reset);
    EXPECT_EQ(journal[2].cardMs, 1250u);
    EXPECT_EQ(devices_.NextMidiSequence(), 3u);
    // The argument is the first sequence wanted, so 2 returns just the reset.
    EXPECT_EQ(devices_.MidiJournal(2).size(), 1u);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].event, journal[1].event);

    devices_.ClearMidiJournal();
    EXPECT_TRUE(devices_.MidiJournal().empty());
    EXPECT_EQ(devices_.NextMidiSequence(), 3u);  // sequences go on
}

TEST_F(Devices, TheMidiJournalKeepsItsNewestEntries) {
    ASSERT_EQ(devices_.Open(DeviceKind::MidiOut, 0, 1), 0u);
    // One batch takes sequences 0 to kMidiJournalLimit + 4. The five oldest, 0 to 4, drop out,
    // which leaves 5 at the front.
    std::vector<midi::Event> events(kMidiJournalLimit + 5, Ev(0xF8));
    ASSERT_EQ(devices_.MidiOut(0, 1, events), 0u);
    const auto journal = devices_.MidiJournal();
    ASSERT_EQ(journal.size(), kMidiJournalLimit);
    EXPECT_EQ(journal.front().sequence, 5u);
}

TEST_F(Devices, MidiInQueuesOnlyWhileStartedAndStampsFromTheStart) {
    EXPECT_EQ(devices_.InjectMidiIn(0, {Ev(0x90, 60, 1)}), kErrorNotReady);  // nobody holds it
    ASSERT_EQ(devices_.Open(DeviceKind::MidiIn, 0, 4), 0u);
    EXPECT_EQ(devices_.InjectMidiIn(0, {Ev(0x90, 60, 1)}), kErrorNotReady);  // held, not started
    EXPECT_EQ(devices_.StartMidiIn(0, 5), kErrorInvalidHandle);
    ASSERT_EQ(devices_.StartMidiIn(0, 4), 0u);
    // MIDI In was started at 1000, so events injected at 1040 are stamped 40, whatever stamp the
    // injector gave them.
    now_ = 1040;
    EXPECT_EQ(devices_.InjectMidiIn(0, {Ev(0x90, 60, 1), Ev(0x80, 60, 0)}), 0u);
    // A MIDI data byte has seven bits, so 0x80 is one past the largest. The refusal leaves the two
    // queued events in place, as the reads below show.
    EXPECT_EQ(devices_.InjectMidiIn(0, {Ev(0x90, 60, 0x80)}), cardmodel::kErrorInvalidParameter);

    std::vector<midi::Event> read;
    EXPECT_EQ(devices_.ReadMidiIn(0, 5, 10, read), kErrorInvalidHandle);
    // The limit of 1 takes the older event and leaves the other queued.
    ASSERT_EQ(devices_.ReadMidiIn(0, 4, 1, read), 0u);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], Ev(0x90, 60, 1, 40));
    ASSERT_EQ(devices_.ReadMidiIn(0, 4, 10, read), 0u);
    // Size 1 again means that a read replaces the caller's vector and doesn't append to it.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], Ev(0x80, 60, 0, 40));
    // An empty queue is a success with no events, not an error, so a holder can poll.
    ASSERT_EQ(devices_.ReadMidiIn(0, 4, 10, read), 0u);
    EXPECT_TRUE(read.empty());

    // Stopping drops what waits; events played in then are refused.
    ASSERT_EQ(devices_.InjectMidiIn(0, {Ev(0xF8)}), 0u);
    ASSERT_EQ(devices_.StopMidiIn(0, 4), 0u);
    EXPECT_EQ(devices_.InjectMidiIn(0, {Ev(0xF8)}), kErrorNotReady);
    // Starting again must not bring back the event that was waiting when the port stopped.
    ASSERT_EQ(devices_.StartMidiIn(0, 4), 0u);
    ASSERT_EQ(devices_.ReadMidiIn(0, 4, 10, read), 0u);
    EXPECT_TRUE(read.empty());
}

TEST_F(Devices, AFullMidiInQueueRefusesTheWholeBatch) {
    ASSERT_EQ(devices_.Open(DeviceKind::MidiIn, 0, 1), 0u);
    ASSERT_EQ(devices_.StartMidiIn(0, 1), 0u);
    // Leaves room for exactly one event. The batch of two is then refused, and the single event
    // after it fits only if the refused batch left nothing in the queue.
    ASSERT_EQ(devices_.InjectMidiIn(0, std::vector<midi::Event>(kMidiInQueueLimit - 1, Ev(0xFE))), 0u);
    EXPECT_EQ(devices_.InjectMidiIn(0, {Ev(0xF8), Ev(0xF8)}), kErrorNotEnoughMemory);
    EXPECT_EQ(devices_.InjectMidiIn(0, {Ev(0xF8)}), 0u);
    std::vector<midi::Event> read;
    ASSERT_EQ(devices_.ReadMidiIn(0, 1, kMidiInQueueLimit, read), 0u);
    ASSERT_EQ(read.size(), kMidiInQueueLimit);
    // The filler is 0xFE and the late event 0xF8, so the last one read shows that arrival order is
    // kept.
    EXPECT_EQ(read.back().status, 0xF8);
}
