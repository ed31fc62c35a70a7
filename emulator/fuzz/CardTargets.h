// Fuzz targets of the virtual card's bank loader, of the MIDI mapping table parser and of
// the MIDI file reader (`cardctl play`),
// and their seed inputs. Each target returns whether the input was accepted and checks
// what the code promised; a broken promise aborts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FuzzTarget.h"

namespace card::fuzz {

// A ".94b" placed twice into a small card. A refusal leaves memory as it was; what is
// placed reads back through Pendrel's rules and unloads back to the initial map.
bool CardBank(const std::uint8_t* data, std::size_t size);
// Words of a MIDI mapping table: what parses rebuilds and parses again to the same lists,
// and survives a priority change.
bool MidiMapTable(const std::uint8_t* data, std::size_t size);
// A Standard MIDI File: a refusal says why and gives no events; what is read is short
// messages in time order.
bool MidiFile(const std::uint8_t* data, std::size_t size);

// A run of request frames served by one card, as the pipe hands them over: every reply
// is a well-formed frame (empty on failure), and the card then renders a little audio
// from whatever memory the frames left. The bank-load request answers "unreadable"
// without opening the path, so no input reads files of the machine.
bool CardFrames(const std::uint8_t* data, std::size_t size);

using fuzz_support::Target;

const std::vector<Target>& Targets();

// Valid inputs for the named target, each with a file name.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Seeds(const std::string& target);

} // namespace card::fuzz
