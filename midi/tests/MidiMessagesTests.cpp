// Which bytes are short messages, note names and the report lines of messages.
#include <gtest/gtest.h>

#include "events/MidiMessages.h"

using namespace midi;

// Tables of literal bytes pin down how a status byte decides everything else about a message.
// DataBytes gives the number of data bytes that follow a status, or -1 where no short message
// starts. IsShortMessage checks just that many bytes, and Describe turns the same three bytes into
// a report line, using note names as NoteName gives them.
TEST(MidiMessages, DataBytesPerStatus) {
    const struct {
        uint8_t status;
        int bytes;
    } cases[] = {
        {0x00, -1}, {0x7F, -1}, {0x80, 2}, {0x9F, 2}, {0xA3, 2}, {0xB0, 2}, {0xC9, 1}, {0xD0, 1}, {0xEF, 2},
        {0xF0, -1}, {0xF1, 1},  {0xF2, 2}, {0xF3, 1}, {0xF4, -1}, {0xF5, -1}, {0xF6, 0}, {0xF7, -1},
        {0xF8, 0},  {0xF9, -1}, {0xFA, 0}, {0xFB, 0}, {0xFC, 0}, {0xFD, -1}, {0xFE, 0}, {0xFF, 0},
    };
    // The cast to int makes a failure print the status as a hex number, since a uint8_t would be
    // streamed as a character.
    for (const auto& c : cases)
        EXPECT_EQ(DataBytes(c.status), c.bytes) << std::hex << int(c.status);
}

TEST(MidiMessages, ShortMessagesCheckOnlyTheDataBytesInUse) {
    EXPECT_TRUE(IsShortMessage(0x90, 0x3C, 0x7F));
    EXPECT_FALSE(IsShortMessage(0x90, 0x3C, 0x80));
    EXPECT_FALSE(IsShortMessage(0x90, 0x80, 0x00));
    EXPECT_TRUE(IsShortMessage(0xC0, 0x05, 0xFF));  // program change: the second byte is not sent
    EXPECT_TRUE(IsShortMessage(0xF8, 0xFF, 0xFF));
    EXPECT_FALSE(IsShortMessage(0xF0, 0x00, 0x00));
    EXPECT_FALSE(IsShortMessage(0x00, 0x00, 0x00));
    EXPECT_FALSE(IsShortMessage(0x01, 0x00, 0x00));  // clock 0xF8 plus channel 9 wraps to a data byte
}

// The octave is note / 12 - 2: 127 / 12 is 10, giving octave 8, and the remainder 7 is G.
TEST(MidiMessages, NoteNamesPutC3AtSixty) {
    EXPECT_EQ(NoteName(60), "C3");
    EXPECT_EQ(NoteName(0), "C-2");
    EXPECT_EQ(NoteName(61), "C#3");
    EXPECT_EQ(NoteName(69), "A3");
    EXPECT_EQ(NoteName(127), "G8");
}

// Channels are shown from 1, so 0x99 is channel 10. Two data bytes join as data2 * 128 + data1:
// song position 0x01 0x01 is 129, and pitch bend 0x00 0x40 is 8192 less the centre 8192, or 0.
TEST(MidiMessages, DescribesEachKind) {
    const struct {
        uint8_t status, data1, data2;
        const char* text;
    } cases[] = {
        {0x99, 60, 127, "note on C3 velocity 127 channel 10"},
        {0x80, 61, 64, "note off C#3 velocity 64 channel 1"},
        {0xA2, 60, 5, "key pressure C3 value 5 channel 3"},
        {0xB9, 0, 2, "bank select 2 channel 10"},
        {0xB0, 7, 100, "volume 100 channel 1"},
        {0xB0, 74, 10, "controller 74 value 10 channel 1"},
        {0xC9, 16, 0, "program change 16 channel 10"},
        {0xDF, 33, 0, "channel pressure 33 channel 16"},
        {0xE0, 0x00, 0x40, "pitch bend 0 channel 1"},
        {0xE0, 0x00, 0x00, "pitch bend -8192 channel 1"},
        {0xF8, 0, 0, "clock"},
        {0xF2, 0x01, 0x01, "song position 129"},
        {0xF3, 4, 0, "song select 4"},
        {0xF0, 0, 0, "invalid 0xF0 0x00 0x00"},
        {0x90, 200, 1, "invalid 0x90 0xC8 0x01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(c.status, c.data1, c.data2), c.text);
}
