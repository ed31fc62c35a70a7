// Text reports of the card's devices and MIDI journal, and the event syntax of
// `cardctl midi-in`.
#pragma once

#include <string>
#include <vector>

#include "CardDeviceRequests.h"

namespace cardctl {

// One line per device: its kind, number, name and whether a program holds it.
std::string FormatDevices(const std::vector<card::CardDeviceState>& devices);

// One line per entry: sequence, arrival on the card's clock, the sender's time stamp
// ("now" for at once) and the decoded message.
std::string FormatMidiJournal(const std::vector<card::MidiJournalEntry>& entries);

// A short message as hexadecimal bytes, status first: "903C7F", "C005", "F8". The byte
// count must be the status's own.
bool ParseMidiEvent(const std::string& text, midi::Event& event);

} // namespace cardctl
