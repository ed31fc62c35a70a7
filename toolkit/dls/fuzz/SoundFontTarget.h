// The fuzz target of the SoundFont reader: the file's tables, their conversion into the
// extraction's intermediate, the voice blocks and the wave files of every preset.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/ByteOrder.h"

namespace toolkit::sf2::fuzz {

// Returns whether the file was accepted; aborts when a promise of the reader or the
// conversion (samples inside the input, regions naming waves, instruments that build) is
// broken.
bool ReadFont(const std::uint8_t* data, std::size_t size);

// Small valid SoundFonts, each with a file name.
std::vector<std::pair<std::string, common::Bytes>> Seeds();

} // namespace toolkit::sf2::fuzz
