// Splitting an RMI file: its "data" chunk (the MIDI part) and its "drsb" chunk (the
// card's bank) are copied to two outputs in pieces of 10000 bytes, with a percent text
// before each piece. An RMI without "drsb" but with an embedded DLS collection (a "RIFF"
// chunk of form "DLS ") gives that collection, whole, in the bank output instead. The
// chunks are walked with the toolkit's checked RIFF reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "format/ByteStream.h"

namespace tessaly {

constexpr uint32_t kRmiPieceSize = 10000;

enum class ERmiBank { None, CompiledBank, DlsCollection };

struct SRmiResult {
    ERmiBank bank = ERmiBank::None;  // None: failed, `message` tells why
    std::string message;
};

// progress receives each "Reading ... Percent done..." text before its piece and answers
// whether to go on; false stops the split (result None, message empty).
using RmiProgress = std::function<bool(const std::string&)>;
SRmiResult SplitRmi(toolkit::ByteSource& input, toolkit::ByteSink& bankOutput, toolkit::ByteSink& midiOutput,
                    const RmiProgress& progress);

} // namespace tessaly
