/*
 * Describes the driver requests in one table and builds their input buffers. A layout gives the
 * exact input size and says where the input holds pointers, which way their data flows and how its
 * length is found; the frame code looks layouts up by request code and uses CountedLength to size
 * the data. The builders must write fields in the order and width that the table's offsets assume,
 * so a change to one needs the same change in the other.
 */
#include "cardmodel/DeviceRequests.h"

#include "common/ByteOrder.h"

using namespace common;

namespace cardmodel {

namespace {

// Fills unused pointer slots; loops stop at pointerCount and do not reach it.
constexpr PointerField kNone{0, Flow::In, Length::Fixed, 0, 0};

// A pointer field lists its offset in the input, flow, length rule, offset of the count, and
// limit. For a block read the input is page at 0, offset at 4, count at 8 and destination at 12,
// hence {12, Out, WordCount, 8, ...} and size 16.
const RequestLayout kLayouts[] = {
    {kRequestBootstrap, 8, 1, {{0, Flow::In, Length::WordCount, 4, kBootstrapWords}, kNone}},
    {kRequestFirmwareLength, 4, 0, {kNone, kNone}},
    {kRequestFirmwarePiece, 8, 1, {{0, Flow::In, Length::WordCount, 4, kFirmwarePieceWords}, kNone}},
    {kRequestFirmwareEnd, 0, 0, {kNone, kNone}},
    {kRequestReadBlock, 16, 1, {{12, Flow::Out, Length::WordCount, 8, kMaxBlockWords}, kNone}},
    {kRequestWriteBlock, 16, 1, {{12, Flow::In, Length::WordCount, 8, kMaxBlockWords}, kNone}},
    {kRequestCommand, 12, 1, {{4, Flow::In, Length::ByteCount, 8, 0xFFFF}, kNone}},
    {kRequestCommandAc, 16, 1, {{4, Flow::In, Length::ByteCount, 8, 0xFFFF}, kNone}},
    {kRequestGetMapAddress, 4, 1, {{0, Flow::Out, Length::Fixed, 0, 4}, kNone}},
    {kRequestSetMapAddress, 4, 0, {kNone, kNone}},
    {kRequestMainVolume, 12, 0, {kNone, kNone}},
    {kRequestAuxVolume, 12, 0, {kNone, kNone}},
    {kRequestPitch, 4, 0, {kNone, kNone}},
    {kRequestFilter, 6, 0, {kNone, kNone}},
    {kRequestBankLoad, 8, 2,
     {{0, Flow::In, Length::WideString, 0, kBankPathChars}, {4, Flow::Out, Length::Fixed, 0, 2}}},
};

// Pitch and filter inputs are packed 16-bit fields, which is why their sizes are 4 and 6 rather
// than 8 and 12.
RequestBuffer Words(std::initializer_list<uint16_t> fields) {
    RequestBuffer buffer;
    for (uint16_t field : fields)
        PutU16(buffer, field);
    return buffer;
}

} // namespace

const RequestLayout* FindRequestLayout(uint32_t code) {
    for (const RequestLayout& layout : kLayouts)
        if (layout.code == code)
            return &layout;
    return nullptr;
}

bool CountedLength(const PointerField& field, const uint8_t* input, uint32_t& bytes) {
    // For a fixed field the limit is itself the byte length, and no count is read.
    if (field.length == Length::Fixed) {
        bytes = field.limit;
        return true;
    }
    const uint32_t count = LoadU32(input + field.countOffset);
    // Checked before doubling, so a huge count cannot wrap: a word count of 0x10 gives 0x20 bytes.
    // Wide strings must not come here, as they have no count field.
    if (count > field.limit)
        return false;
    bytes = field.length == Length::WordCount ? 2 * count : count;
    return true;
}

RequestBuffer BuildBootstrap(uint32_t words, uint32_t count) { return U32Fields({words, count}); }
RequestBuffer BuildFirmwareLength(uint32_t length) { return U32Fields({length}); }
RequestBuffer BuildFirmwarePiece(uint32_t words, uint32_t count) { return U32Fields({words, count}); }
RequestBuffer BuildFirmwareEnd() { return {}; }

RequestBuffer BuildReadBlock(uint16_t page, uint16_t offset, uint16_t count, uint32_t destination) {
    return U32Fields({page, offset, count, destination});
}

RequestBuffer BuildWriteBlock(uint16_t page, uint16_t offset, uint16_t count, uint32_t source) {
    return U32Fields({page, offset, count, source});
}

RequestBuffer BuildCommand(uint16_t command, uint32_t data, uint16_t length) {
    return U32Fields({command, data, length});
}

RequestBuffer BuildCommandAc(uint16_t command, uint32_t data, uint16_t length, uint8_t extra) {
    return U32Fields({command, data, length, extra});
}

RequestBuffer BuildGetMapAddress(uint32_t result) { return U32Fields({result}); }
RequestBuffer BuildSetMapAddress(uint32_t address) { return U32Fields({address}); }

RequestBuffer BuildChannelVolume(uint16_t channel, uint16_t left, uint16_t right) {
    return U32Fields({channel, left, right});
}

RequestBuffer BuildPitch(uint16_t channel, uint16_t pitch) { return Words({channel, pitch}); }

RequestBuffer BuildFilter(uint16_t channel, uint16_t kind, uint16_t value) {
    return Words({channel, kind, value});
}

RequestBuffer BuildBankLoad(uint32_t path, uint32_t result) { return U32Fields({path, result}); }

} // namespace cardmodel
