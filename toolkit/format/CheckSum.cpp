/*
 * Computes two sums over the leading bytes of a source, each through a one-byte delay: a byte is
 * counted and added only when the next step pushes it out. The instrument sum is signed and checks
 * its limit per block, while the wave sum is unsigned and checks it per byte.
 */
#include "format/CheckSum.h"

namespace toolkit {

std::optional<std::uint32_t> InstrumentCheckSum(ByteSource& file) {
    std::uint8_t block[kInstrumentSumBlock];
    // Lives outside the block loop, so a block's last byte is added by the next block. In a file
    // of 01 FF 02, the 01 is added, FF ends the block while still in the slot, and the sum is 1.
    std::uint8_t previous = 0;
    std::uint32_t count = 0;
    std::uint32_t sum = 0;
    std::uint64_t offset = 0;
    for (;;) {
        const std::size_t n = file.ReadAt(offset, block, sizeof block);
        if (n == 0) {
            // Only an empty file fails; after full blocks an empty read is the end.
            if (offset == 0)
                return std::nullopt;
            break;
        }
        // Advances by the whole block even when 0xFF ends the summing early, so the bytes after it
        // are skipped.
        offset += n;
        for (std::size_t i = 0; i < n; ++i) {
            if (previous != 0)
                ++count;
            sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(previous)));
            previous = block[i];
            if (block[i] == 0xFF)
                break;
        }
        if (count >= kInstrumentSumCount || n < sizeof block)
            break;
    }
    return sum;
}

std::uint32_t WaveCheckSum(ByteSource& file) {
    // Byte by byte in effect; the buffer only spares a read per byte.
    std::uint8_t buffer[4096];
    std::size_t filled = 0;
    std::size_t next = 0;
    std::uint64_t offset = 0;
    std::uint32_t sum = 0;
    std::uint32_t count = 0;
    std::uint8_t previous = 0;
    bool more = true;
    do {
        // Bytes 05 00 07 take four passes, adding 0, 5, 0 and 7 for a sum of 12; the last pass
        // finds no more data. An empty file gives 0.
        if (previous != 0)
            ++count;
        sum += previous;
        if (next == filled) {
            filled = file.ReadAt(offset, buffer, sizeof buffer);
            offset += filled;
            next = 0;
        }
        more = next < filled;
        if (more)
            previous = buffer[next++];
    } while (more && count < kWaveSumCount);
    return sum;
}

} // namespace toolkit
