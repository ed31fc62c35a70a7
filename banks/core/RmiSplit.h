// Splitting an RMI file: its "data" chunk (the MIDI part) and its "drsb" chunk (the
// card's bank) are copied to two outputs in pieces of 10000 bytes, with a percent text
// before each piece. An RMI without "drsb" but with an embedded DLS collection (a "RIFF"
// chunk of form "DLS ") gives that collection, whole, in the bank output instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tessaly {

constexpr uint32_t kRmiPieceSize = 10000;

class IRiffInput {
public:
    virtual ~IRiffInput() = default;
    virtual uint64_t Size() const = 0;
    // Reads up to `size` bytes at `offset`; returns the count read.
    virtual size_t ReadAt(uint64_t offset, void* dest, size_t size) = 0;
};

class IChunkOutput {
public:
    virtual ~IChunkOutput() = default;
    virtual bool Write(const void* data, size_t size) = 0;
};

enum class ERmiBank { None, CompiledBank, DlsCollection };

struct SRmiResult {
    ERmiBank bank = ERmiBank::None;  // None: failed, `message` tells why
    std::string message;
};

// progress receives each "Reading ... Percent done..." text before its piece and answers
// whether to go on; false stops the split (result None, message empty).
using RmiProgress = std::function<bool(const std::string&)>;
SRmiResult SplitRmi(IRiffInput& input, IChunkOutput& bankOutput, IChunkOutput& midiOutput, const RmiProgress& progress);

} // namespace tessaly
