// MIDI short messages as bytes: which status bytes exist, how many data bytes each takes,
// and their names for reports. Portable: the port library, the virtual card and the
// card inspection tool share these rules.
#pragma once

#include <cstdint>
#include <string>

namespace midi {

constexpr uint32_t kAtOnce = 0xFFFFFFFF;  // the time stamp of an event to play at once

// One short message with its time stamp in milliseconds.
struct Event {
    uint32_t stamp = kAtOnce;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;

    bool operator==(const Event& o) const {
        return stamp == o.stamp && status == o.status && data1 == o.data1 && data2 == o.data2;
    }
};

// The data bytes that follow `status` (0 to 2), or -1 when it is not the status of a
// short message: a data byte (below 0x80), system exclusive (0xF0, 0xF7) or one of the
// undefined system bytes (0xF4, 0xF5, 0xF9, 0xFD).
int DataBytes(uint8_t status);

// A short message whose status exists and whose data bytes in use are below 0x80.
bool IsShortMessage(uint8_t status, uint8_t data1, uint8_t data2);

// "C3" for note 60: the name of the note in its octave, then note / 12 - 2.
std::string NoteName(uint8_t note);

// One line for a report, channels counted from 1: "note on C3 velocity 127 channel 10",
// "program change 5 channel 1", "bank select 2 channel 10", "clock". A byte run that is
// not a short message reads "invalid 0x.. 0x.. 0x..".
std::string Describe(uint8_t status, uint8_t data1, uint8_t data2);

} // namespace midi
