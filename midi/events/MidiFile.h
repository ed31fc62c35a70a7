// Standard MIDI Files (format 0 and 1): the short messages of every track in playing
// order, each stamped with its time in milliseconds from the start. Tempo changes are
// followed (120 beats a minute until the first), SMPTE time division too; system
// exclusive and the other meta events are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "events/MidiMessages.h"

namespace midi {

constexpr size_t kMaxFileEvents = 1u << 22;

// False, with `error` naming what and where, for a file that is not a MIDI file, is cut
// short, has a track running past its chunk, a message without a status, or more than
// kMaxFileEvents events.
bool ReadMidiFile(const uint8_t* data, size_t size, std::vector<Event>& events, std::string& error);

} // namespace midi
