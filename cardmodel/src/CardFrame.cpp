/*
 * Packs driver requests and their replies into length-prefixed frames and unpacks them again,
 * checking lengths against the request's layout. The client encodes a request from its input
 * buffer and host memory; the serving side decodes it into a DriverRequest, whose output buffers
 * go into the reply, which the client decodes back into host memory. With a DataSection, pointer
 * data travels in the section and the body carries lengths and offsets instead. Frames can also
 * pass through a mailbox that lies right behind the section's data area.
 */
#include "cardmodel/CardFrame.h"

#include <cstring>

using namespace common;

namespace cardmodel {

namespace {

// The byte length of a pointer field's data; a wide string is measured in host memory.
bool FieldLength(const PointerField& field, const uint8_t* input, HostMemory& host, uint32_t& bytes) {
    if (field.length != Length::WideString)
        return CountedLength(field, input, bytes);
    const uint32_t address = LoadU32(input + field.offset);
    for (uint32_t i = 0; i < field.limit; ++i) {
        // Asks for one character at a time, so nothing past the terminator is requested. The
        // length includes the terminator: "AB" gives 2 * (2 + 1) = 6 bytes, and a string without a
        // zero in its first `limit` characters is refused.
        const uint8_t* c = host.At(address + 2 * i, 2);
        if (!c)
            return false;
        if (LoadU16(c) == 0) {
            bytes = 2 * (i + 1);
            return true;
        }
    }
    return false;
}

bool WideStringOk(const std::vector<uint8_t>& data, uint32_t limit) {
    // The first two tests guarantee at least two bytes before the last character is read; `limit`
    // counts characters including the terminator.
    return !data.empty() && data.size() % 2 == 0 && data.size() <= 2 * limit &&
           LoadU16(data.data() + data.size() - 2) == 0;
}

} // namespace

bool PutInMailbox(uint8_t* section, const uint8_t* frames, size_t size) {
    if (size > kMailboxBytes)
        return false;
    uint8_t* mailbox = section + kDataSectionBytes;
    StoreU32(mailbox, static_cast<uint32_t>(size));
    std::memcpy(mailbox + 4, frames, size);
    return true;
}

bool TakeFromMailbox(const uint8_t* section, uint8_t* out, size_t& size) {
    const uint8_t* mailbox = section + kDataSectionBytes;
    // Read once into a local, so the length checked is the length copied. `out` needs room for up
    // to kMailboxBytes; on refusal it stays untouched.
    const uint32_t bytes = LoadU32(mailbox);
    if (bytes > kMailboxBytes)
        return false;
    std::memcpy(out, mailbox + 4, bytes);
    size = bytes;
    return true;
}

bool CountWholeFrames(const uint8_t* data, size_t size, size_t count, size_t& at, size_t& frames) {
    // `at` and `frames` carry over between calls, so counting can resume when more bytes arrive.
    // `at` must not exceed `size`, or the subtraction wraps.
    while (frames < count && size - at >= 4) {
        const uint32_t length = LoadU32(data + at);
        if (length < kFrameHeaderBytes || length > kMaxFrameBytes)
            return false;
        // A frame cut short is not an error: `at` stays on its first byte, ready for the next
        // call.
        if (size - at < length)
            break;
        at += length;
        ++frames;
    }
    return true;
}

Frame MakeFrame(uint32_t codeOrStatus, const uint8_t* body, size_t size) {
    Frame frame;
    frame.reserve(kFrameHeaderBytes + size);
    PutU32(frame, static_cast<uint32_t>(kFrameHeaderBytes + size));
    PutU32(frame, codeOrStatus);
    PutBytes(frame, body, size);
    return frame;
}

bool SplitFrame(const uint8_t* frame, size_t size, uint32_t& codeOrStatus, ByteReader& body) {
    ByteReader reader(frame, size);
    uint32_t length = 0;
    // The length word covers the header too and must equal `size`, so trailing bytes are refused.
    if (!reader.U32(length) || length != size || length > kMaxFrameBytes || !reader.U32(codeOrStatus))
        return false;
    body = reader;
    return true;
}

uint32_t EncodeDriverRequest(uint32_t code, const uint8_t* input, size_t inputSize, HostMemory& host, Frame& frame,
                             const DataSection* section) {
    const RequestLayout* layout = FindRequestLayout(code);
    if (!layout || inputSize != layout->inputSize)
        return kErrorInvalidParameter;
    std::vector<uint8_t> body;
    // In section mode the frame's own code is kRequestInSection, so the real code leads the body.
    if (section)
        PutU32(body, code);
    PutU32(body, layout->inputSize);
    PutBytes(body, input, inputSize);
    // Section data is packed back to back, with room for output fields too: a bank load with a
    // 6-byte path has the path at 0 and its 2-byte result at 6.
    uint32_t offset = 0;
    for (uint8_t i = 0; i < layout->pointerCount; ++i) {
        const PointerField& field = layout->pointers[i];
        uint32_t bytes = 0;
        if (!FieldLength(field, input, host, bytes))
            return kErrorInvalidParameter;
        PutU32(body, bytes);
        if (section) {
            if (!section->Holds(offset, bytes))
                return kErrorInvalidParameter;
            PutU32(body, offset);
        }
        // A zero length skips the host lookup, so the pointer's value does not matter then.
        if (field.flow == Flow::In && bytes) {
            const uint8_t* data = host.At(LoadU32(input + field.offset), bytes);
            if (!data)
                return kErrorInvalidParameter;
            if (section)
                std::memcpy(section->data + offset, data, bytes);
            else
                PutBytes(body, data, bytes);
        }
        offset += bytes;
    }
    if (kFrameHeaderBytes + body.size() > kMaxFrameBytes)
        return kErrorInvalidParameter;
    frame = MakeFrame(section ? kRequestInSection : code, body);
    return 0;
}

uint32_t DecodeDriverReply(uint32_t code, const uint8_t* input, const uint8_t* reply, size_t size, HostMemory& host,
                           const DataSection* section) {
    // `input` must be the buffer the request was encoded from, because the expected lengths are
    // computed from it again.
    const RequestLayout* layout = FindRequestLayout(code);
    uint32_t status = 0;
    ByteReader body(nullptr, 0);
    if (!layout || !SplitFrame(reply, size, status, body))
        return kErrorInvalidData;
    // A failed request carries no output, so a body behind a nonzero status makes the reply
    // invalid.
    if (status != 0)
        return body.AtEnd() ? status : kErrorInvalidData;
    // Check the whole reply before any host byte is written.
    struct Out { uint8_t* to; const uint8_t* from; uint32_t bytes; };
    Out outs[2] = {};
    uint8_t outCount = 0;
    for (uint8_t i = 0; i < layout->pointerCount; ++i) {
        const PointerField& field = layout->pointers[i];
        if (field.flow != Flow::Out)
            continue;
        uint32_t expected = 0, bytes = 0, offset = 0;
        const uint8_t* from = nullptr;
        if (!CountedLength(field, input, expected) || !body.U32(bytes) || bytes != expected)
            return kErrorInvalidData;
        if (section) {
            if (!body.U32(offset) || !section->Holds(offset, bytes))
                return kErrorInvalidData;
            from = section->data + offset;
        } else if (!body.Bytes(bytes, from)) {
            return kErrorInvalidData;
        }
        uint8_t* to = bytes ? host.At(LoadU32(input + field.offset), bytes) : nullptr;
        if (bytes && !to)
            return kErrorInvalidData;
        outs[outCount++] = {to, from, bytes};
    }
    if (!body.AtEnd())
        return kErrorInvalidData;
    for (uint8_t i = 0; i < outCount; ++i)
        if (outs[i].bytes)
            std::memcpy(outs[i].to, outs[i].from, outs[i].bytes);
    return 0;
}

// `body` must stand at the input size; in section mode the code word in front of it has to be
// consumed first.
uint32_t DecodeDriverRequest(uint32_t code, ByteReader body, DriverRequest& request, const DataSection* section) {
    request = DriverRequest{};
    request.section = section;
    request.layout = FindRequestLayout(code);
    if (!request.layout)
        return kErrorInvalidFunction;
    const RequestLayout& layout = *request.layout;
    uint32_t inputSize = 0;
    const uint8_t* input = nullptr;
    if (!body.U32(inputSize) || inputSize != layout.inputSize || !body.Bytes(inputSize, input))
        return kErrorInvalidParameter;
    request.input.assign(input, input + inputSize);
    for (uint8_t i = 0; i < layout.pointerCount; ++i) {
        const PointerField& field = layout.pointers[i];
        uint32_t bytes = 0;
        if (!body.U32(bytes))
            return kErrorInvalidParameter;
        if (section && (!body.U32(request.sectionOffset[i]) || !section->Holds(request.sectionOffset[i], bytes)))
            return kErrorInvalidParameter;
        // A counted length must match what the input itself says. A wide string has no count
        // there, so its length is bounded here and its terminator checked once the data is copied.
        if (field.length != Length::WideString) {
            uint32_t expected = 0;
            if (!CountedLength(field, input, expected) || bytes != expected)
                return kErrorInvalidParameter;
        } else if (bytes > 2 * field.limit) {
            return kErrorInvalidParameter;
        }
        if (field.flow == Flow::In) {
            const uint8_t* data = section ? section->data + request.sectionOffset[i] : nullptr;
            if (!section && !body.Bytes(bytes, data))
                return kErrorInvalidParameter;
            // The string check below runs on this copy, so later changes in the section cannot
            // affect the result.
            request.data[i].assign(data, data + bytes);
            if (field.length == Length::WideString && !WideStringOk(request.data[i], field.limit))
                return kErrorInvalidParameter;
        } else {
            // Output buffers start zeroed at their full reply length; a handler fills them in
            // place and should keep their size.
            request.data[i].assign(bytes, 0);
        }
    }
    return body.AtEnd() ? 0 : kErrorInvalidParameter;
}

// Needs a request that DecodeDriverRequest accepted, since the layout is dereferenced unchecked.
// It appends pointer data alone; status and frame header are left to the caller.
void AppendDriverReplyBody(const DriverRequest& request, std::vector<uint8_t>& out) {
    for (uint8_t i = 0; i < request.layout->pointerCount; ++i) {
        if (request.layout->pointers[i].flow != Flow::Out)
            continue;
        const std::vector<uint8_t>& data = request.data[i];
        const uint32_t bytes = static_cast<uint32_t>(data.size());
        if (!request.section) {
            PutU32(out, bytes);
            PutBytes(out, data.data(), data.size());
            continue;
        }
        // Checked when the request came; again in case a handler resized the data (the
        // client then refuses the length).
        const uint32_t offset = request.sectionOffset[i];
        const bool fits = request.section->Holds(offset, bytes);
        if (fits && bytes)
            std::memcpy(request.section->data + offset, data.data(), bytes);
        PutU32(out, fits ? bytes : 0);
        PutU32(out, offset);
    }
}

std::vector<uint8_t> EncodeDriverReplyBody(const DriverRequest& request) {
    std::vector<uint8_t> body;
    AppendDriverReplyBody(request, body);
    return body;
}

} // namespace cardmodel
