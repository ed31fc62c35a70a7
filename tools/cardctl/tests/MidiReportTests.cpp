// cardctl's device list, decoded MIDI journal and MIDI In event syntax.
#include <gtest/gtest.h>

#include "MidiReport.h"

using namespace card;

// Pins the exact text of the device list and the decoded MIDI journal, and the hexadecimal syntax
// for typed MIDI events. The two formatters get hand-built records and are compared as whole
// strings, so spacing and line order count. The parser runs over a table of accepted and rejected
// strings.
TEST(MidiReport, ListsDevicesWithTheirHolders) {
    const std::vector<CardDeviceState> list = {
        {{devices::DeviceKind::MidiOut, 0, "Ardel 9407, Midi Out"}, true},
        {{devices::DeviceKind::MidiIn, 0, "Ardel 9407, Midi In"}, false},
    };
    EXPECT_EQ(cardctl::FormatDevices(list),
              "Midi Out 0  \"Ardel 9407, Midi Out\"  open\n"
              "Midi In  0  \"Ardel 9407, Midi In\"  free\n");
}

TEST(MidiReport, DecodesTheJournal) {
    const std::vector<MidiJournalEntry> entries = {
        {4, 1200, MidiEntryKind::Event, {midi::kAtOnce, 0x99, 60, 127}},
        {5, 1201, MidiEntryKind::Event, {300, 0xB9, 0, 1}},
        {6, 1700, MidiEntryKind::Reset, {}},
    };
    // Status 0x99 splits into note on and channel nibble 9, shown as channel 10; note 60 prints as
    // C3. Controller 0 reads as bank select, and a time of 300 prints as @300 where kAtOnce prints
    // as now.
    EXPECT_EQ(cardctl::FormatMidiJournal(entries),
              "     4      1200 ms  now         note on C3 velocity 127 channel 10\n"
              "     5      1201 ms  @300        bank select 1 channel 10\n"
              "     6      1700 ms  now         reset: every note ends\n");
}

TEST(MidiReport, ParsesEventsInHexadecimal) {
    const struct {
        const char* text;
        bool ok;
        uint8_t status, data1, data2;
    } cases[] = {
        {"903C7F", true, 0x90, 0x3C, 0x7F}, {"c005", true, 0xC0, 0x05, 0}, {"F8", true, 0xF8, 0, 0},
        {"90 3C", false, 0, 0, 0},          {"903C", false, 0, 0, 0},      // a note needs both data bytes
        {"C00500", false, 0, 0, 0},         {"F87F", false, 0, 0, 0},      // too many
        {"3C7F", false, 0, 0, 0},           {"90807F", false, 0, 0, 0},    // no status; a data byte above 0x7F
        {"F0", false, 0, 0, 0},             {"", false, 0, 0, 0},          {"9G3C7F", false, 0, 0, 0},
        {"903C7F00", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // A new event for each case keeps bytes from an earlier parse out of the comparison.
        midi::Event e;
        ASSERT_EQ(cardctl::ParseMidiEvent(c.text, e), c.ok) << c.text;
        if (c.ok) {
            // Equality covers the time and unused data bytes too: c005 must give kAtOnce, 0xC0, 5
            // and a zero second data byte.
            EXPECT_EQ(e, (midi::Event{midi::kAtOnce, c.status, c.data1, c.data2})) << c.text;
        }
    }
}
