/*
 * Checks how card replies are decoded, using a request built the way the library builds one. The
 * first three input bytes pick the request, whose reply buffers sit in a fake host filled with a
 * known byte; the rest of the input goes to the decoder as the reply. Afterwards an accepted reply
 * must have filled each buffer with exactly its field's bytes, and a refused one must have left
 * the fill as it was. The seeds are built in the same input layout, so the two must change
 * together.
 */
#include "ReplyTarget.h"

#include "FuzzTarget.h"
#include "FakeHost.h"
#include "cardmodel/CardFrame.h"
#include "cardmodel/DeviceRequests.h"

using namespace common;

namespace cardmodel::fuzz {

using fuzz_support::Check;

namespace {

constexpr std::size_t kHeaderBytes = 3;  // request kind, 16-bit count
constexpr std::uint8_t kUntouched = 0xA5;

// A request as the library builds it, its host buffers registered in `host`; `outs` are
// the buffers the reply may fill, in the order of the layout's fields.
struct Request {
    std::uint32_t code = 0;
    RequestBuffer input;
    std::vector<std::uint32_t> outs;
};

Request MakeRequest(std::uint8_t kind, std::uint16_t count, FakeHost& host) {
    // Keeps the count within 0 to kMaxBlockWords, the range a block request may carry; zero gives
    // an empty buffer.
    const std::uint16_t words = static_cast<std::uint16_t>(count % (kMaxBlockWords + 1));
    Request request;
    // The remainder lets every byte value choose a request: 7, for example, gives the bank load.
    switch (kind % 5) {
    case 0: {
        const std::uint32_t to = host.Add(Bytes(2u * words, kUntouched));
        request = {kRequestReadBlock, BuildReadBlock(0, 0, words, to), {to}};
        break;
    }
    case 1: {
        const std::uint32_t result = host.Add(Bytes(4, kUntouched));
        request = {kRequestGetMapAddress, BuildGetMapAddress(result), {result}};
        break;
    }
    case 2: {
        Bytes path;
        for (char c : std::string("C:\\banks\\gm.94b"))
            PutU16(path, static_cast<std::uint16_t>(c));
        PutU16(path, 0);
        // The path only flows to the card, so it stays out of `outs` and is not compared after
        // decoding.
        const std::uint32_t at = host.Add(path);
        const std::uint32_t result = host.Add(Bytes(2, kUntouched));
        request = {kRequestBankLoad, BuildBankLoad(at, result), {result}};
        break;
    }
    case 3: {
        const std::uint32_t from = host.Add(Bytes(2u * words, 0x11));
        request = {kRequestWriteBlock, BuildWriteBlock(0, 0, words, from), {}};
        break;
    }
    default:
        request = {kRequestPitch, BuildPitch(1, 0x1000), {}};
        break;
    }
    return request;
}

// The data each outgoing field carries in a well-formed reply body.
bool FieldData(const std::uint8_t* reply, std::size_t size, std::size_t fields, std::vector<Bytes>& data) {
    // The caller must have checked that `size` covers the header, or the subtraction would wrap.
    ByteReader body(reply + kFrameHeaderBytes, size - kFrameHeaderBytes);
    for (std::size_t i = 0; i < fields; ++i) {
        std::uint32_t bytes = 0;
        const std::uint8_t* from = nullptr;
        if (!body.U32(bytes) || !body.Bytes(bytes, from))
            return false;
        data.emplace_back(from, from + bytes);
    }
    // Left-over bytes fail too, so a request without reply buffers needs an empty body.
    return body.AtEnd();
}

} // namespace

bool DriverReply(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderBytes)
        return false;
    FakeHost host;
    const Request request = MakeRequest(data[0], static_cast<std::uint16_t>(data[1] | data[2] << 8), host);
    Frame frame;
    // The request is well formed by construction, so a refusal here points to the encoder or
    // MakeRequest, not to the fuzzed reply.
    Check(EncodeDriverRequest(request.code, request.input.data(), request.input.size(), host, frame) == 0);
    const std::uint8_t* reply = data + kHeaderBytes;
    const std::size_t replySize = size - kHeaderBytes;
    const std::uint32_t status = DecodeDriverReply(request.code, request.input.data(), reply, replySize, host);
    std::vector<Bytes> fields;
    if (status == 0) {
        // Accepted: a success frame whose fields' data went, whole, to their buffers.
        Check(replySize >= kFrameHeaderBytes && LoadU32(reply) == replySize && LoadU32(reply + 4) == 0);
        // Relies on the size check just above. The comparison below covers lengths as well: a read
        // of 4 words needs a field of exactly 8 bytes.
        Check(FieldData(reply, replySize, request.outs.size(), fields));
        for (std::size_t i = 0; i < request.outs.size(); ++i)
            Check(host.Region(request.outs[i]) == fields[i]);
        return true;
    }
    // Refused, or the card's own failure: no host byte was written.
    for (std::uint32_t out : request.outs)
        for (std::uint8_t b : host.Region(out))
            Check(b == kUntouched);
    return false;
}

std::vector<std::pair<std::string, Bytes>> Seeds() {
    // The read-block seed becomes 00 04 00, then a 20-byte frame: 8 of header, 4 of field length
    // and 8 of data, matching the 4 words asked for.
    const auto seed = [](std::uint8_t kind, std::uint16_t count, std::uint32_t status, const Bytes& body) {
        Bytes input = {kind, static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
        const Frame reply = MakeFrame(status, body);
        input.insert(input.end(), reply.begin(), reply.end());
        return input;
    };
    Bytes words = U32Fields({8});
    for (std::uint8_t b = 1; b <= 8; ++b)
        PutU8(words, b);
    Bytes address = U32Fields({4, 0x1000});
    Bytes slot = U32Fields({2});
    PutU16(slot, 3);
    return {
        {"read-block", seed(0, 4, 0, words)},
        {"map-address", seed(1, 0, 0, address)},
        {"bank-load", seed(2, 0, 0, slot)},
        {"write-block", seed(3, 4, 0, {})},
        {"pitch", seed(4, 0, 0, {})},
        {"card-failure", seed(0, 4, 31, {})},
    };
}

} // namespace cardmodel::fuzz
