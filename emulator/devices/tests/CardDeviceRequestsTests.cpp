// The device requests through the card's dispatch: connections as holders, the request
// journal of opens and closes, the MIDI journal and MIDI In over frames.
#include <gtest/gtest.h>

#include "AskCard.h"
#include "CardDeviceRequests.h"
#include "cardmodel/CardFrame.h"
#include "card/VirtualCard.h"

using namespace common;

using namespace card;
using namespace cardmodel;
using devices::DeviceKind;

namespace {

// Each test gets a fresh card. The connection number passed to Ask is what the card takes for the
// port's holder, so a test plays several clients just by using different numbers.
class DeviceRequests : public ::testing::Test {
protected:
    uint32_t Ask(uint32_t connection, uint32_t code, const std::vector<uint8_t>& body,
                 std::vector<uint8_t>* reply = nullptr) {
        return card_test::AskCard(card_, connection, code, body, reply);
    }
    uint32_t OpenPort(uint32_t connection, DeviceKind kind) {
        return Ask(connection, kDeviceOpen, U32Fields({static_cast<uint32_t>(kind), 0}));
    }
    // The body is the port id followed by the event list as AppendEvents writes it, with its count
    // in front, so the same helper serves MIDI Out and injection.
    std::vector<uint8_t> Events(uint32_t id, const std::vector<midi::Event>& events) {
        std::vector<uint8_t> body = U32Fields({id});
        AppendEvents(body, events);
        return body;
    }
    // A function that returns a value can't use gtest's ASSERT macros, so a failure here is
    // recorded and the list comes back as far as it was decoded.
    std::vector<CardDeviceState> List() {
        std::vector<uint8_t> reply;
        EXPECT_EQ(Ask(1, kDeviceList, {}, &reply), 0u);
        ByteReader in(reply.data(), reply.size());
        std::vector<CardDeviceState> list;
        EXPECT_TRUE(DecodeDeviceList(in, list));
        return list;
    }

    VirtualCard card_{1};
};

// Status 0x99 is a note on for channel 10: the high nibble 9 is the message, the low nibble 9 the
// channel counted from 0.
const midi::Event kNoteOn{midi::kAtOnce, 0x99, 60, 127};

} // namespace

TEST_F(DeviceRequests, ListsTheCardsDevicesAndWhichAreOpen) {
    auto list = List();
    ASSERT_EQ(list.size(), CardDeviceTable().size());
    EXPECT_EQ(list[2].device.name, "Ardel 9407, Mixer");
    EXPECT_EQ(list[0].device.name, "Ardel 9407, Midi Out");
    EXPECT_FALSE(list[0].open);
    // Connection 3 opens the port while List asks as connection 1, so the open flag is the card's
    // and not the asker's own.
    ASSERT_EQ(OpenPort(3, DeviceKind::MidiIn), 0u);
    list = List();
    EXPECT_FALSE(list[0].open);
    EXPECT_TRUE(list[1].open);
    EXPECT_EQ(list[1].device.kind, DeviceKind::MidiIn);
    EXPECT_EQ(list[1].device.name, "Ardel 9407, Midi In");
}

TEST_F(DeviceRequests, PortsBelongToConnectionsAndOpensAreJournaled) {
    // Taken before the first open, so Journal(first) below returns just the requests this test
    // makes.
    const uint32_t first = card_.NextSequence();
    ASSERT_EQ(OpenPort(1, DeviceKind::MidiOut), 0u);
    EXPECT_EQ(OpenPort(2, DeviceKind::MidiOut), kErrorBusy);
    // A refused open gives connection 2 no rights: sending is checked against the holder, which is
    // still connection 1.
    EXPECT_EQ(Ask(2, kMidiOut, Events(0, {kNoteOn})), kErrorInvalidHandle);
    EXPECT_EQ(Ask(1, kMidiOut, Events(0, {kNoteOn})), 0u);
    // Ending the connection frees the port without journaling a close. The four entries are the
    // open, the refused open, the second connection's open and its explicit close.
    card_.EndConnection(1);
    EXPECT_EQ(OpenPort(2, DeviceKind::MidiOut), 0u);
    EXPECT_EQ(Ask(2, kDeviceClose, U32Fields({0, 0})), 0u);

    const auto journal = card_.Journal(first);
    ASSERT_EQ(journal.size(), 4u);  // the events are in the MIDI journal, not here
    const uint32_t codes[] = {kDeviceOpen, kDeviceOpen, kDeviceOpen, kDeviceClose};
    const uint32_t statuses[] = {0, kErrorBusy, 0, 0};
    for (size_t i = 0; i < journal.size(); ++i) {
        EXPECT_EQ(journal[i].code, codes[i]);
        EXPECT_EQ(journal[i].status, statuses[i]);
        // The four bodies are equal because MidiOut is kind 0 and its port is id 0, for opens and
        // close alike.
        EXPECT_EQ(journal[i].input, U32Fields({0, 0}));
    }
}

TEST_F(DeviceRequests, AnOpenCanBeMadeToFail) {
    // The failure is used up by one open. That open must leave the port free, or the retry below
    // would answer kErrorBusy.
    card_.FailNext(kDeviceOpen, 1, 0);
    EXPECT_EQ(OpenPort(1, DeviceKind::MidiOut), kErrorGenFailure);
    EXPECT_FALSE(card_.Devices().IsOpen(DeviceKind::MidiOut, 0));
    EXPECT_EQ(OpenPort(1, DeviceKind::MidiOut), 0u);
}

TEST_F(DeviceRequests, MidiOutReachesTheJournalAndReadsBack) {
    ASSERT_EQ(OpenPort(1, DeviceKind::MidiOut), 0u);
    const midi::Event program{250, 0xC9, 16, 0};
    ASSERT_EQ(Ask(1, kMidiOut, Events(0, {kNoteOn, program})), 0u);
    ASSERT_EQ(Ask(1, kMidiOutReset, U32Fields({0})), 0u);

    std::vector<uint8_t> reply;
    // Connection 9 holds no port and may still read the journal. It asks from sequence 1, so the
    // note on, sequence 0, is left out.
    ASSERT_EQ(Ask(9, kMidiJournal, U32Fields({1}), &reply), 0u);
    ByteReader in(reply.data(), reply.size());
    uint32_t next = 0;
    std::vector<MidiJournalEntry> entries;
    ASSERT_TRUE(DecodeMidiJournal(in, next, entries));
    // The note, the program change and the reset took sequences 0, 1 and 2, so a reader continues
    // at 3.
    EXPECT_EQ(next, 3u);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].sequence, 1u);
    EXPECT_EQ(entries[0].event, program);
    EXPECT_EQ(entries[1].kind, MidiEntryKind::Reset);

    card_.Reset();  // clears the journal; the port stays with its holder
    EXPECT_TRUE(card_.Devices().MidiJournal().empty());
    EXPECT_TRUE(card_.Devices().IsOpen(DeviceKind::MidiOut, 0));
}

TEST_F(DeviceRequests, MidiInGoesFromTheInjectorToTheHolder) {
    ASSERT_EQ(OpenPort(4, DeviceKind::MidiIn), 0u);
    ASSERT_EQ(Ask(4, kMidiInStart, U32Fields({0})), 0u);
    // Connection 8 injects without holding the port, but the read that follows is refused to it:
    // only the holder takes events out.
    ASSERT_EQ(Ask(8, kMidiInInject, Events(0, {kNoteOn, {0, 0xF8, 0, 0}})), 0u);
    std::vector<uint8_t> reply;
    EXPECT_EQ(Ask(8, kMidiInRead, U32Fields({0}), &reply), kErrorInvalidHandle);
    ASSERT_EQ(Ask(4, kMidiInRead, U32Fields({0}), &reply), 0u);
    ByteReader in(reply.data(), reply.size());
    std::vector<midi::Event> events;
    ASSERT_TRUE(ReadEvents(in, events));
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].status, 0x99);
    EXPECT_EQ(events[1].status, 0xF8);
    // No clock is set in this test, so the stamp can only be bounded. CardDevicesTests.cpp checks
    // exact stamps with its own clock.
    EXPECT_LT(events[0].stamp, 1000u);  // milliseconds since the start
}

TEST_F(DeviceRequests, MalformedBodiesAreRefused) {
    // Bodies fail by length or by value. In {0, 2, 0, 0} the fields are port 0, a count of 2 and
    // then 8 bytes, which is one event. The count 0xFFFFFFFF must be refused by comparing it with
    // the bytes that are there, without sizing a buffer from it.
    const struct {
        uint32_t code;
        std::vector<uint8_t> body;
    } cases[] = {
        {kDeviceList, {0}},
        {kDeviceOpen, U32Fields({devices::kDeviceKinds, 0})},  // no such kind
        {kDeviceOpen, U32Fields({static_cast<uint32_t>(DeviceKind::Mixer), 0})},  // not a port
        {kDeviceOpen, U32Fields({0})},
        {kDeviceOpen, U32Fields({0, 0, 0})},
        {kMidiOut, U32Fields({0, 2, 0, 0})},        // two events announced, one sent
        {kMidiOut, U32Fields({0, 0xFFFFFFFF})},
        {kMidiOutReset, {}},
        {kMidiInRead, U32Fields({0, 0})},
        {kMidiJournal, {}},
    };
    // Connection 1 holds MIDI Out, so its bad batches fail for their form and not for a missing
    // holder. It doesn't hold MIDI In, yet the bad read answers kErrorInvalidParameter: the body
    // is checked first.
    ASSERT_EQ(OpenPort(1, DeviceKind::MidiOut), 0u);
    for (const auto& c : cases)
        EXPECT_EQ(Ask(1, c.code, c.body), kErrorInvalidParameter) << std::hex << c.code;
    // The batch that announced two events and carried one must not leave that one behind.
    EXPECT_TRUE(card_.Devices().MidiJournal().empty());
}

TEST_F(DeviceRequests, TheJournalReplyStaysWithinAFrame) {
    std::vector<MidiJournalEntry> entries(kMidiJournalLimit);
    for (uint32_t i = 0; i < entries.size(); ++i)
        entries[i].sequence = i;
    std::vector<uint8_t> out;
    // Returns how many entries fitted. The 77 is an arbitrary next sequence that must come back
    // unchanged from the decoder.
    const size_t n = EncodeMidiJournal(entries, 77, out);
    EXPECT_LT(n, entries.size());
    EXPECT_LE(kFrameHeaderBytes + out.size(), kMaxFrameBytes);
    // Together with the line above this pins the cut exactly: the reply fits, and one more entry
    // would not.
    EXPECT_GT(kFrameHeaderBytes + out.size() + kMidiJournalEntryBytes, kMaxFrameBytes);
    ByteReader in(out.data(), out.size());
    uint32_t next = 0;
    std::vector<MidiJournalEntry> back;
    ASSERT_TRUE(DecodeMidiJournal(in, next, back));
    EXPECT_EQ(next, 77u);
    ASSERT_EQ(back.size(), n);
    // Sequences equal indexes here, so a last sequence of n - 1 shows that the oldest entries are
    // sent and the newest wait for another request.
    EXPECT_EQ(back.back().sequence, n - 1);
}
