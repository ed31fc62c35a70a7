// The readable source of the factory presets file "Default.sfx". Blocks of lines:
//
//   # a comment
//   [Default]                 the first block; it must be named "Default" and becomes 000
//   eq.mode = locked
//   eq.gain = 64 64 64 64     a list fills both channels of bands 0 to 3
//   reverb.type = Hall2
//   [Concert Hall]            every later block starts from Default's values
//   reverb.level = 70
//
// Every key names preset fields; every value is checked against the field's range, so
// a source that reads is a file whose values the console can send as they stand.
#pragma once

#include <string>
#include <vector>

#include "core/EffectsPreset.h"

namespace ravelo {

// Parses the source into presets, Default first. False with a message naming the line
// on the first error; `presets` is then incomplete.
bool ParseFactoryPresets(const std::string& text, std::vector<EffectsPreset>& presets, std::string& error);

// The keys the source understands, one per line with its range, for the tool's help.
std::string FactoryPresetKeys();

} // namespace ravelo
