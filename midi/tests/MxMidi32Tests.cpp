// MxMidi32.dll against a virtual card served by this test process: the device list with
// and without the card, output to the card's MIDI journal, input notified to a real
// window, one opener per port, and a card that goes away under an open port.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <memory>
#include <string>
#include <vector>

#include "CardDeviceClient.h"
#include "CardServer.h"
#include "MxMidi32.h"

using devices::DeviceKind;

namespace {

// The library is driven through its exported calls while a virtual card answers on a named pipe in
// the same process. The fixture starts the server, points QUADREL_CARD_PIPE at it and only then
// looks up the card's two ports, because counting the devices is what reads the list. Output is
// checked in the card's journal after a flush. Input is injected over a separate client connection
// and read back from the port. Opening returns a port or an error code in the same MXPORT, so the
// tests ask for a value above 32 before they use it.
const char kCardOut[] = "Ardel 9407, Midi Out";
const char kCardIn[] = "Ardel 9407, Midi In";

// The process id keeps two test runs at the same time apart, and `what` separates the servers
// within one run.
std::string Pipe(const char* what) {
    return std::string("\\\\.\\pipe\\quadrel-mxmidi-tests-") + what + "-" + std::to_string(GetCurrentProcessId());
}

// The index of the named device in the library's list (its counts read it again).
int Find(bool output, const char* name) {
    // The count has to come first, since the descriptions answer from the list it read. An index
    // found here holds until the next count.
    const int n = output ? GetNumOutDevices() : GetNumInDevices();
    for (int i = 0; i < n; ++i) {
        char text[64] = {};
        const int r = output ? GetMidiOutDescription(i, text, sizeof(text)) : GetMidiInDescription(i, text, sizeof(text));
        if (r == MXMIDI_OK && lstrcmpA(text, name) == 0)
            return i;
    }
    return -1;
}

// A real top-level window that counts the library's input notices.
class CNoticeWindow {
public:
    // The class stays registered after the first window, so a later RegisterClassA fails
    // harmlessly and CreateWindowA uses the class already there.
    CNoticeWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "MxMidiTestWindow";
        RegisterClassA(&wc);
        window_ = CreateWindowA(wc.lpszClassName, "MxMidi test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                wc.hInstance, nullptr);
        // Messages sent during CreateWindowA arrive before this pointer is stored, so Proc finds
        // null and passes them to DefWindowProcA. The window keeps the object's address, so the
        // object must stay where it is.
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~CNoticeWindow() { DestroyWindow(window_); }
    HWND Get() const { return window_; }
    int Notices() const { return notices_; }
    MXPORT LastPort() const { return lastPort_; }

    // Handles what is already queued.
    void Drain() {
        // Takes the messages of the whole thread, not just this window's. A notice is counted only
        // when it is dispatched here, so Notices() lags behind the queue until a drain.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    // Pumps messages until `count` notices have come or `ms` have passed.
    bool WaitForNotices(int count, DWORD ms) {
        // `count` is the total since the window was made, so a caller waiting for a new notice
        // passes Notices() + 1. The unsigned subtraction stays right when the tick counter wraps.
        const DWORD start = GetTickCount();
        while (notices_ < count && GetTickCount() - start < ms) {
            Drain();
            // Sleeps until a message comes, but at most 20 ms, so that the time limit is looked at
            // again. A wait can overrun `ms` by about that much.
            if (notices_ < count)
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        return notices_ >= count;
    }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<CNoticeWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message == MM_MXMIDI_INPUT && self) {
            ++self->notices_;
            self->lastPort_ = static_cast<MXPORT>(wParam);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    HWND window_ = nullptr;
    int notices_ = 0;
    MXPORT lastPort_ = 0;
};

class MxMidi : public ::testing::Test {
protected:
    // The variable must be set before Find, or the count would look for a card elsewhere. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override {
        pipe_ = Pipe("card");
        ASSERT_TRUE(server_.Start(pipe_)) << GetLastError();
        SetEnvironmentVariableA("QUADREL_CARD_PIPE", pipe_.c_str());
        out_ = Find(true, kCardOut);
        in_ = Find(false, kCardIn);
        ASSERT_GE(out_, 0);
        ASSERT_GE(in_, 0);
    }
    // The test device lists and the environment variable outlive the fixture object, so both are
    // cleared or the next test would start with them.
    void TearDown() override {
        MxMidiSetTestDevices(0, nullptr);
        MxMidiSetTestDevices(1, nullptr);
        SetEnvironmentVariableA("QUADREL_CARD_PIPE", nullptr);
    }
    std::vector<card::MidiJournalEntry> Journal() { return card_.Devices().MidiJournal(); }
    // Plays events into the card's MIDI In as `cardctl midi-in` does.
    uint32_t Inject(const std::vector<midi::Event>& events) {
        // Gives 0 on success, the card's refusal such as kErrorNotReady, or the Windows error if
        // the pipe cannot be opened. The client closes with the scope, so every call is a
        // connection of its own.
        card::CCardDeviceClient client;
        if (!client.Open(pipe_))
            return GetLastError();
        return client.InjectMidiIn(0, events);
    }

    std::string pipe_;
    // The server holds a reference to the card. Declaring the card first means it is built before
    // the server and destroyed after it.
    card::VirtualCard card_{1};
    card::CCardServer server_{card_};
    int out_ = -1, in_ = -1;
};

} // namespace

// The card adds one port in each direction, behind the system's devices. With two system outputs
// the count is 3 and the card's index is 2.
TEST_F(MxMidi, ListsTheSystemsDevicesThenTheCards) {
    const int outs = GetNumOutDevices();
    ASSERT_EQ(outs, static_cast<int>(midiOutGetNumDevs()) + 1);
    EXPECT_EQ(out_, outs - 1);
    EXPECT_EQ(GetNumInDevices(), static_cast<int>(midiInGetNumDevs()) + 1);

    char text[64];
    EXPECT_EQ(GetMidiOutDescription(outs, text, sizeof(text)), MXMIDI_ERR_BADDEVICE);
    EXPECT_EQ(GetMidiOutDescription(-1, text, sizeof(text)), MXMIDI_ERR_BADDEVICE);
    EXPECT_EQ(GetMidiOutDescription(out_, nullptr, 64), MXMIDI_ERR_PARAM);
    EXPECT_EQ(GetMidiOutDescription(out_, text, 0), MXMIDI_ERR_PARAM);
    // Seven bytes hold six characters and the terminator.
    ASSERT_EQ(GetMidiOutDescription(out_, text, 7), MXMIDI_OK);
    EXPECT_STREQ(text, "Ardel ");  // cut to the buffer, terminated

    // Without a card only the system's devices remain, once the list is read again.
    SetEnvironmentVariableA("QUADREL_CARD_PIPE", (pipe_ + "-nobody").c_str());
    EXPECT_EQ(GetMidiOutDescription(out_, text, sizeof(text)), MXMIDI_OK);  // the last count's list
    EXPECT_EQ(GetNumOutDevices(), static_cast<int>(midiOutGetNumDevs()));
    EXPECT_EQ(GetNumInDevices(), static_cast<int>(midiInGetNumDevs()));
    EXPECT_EQ(Find(true, kCardOut), -1);
    // The card was last in the list, so without it the old index equals the new count and is out
    // of range.
    EXPECT_EQ(OpenMidiOut(nullptr, out_, 0, 0x13320), static_cast<MXPORT>(MXMIDI_ERR_BADDEVICE));
}

// Four events and one reset make five journal entries. The time goes through unchanged, whether it
// is MXMIDI_AT_ONCE or 1500, and the reset is journalled behind the events sent before it.
TEST_F(MxMidi, OutputReachesTheCardsJournalInOrder) {
    const MXPORT port = OpenMidiOut(nullptr, out_, 0, 0x13320);
    ASSERT_GT(port, 32u);
    EXPECT_TRUE(card_.Devices().IsOpen(DeviceKind::MidiOut, 0));
    const MidiEvent sent[] = {
        {MXMIDI_AT_ONCE, 0xB9, 0, 1, 0}, {MXMIDI_AT_ONCE, 0xC9, 16, 0, 0}, {MXMIDI_AT_ONCE, 0x99, 60, 127, 0},
        {1500, 0x89, 60, 127, 0},
    };
    for (const MidiEvent& e : sent)
        ASSERT_EQ(PutMidiOut(port, &e), MXMIDI_OK);
    ASSERT_EQ(FlushMidiOut(port), MXMIDI_OK);
    ASSERT_EQ(ResetMidiOut(port), MXMIDI_OK);

    const auto journal = Journal();
    ASSERT_EQ(journal.size(), 5u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(journal[i].kind, card::MidiEntryKind::Event);
        EXPECT_EQ(journal[i].event, (midi::Event{sent[i].time, sent[i].status, sent[i].data1, sent[i].data2}));
    }
    EXPECT_EQ(journal[4].kind, card::MidiEntryKind::Reset);

    ASSERT_EQ(CloseMidiOut(port), MXMIDI_OK);
    EXPECT_FALSE(card_.Devices().IsOpen(DeviceKind::MidiOut, 0));
    // A valid message is used so that the closed port can be the only reason for the refusal.
    const MidiEvent note{MXMIDI_AT_ONCE, 0x90, 60, 1, 0};
    EXPECT_EQ(PutMidiOut(port, &note), MXMIDI_ERR_BADPORT);
    EXPECT_EQ(CloseMidiOut(port), MXMIDI_ERR_BADPORT);
    EXPECT_EQ(ResetMidiOut(12345), MXMIDI_ERR_BADPORT);
}

TEST_F(MxMidi, ABurstGoesOutInOrderOrNotAtAll) {
    const MXPORT port = OpenMidiOut(nullptr, out_, 0, 0x13320);
    ASSERT_GT(port, 32u);
    // More than one request's worth, so the burst is split.
    std::vector<MidiEvent> burst;
    // Neighbouring events differ in time, channel and note, so a lost or swapped event at a split
    // shows up. Event 130, for example, has time 130, status 0x92 and note 2.
    for (size_t i = 0; i < card::kMaxFrameEvents + 3; ++i)
        burst.push_back({static_cast<DWORD>(i), static_cast<BYTE>(0x90 | i % 16), static_cast<BYTE>(i % 128), 100, 0});
    ASSERT_EQ(PutMidiOutEvents(port, burst.data(), static_cast<int>(burst.size())), MXMIDI_OK);
    ASSERT_EQ(FlushMidiOut(port), MXMIDI_OK);
    const auto journal = Journal();
    ASSERT_EQ(journal.size(), burst.size());
    for (size_t i = 0; i < burst.size(); ++i)
        ASSERT_EQ(journal[i].event, (midi::Event{burst[i].time, burst[i].status, burst[i].data1, burst[i].data2})) << i;

    // One bad event keeps the whole burst back.
    const MidiEvent mixed[] = {{MXMIDI_AT_ONCE, 0x90, 60, 127, 0}, {MXMIDI_AT_ONCE, 0x90, 60, 128, 0}};
    // The first event is valid and the second has a data byte of 128, one above the limit. The
    // unchanged journal size below proves that the first was not sent ahead of the check.
    EXPECT_EQ(PutMidiOutEvents(port, mixed, 2), MXMIDI_ERR_PARAM);
    EXPECT_EQ(PutMidiOutEvents(port, nullptr, 1), MXMIDI_ERR_PARAM);
    EXPECT_EQ(PutMidiOutEvents(port, mixed, -1), MXMIDI_ERR_PARAM);
    // An empty burst succeeds even with a null pointer, while the null pointer with a count of 1
    // above is refused.
    EXPECT_EQ(PutMidiOutEvents(port, nullptr, 0), MXMIDI_OK);
    ASSERT_EQ(FlushMidiOut(port), MXMIDI_OK);
    EXPECT_EQ(Journal().size(), burst.size());
    ASSERT_EQ(CloseMidiOut(port), MXMIDI_OK);
    // The count of 1 leaves out the bad event, so the answer comes from the closed port and not
    // from the data.
    EXPECT_EQ(PutMidiOutEvents(port, mixed, 1), MXMIDI_ERR_BADPORT);
}

TEST_F(MxMidi, WhatIsNotAShortMessageIsRefusedBeforeItLeaves) {
    const MXPORT port = OpenMidiOut(nullptr, out_, 0, 0x13320);
    ASSERT_GT(port, 32u);
    const MidiEvent bad[] = {
        {MXMIDI_AT_ONCE, 0x00, 0, 0, 0},    // no status (a forwarded zero status byte)
        {MXMIDI_AT_ONCE, 0x3C, 0x7F, 0, 0}, // running status
        {MXMIDI_AT_ONCE, 0x90, 60, 128, 0},
        {MXMIDI_AT_ONCE, 0xF0, 0x7E, 0, 0}, // system exclusive
    };
    for (const MidiEvent& e : bad)
        EXPECT_EQ(PutMidiOut(port, &e), MXMIDI_ERR_PARAM);
    EXPECT_EQ(PutMidiOut(port, nullptr), MXMIDI_ERR_PARAM);
    // An input port's number is not an output.
    EXPECT_EQ(GetMidiIn(port, nullptr), MXMIDI_ERR_BADPORT);
    ASSERT_EQ(CloseMidiOut(port), MXMIDI_OK);
    // The journal is read after the close, so anything still on its way at the refusals would have
    // been seen.
    EXPECT_TRUE(Journal().empty());
}

// Input and output of one card are held separately, and a second open of either is refused even
// within the same process.
TEST_F(MxMidi, APortHeldElsewhereIsBusyUntilReleased) {
    const MXPORT first = OpenMidiOut(nullptr, out_, 0, 0x13320);
    ASSERT_GT(first, 32u);
    EXPECT_EQ(OpenMidiOut(nullptr, out_, 0, 0x13320), static_cast<MXPORT>(MXMIDI_ERR_BUSY));
    const MXPORT input = OpenMidiIn(nullptr, in_, 0, 0x13320);  // the other port is free
    ASSERT_GT(input, 32u);
    EXPECT_EQ(OpenMidiIn(nullptr, in_, 0, 0x13320), static_cast<MXPORT>(MXMIDI_ERR_BUSY));
    ASSERT_EQ(CloseMidiOut(first), MXMIDI_OK);
    const MXPORT second = OpenMidiOut(nullptr, out_, 0, 0x13320);
    ASSERT_GT(second, 32u);
    // The device is the same, but the released number is not given to the next open, so a caller
    // still holding the old number does not reach the new port.
    EXPECT_NE(second, first);
    EXPECT_EQ(CloseMidiOut(second), MXMIDI_OK);
    EXPECT_EQ(CloseMidiIn(input), MXMIDI_OK);
}

TEST_F(MxMidi, InputIsNotifiedToTheWindowAndReadInOrder) {
    CNoticeWindow window;
    ASSERT_TRUE(window.Get());
    const MXPORT port = OpenMidiIn(window.Get(), in_, 0, 0x13320);
    ASSERT_GT(port, 32u);
    // Opening the port is not enough: the card refuses injected events until StartMidiIn, and
    // again after StopMidiIn.
    EXPECT_EQ(Inject({{0, 0x90, 60, 100}}), card::kErrorNotReady);  // not started yet
    ASSERT_EQ(StartMidiIn(port), MXMIDI_OK);

    // A flood makes one notice, and every event arrives in order.
    std::vector<midi::Event> flood;
    // Note on and note off alternate while the note runs through 0 to 127, so an event out of
    // place fails the status or note check. Event 129 is 0x80 with note 1.
    for (int i = 0; i < 10000; ++i)
        flood.push_back({0, static_cast<uint8_t>(i % 2 ? 0x80 : 0x90), static_cast<uint8_t>(i % 128), 64});
    ASSERT_EQ(Inject(flood), 0u);
    ASSERT_TRUE(window.WaitForNotices(1, 10000));
    EXPECT_EQ(window.LastPort(), port);
    size_t read = 0;
    DWORD lastStamp = 0;
    const DWORD start = GetTickCount();
    // The ten-second limit keeps a lost event from hanging the test. The count after the loop then
    // reports the shortfall.
    while (read < flood.size() && GetTickCount() - start < 10000) {
        MidiEvent e{};
        const int r = GetMidiIn(port, &e);
        // Empty here means only that the reader is ahead of the delivery, so it waits a little and
        // tries again.
        if (r == MXMIDI_ERR_EMPTY) {
            Sleep(5);
            continue;
        }
        ASSERT_EQ(r, MXMIDI_OK);
        ASSERT_EQ(e.status, flood[read].status) << read;
        ASSERT_EQ(e.data1, flood[read].data1) << read;
        // The events were injected with stamp 0, and the test asks only that the stamps read back
        // never go down, not for exact times.
        EXPECT_GE(e.time, lastStamp);
        lastStamp = e.time;
        ++read;
    }
    EXPECT_EQ(read, flood.size());
    MidiEvent e{};
    // This read matters beyond its result: finding the queue empty is what lets the next event
    // raise a notice.
    EXPECT_EQ(GetMidiIn(port, &e), MXMIDI_ERR_EMPTY);
    EXPECT_EQ(GetMidiIn(port, nullptr), MXMIDI_ERR_PARAM);

    // Once the queue was found empty, the next event is told again. (The flood came in
    // more than one batch, so notices of its later batches may still be queued.)
    window.Drain();
    // Taken after the drain, so that late notices of the flood are not mistaken for the one the
    // clock event below must raise.
    const int before = window.Notices();
    ASSERT_EQ(Inject({{0, 0xF8, 0, 0}}), 0u);
    ASSERT_TRUE(window.WaitForNotices(before + 1, 5000));
    ASSERT_EQ(GetMidiIn(port, &e), MXMIDI_OK);
    EXPECT_EQ(e.status, 0xF8);

    ASSERT_EQ(StopMidiIn(port), MXMIDI_OK);
    EXPECT_EQ(Inject({{0, 0xF8, 0, 0}}), card::kErrorNotReady);
    ASSERT_EQ(CloseMidiIn(port), MXMIDI_OK);
    EXPECT_FALSE(card_.Devices().IsOpen(DeviceKind::MidiIn, 0));
    EXPECT_EQ(StartMidiIn(port), MXMIDI_ERR_BADPORT);
}

TEST_F(MxMidi, TestDevicesTakeEventsAndLeaveTheCardAlone) {
    // The names are separated by zeros and the list ends with an empty name: the written \0 and
    // the literal's own terminator. The first argument picks outputs with 0 or inputs with 1.
    ASSERT_EQ(MxMidiSetTestDevices(0, "Test Synth\0Test Port 2\0"), MXMIDI_OK);
    ASSERT_EQ(MxMidiSetTestDevices(2, nullptr), MXMIDI_ERR_PARAM);
    // Two test devices and the card make 3, so the test list stands in for the system's devices
    // rather than adding to them.
    ASSERT_EQ(GetNumOutDevices(), 3);
    char text[64];
    ASSERT_EQ(GetMidiOutDescription(0, text, sizeof(text)), MXMIDI_OK);
    EXPECT_STREQ(text, "Test Synth");
    ASSERT_EQ(GetMidiOutDescription(2, text, sizeof(text)), MXMIDI_OK);
    EXPECT_STREQ(text, kCardOut);
    const MXPORT port = OpenMidiOut(nullptr, 0, 0, 0x13320);
    ASSERT_GT(port, 32u);
    const MidiEvent note{MXMIDI_AT_ONCE, 0x90, 60, 127, 0};
    EXPECT_EQ(PutMidiOut(port, &note), MXMIDI_OK);
    EXPECT_EQ(CloseMidiOut(port), MXMIDI_OK);
    // Index 0 is now a test device, so the accepted note must leave no trace on the card.
    EXPECT_TRUE(Journal().empty());
}

// A card and server of its own are used, because the test stops the server. The environment
// variable has to change before Find so that the indexes and the opens refer to this card.
TEST_F(MxMidi, ACardThatStopsMakesTheNextSendFail) {
    const std::string pipe = Pipe("stopping");
    auto other = std::make_unique<card::VirtualCard>(1);
    auto server = std::make_unique<card::CCardServer>(*other);
    ASSERT_TRUE(server->Start(pipe));
    SetEnvironmentVariableA("QUADREL_CARD_PIPE", pipe.c_str());
    const int out = Find(true, kCardOut);
    const int in = Find(false, kCardIn);
    const MXPORT output = OpenMidiOut(nullptr, out, 0, 0x13320);
    const MXPORT input = OpenMidiIn(nullptr, in, 0, 0x13320);
    ASSERT_GT(output, 32u);
    ASSERT_GT(input, 32u);
    ASSERT_EQ(StartMidiIn(input), MXMIDI_OK);
    const MidiEvent note{MXMIDI_AT_ONCE, 0x90, 60, 127, 0};
    // A send that works and is flushed first shows that the failures below come from the stop and
    // not from the opening.
    ASSERT_EQ(PutMidiOut(output, &note), MXMIDI_OK);
    ASSERT_EQ(FlushMidiOut(output), MXMIDI_OK);

    server->Stop();
    EXPECT_EQ(PutMidiOut(output, &note), MXMIDI_ERR_DEVICE);
    EXPECT_EQ(ResetMidiOut(output), MXMIDI_ERR_DEVICE);
    EXPECT_EQ(StopMidiIn(input), MXMIDI_ERR_DEVICE);
    // Closing still gives the numbers up.
    EXPECT_EQ(CloseMidiOut(output), MXMIDI_ERR_DEVICE);
    // Closing reports the lost device once and still frees the number, so the second close of the
    // output below finds no such port.
    EXPECT_EQ(CloseMidiIn(input), MXMIDI_ERR_DEVICE);
    EXPECT_EQ(CloseMidiOut(output), MXMIDI_ERR_BADPORT);
}

TEST_F(MxMidi, AnInputWhoseCardStopsIsToldFromAnIdleOne) {
    struct Case {
        const char* name;
        bool waiting;  // an event arrived and was not read before the card stopped
    };
    // Each case has its own pipe, card, window and port, so a notice or ended port of the first
    // case cannot reach the second.
    for (const Case c : {Case{"idle", false}, Case{"waiting", true}}) {
        SCOPED_TRACE(c.name);
        const std::string pipe = Pipe(c.name);
        card::VirtualCard other(1);
        auto server = std::make_unique<card::CCardServer>(other);
        ASSERT_TRUE(server->Start(pipe));
        SetEnvironmentVariableA("QUADREL_CARD_PIPE", pipe.c_str());
        CNoticeWindow window;
        const MXPORT input = OpenMidiIn(window.Get(), Find(false, kCardIn), 0, 0x13320);
        ASSERT_GT(input, 32u);
        ASSERT_EQ(StartMidiIn(input), MXMIDI_OK);
        MidiEvent e{};
        // Reading the empty queue arms the notice. In the idle case the card's end uses it, and in
        // the waiting case the injected event does.
        EXPECT_EQ(GetMidiIn(input, &e), MXMIDI_ERR_EMPTY);  // idle: more may come
        if (c.waiting) {
            card::CCardDeviceClient client;
            ASSERT_TRUE(client.Open(pipe));
            ASSERT_EQ(client.InjectMidiIn(0, {{0, 0x90, 61, 100}}), 0u);
            ASSERT_TRUE(window.WaitForNotices(1, 5000));
        }
        // Noted before the stop, so that the idle case waits for a notice caused by the end
        // itself.
        const int notices = window.Notices();

        server->Stop();
        if (c.waiting) {
            // What arrived before the end is still handed out.
            ASSERT_EQ(GetMidiIn(input, &e), MXMIDI_OK);
            EXPECT_EQ(e.data1, 61);
        } else {
            // The reader found nothing waiting, so the end itself is told.
            ASSERT_TRUE(window.WaitForNotices(notices + 1, 5000));
            EXPECT_EQ(window.LastPort(), input);
        }
        int answer = GetMidiIn(input, &e);
        // With a notice still out the end is not told again: reading on finds it.
        for (const DWORD start = GetTickCount(); answer == MXMIDI_ERR_EMPTY && GetTickCount() - start < 5000;
             answer = GetMidiIn(input, &e))
            window.WaitForNotices(window.Notices() + 1, 50);
        EXPECT_EQ(answer, MXMIDI_ERR_DEVICE);
        EXPECT_EQ(GetMidiIn(input, &e), MXMIDI_ERR_DEVICE);  // it stays ended
        EXPECT_EQ(StartMidiIn(input), MXMIDI_ERR_DEVICE);
        EXPECT_EQ(CloseMidiIn(input), MXMIDI_ERR_DEVICE);
        EXPECT_EQ(GetMidiIn(input, &e), MXMIDI_ERR_BADPORT);
    }
}
