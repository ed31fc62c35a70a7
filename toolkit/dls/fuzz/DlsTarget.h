// The fuzz target of the DLS reader: the collection tables, every instrument with its
// regions and articulations, the drum key split, the voice blocks and the wave files.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/ByteOrder.h"

namespace toolkit::dls::fuzz {

// Returns whether the collection was accepted; aborts when a promise of the reader
// (offsets inside the input, cues naming waves, instruments that build) is broken.
bool ReadCollection(const std::uint8_t* data, std::size_t size);

// Small valid collections of both levels, each with a file name.
std::vector<std::pair<std::string, common::Bytes>> Seeds();

} // namespace toolkit::dls::fuzz
