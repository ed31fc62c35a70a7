// The card driver's device requests: codes, input buffer layouts and the one builder per
// request. Pointer fields carry 32-bit host addresses; the table of pointer fields tells a
// transport that cannot pass addresses (the virtual card's pipe) which data to carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cardmodel {

constexpr uint32_t kDeviceType = 0x9C40;

// Device type in the top 16 bits, write access (2) in bits 14-15, the function in bits
// 2-13, buffered method (0).
constexpr uint32_t RequestCode(uint32_t function) {
    return kDeviceType << 16 | 2u << 14 | function << 2;
}

constexpr uint32_t kRequestBootstrap = RequestCode(0x913);
constexpr uint32_t kRequestFirmwareLength = RequestCode(0x914);
constexpr uint32_t kRequestFirmwarePiece = RequestCode(0x915);
constexpr uint32_t kRequestFirmwareEnd = RequestCode(0x916);
constexpr uint32_t kRequestReadBlock = RequestCode(0x917);
constexpr uint32_t kRequestWriteBlock = RequestCode(0x918);
constexpr uint32_t kRequestCommand = RequestCode(0x91A);
constexpr uint32_t kRequestCommandAc = RequestCode(0x91B);
constexpr uint32_t kRequestGetMapAddress = RequestCode(0x91C);
constexpr uint32_t kRequestSetMapAddress = RequestCode(0x91D);
constexpr uint32_t kRequestMainVolume = RequestCode(0x91E);
constexpr uint32_t kRequestAuxVolume = RequestCode(0x91F);
constexpr uint32_t kRequestPitch = RequestCode(0x921);
constexpr uint32_t kRequestFilter = RequestCode(0x922);
constexpr uint32_t kRequestBankLoad = RequestCode(0x923);

constexpr uint32_t kMaxBlockWords = 0x8000;     // one block transfer
constexpr uint32_t kBootstrapWords = 256;
constexpr uint32_t kFirmwarePieceWords = 0x2000;
constexpr uint32_t kBankPathChars = 260;        // wide characters with the NUL

enum class Flow : uint8_t { In, Out };

// How long the data behind a pointer field is.
enum class Length : uint8_t {
    Fixed,       // `limit` bytes
    WordCount,   // the dword at `countOffset` words, at most `limit`
    ByteCount,   // the dword at `countOffset` bytes, at most `limit`
    WideString,  // NUL-terminated wide characters, at most `limit` with the NUL
};

struct PointerField {
    uint8_t offset;
    Flow flow;
    Length length;
    uint8_t countOffset;
    uint32_t limit;
};

struct RequestLayout {
    uint32_t code;
    uint32_t inputSize;
    uint8_t pointerCount;
    PointerField pointers[2];
};

// The layout of a driver request code, or null for a code outside the driver's table.
const RequestLayout* FindRequestLayout(uint32_t code);

// Byte length of a pointer field's data for counted and fixed fields (not WideString);
// false when the count is above the field's limit.
bool CountedLength(const PointerField& field, const uint8_t* input, uint32_t& bytes);

using RequestBuffer = std::vector<uint8_t>;

// Input buffers, field by field as the driver reads them (16-bit values zero-extended
// where the field is a dword).
RequestBuffer BuildBootstrap(uint32_t words, uint32_t count);
RequestBuffer BuildFirmwareLength(uint32_t length);
RequestBuffer BuildFirmwarePiece(uint32_t words, uint32_t count);
RequestBuffer BuildFirmwareEnd();
RequestBuffer BuildReadBlock(uint16_t page, uint16_t offset, uint16_t count, uint32_t destination);
RequestBuffer BuildWriteBlock(uint16_t page, uint16_t offset, uint16_t count, uint32_t source);
RequestBuffer BuildCommand(uint16_t command, uint32_t data, uint16_t length);
RequestBuffer BuildCommandAc(uint16_t command, uint32_t data, uint16_t length, uint8_t extra);
RequestBuffer BuildGetMapAddress(uint32_t result);
RequestBuffer BuildSetMapAddress(uint32_t address);
RequestBuffer BuildChannelVolume(uint16_t channel, uint16_t left, uint16_t right);
RequestBuffer BuildPitch(uint16_t channel, uint16_t pitch);
RequestBuffer BuildFilter(uint16_t channel, uint16_t kind, uint16_t value);
RequestBuffer BuildBankLoad(uint32_t path, uint32_t result);

} // namespace cardmodel
