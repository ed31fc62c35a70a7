// The check sums stored in the ".94k" indexes. They identify a file's content cheaply:
// only its first non-zero bytes take part.
#pragma once

#include <cstdint>
#include <optional>

#include "format/ByteStream.h"

namespace toolkit {

constexpr std::size_t kInstrumentSumBlock = 2000;
constexpr std::uint32_t kInstrumentSumCount = 200;
constexpr std::uint32_t kWaveSumCount = 300;

// Instrument check sum: blocks of 2,000 bytes; each byte moves into the previous-byte
// slot p, and the byte leaving p is counted when non-zero and added as a signed byte; a
// 0xFF byte ends its block. Stops after the block in which 200 non-zero bytes were
// counted or after a short block. Empty when the file is empty.
std::optional<std::uint32_t> InstrumentCheckSum(ByteSource& file);

// Wave check sum: the unsigned sum of the bytes from the start up to and including the
// 300th non-zero one, or of the whole file when it has fewer.
std::uint32_t WaveCheckSum(ByteSource& file);

} // namespace toolkit
