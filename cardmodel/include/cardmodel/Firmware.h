// Firmware files and the bootstrap program sent before every image. A firmware file is
// 16-bit little-endian words: a 512-word header that is not sent, then the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cardmodel {

constexpr size_t kFirmwareHeaderWords = 512;

extern const uint16_t kBootstrapProgram[256];

// The image length announced for a file of `fileWords` words: file words minus the
// header, as a 32-bit value (a file no longer than its header gives 0 or less).
uint32_t FirmwareImageLength(size_t fileWords);

struct FirmwarePiece {
    size_t first;    // index of its first word in the file
    uint32_t count;  // at most 0x2000 words
};

// The pieces the image is sent in; none for a file no longer than its header.
std::vector<FirmwarePiece> FirmwarePieces(size_t fileWords);

} // namespace cardmodel
