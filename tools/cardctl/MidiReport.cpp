/*
 * Prints the card's devices and its MIDI journal line by line, and reads a short MIDI message
 * typed as hexadecimal. The formatters append one line per element in the order given, so an empty
 * list gives an empty string. What a message means and how long it must be is left to the midi
 * helpers; the code here handles layout and digits.
 */
#include "MidiReport.h"

#include <cstdio>

namespace cardctl {

namespace {

const char* KindName(devices::DeviceKind kind) {
    switch (kind) {
    case devices::DeviceKind::MidiOut:
        return "Midi Out";
    case devices::DeviceKind::MidiIn:
        return "Midi In";
    case devices::DeviceKind::Mixer:
        return "Mixer";
    case devices::DeviceKind::WaveOut:
        return "Wave Out";
    case devices::DeviceKind::Joystick:
        return "Joystick";
    }
    return "?";
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string FormatDevices(const std::vector<card::CardDeviceState>& devices) {
    std::string text;
    char line[160];
    for (const card::CardDeviceState& d : devices) {
        std::snprintf(line, sizeof(line), "%-8s %u  \"%s\"  %s\n", KindName(d.device.kind), d.device.id,
                      d.device.name.c_str(), d.open ? "open" : "free");
        text += line;
    }
    return text;
}

std::string FormatMidiJournal(const std::vector<card::MidiJournalEntry>& entries) {
    std::string text;
    char line[192];
    for (const card::MidiJournalEntry& e : entries) {
        // Holds "now" unless a time is given; the longest stamp, "@4294967295", is 11 characters
        // and just fills its column.
        char stamp[16] = "now";
        if (e.event.stamp != midi::kAtOnce)
            std::snprintf(stamp, sizeof(stamp), "@%u", e.event.stamp);
        // For a reset the event's bytes are not decoded.
        const std::string what = e.kind == card::MidiEntryKind::Reset
                                     ? "reset: every note ends"
                                     : midi::Describe(e.event.status, e.event.data1, e.event.data2);
        std::snprintf(line, sizeof(line), "%6u %9u ms  %-11s %s\n", e.sequence, e.cardMs, stamp, what.c_str());
        text += line;
    }
    return text;
}

bool ParseMidiEvent(const std::string& text, midi::Event& event) {
    // An odd digit count would split a byte, and more than six digits would overrun the three-byte
    // array below.
    if (text.empty() || text.size() % 2 || text.size() > 6)
        return false;
    uint8_t bytes[3] = {0, 0, 0};
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i / 2] = static_cast<uint8_t>(high << 4 | low);
    }
    // "903C" fails here: status 0x90 takes two data bytes and one was typed. Bytes not typed stay
    // 0, so "C005" is checked as C0 05 00.
    if (midi::DataBytes(bytes[0]) != static_cast<int>(text.size() / 2) - 1 ||
        !midi::IsShortMessage(bytes[0], bytes[1], bytes[2]))
        return false;
    // Assigned after the last check, so a refused text leaves the caller's event as it was.
    event = midi::Event{midi::kAtOnce, bytes[0], bytes[1], bytes[2]};
    return true;
}

} // namespace cardctl
