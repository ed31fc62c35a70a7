// The fuzz target of the DSP library's side of the card's pipe: a reply frame decoded for
// a request of each kind, as Pendrel decodes what the card sends back.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/ByteOrder.h"

namespace cardmodel::fuzz {

// Input: one byte choosing the request (a block read, the map address, a bank load, a
// block write, a pitch), a 16-bit count for the block requests, then the reply frame.
// Returns whether the reply was accepted; aborts when a decoded reply wrote host memory
// other than its fields' data, or a refused one wrote any.
bool DriverReply(const std::uint8_t* data, std::size_t size);

// Well-formed replies of every kind, each with a file name.
std::vector<std::pair<std::string, common::Bytes>> Seeds();

} // namespace cardmodel::fuzz
