// Pipe frames between the library and the virtual card. Little-endian binary:
//   request: u32 frame bytes, u32 code, body
//   reply:   u32 frame bytes, u32 status (0 success, else a system error code), body
// A driver request's body is u32 input size, the input buffer, then per pointer field of
// its layout u32 byte length and, for data flowing to the card, the bytes. A successful
// reply's body carries, per pointer field flowing back, u32 byte length and the bytes.
//
// A connection may also share a data section with the card (memory both ends map, made by
// the card for that connection alone): a driver request whose data goes through it is sent
// as kRequestInSection, its body u32 driver code, u32 input size, the input buffer, then
// per pointer field u32 byte length and u32 offset of its data in the section. The data
// flowing to the card lies there before the request is sent; the card writes the data
// flowing back there and its reply carries, per such field, u32 byte length and u32 offset.
// Both ends check every offset and length against the section's size.
//
// The section ends in the connection's mailbox: u32 bytes, then that many bytes of whole
// frames. Once the section is shared the client puts its requests there and signals the
// request event; the card serves them in order, puts their replies there the same way and
// signals the reply event. The ended event is signalled when the card ends the connection.
// A pipe round trip under Wine costs several times an event's, so the frames of a
// connection with a section skip the pipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/ByteOrder.h"
#include "cardmodel/DeviceRequests.h"

namespace cardmodel {

constexpr uint32_t kFrameHeaderBytes = 8;
constexpr uint32_t kMaxFrameBytes = 2 * kMaxBlockWords + 0x2000;

// The channel's own card requests:
//   DataSection  nothing -> u32 handles in the card's process of the section, u32 its
//                bytes, then u32 handles of the request, reply and ended events
//   InSection    a driver request with its data in the section (above)
constexpr uint32_t kRequestDataSection = RequestCode(0xEC0);
constexpr uint32_t kRequestInSection = RequestCode(0xEC1);
// The block data area at the section's start, then the mailbox: its u32 and room for the
// frames of two requests or their replies.
constexpr uint32_t kDataSectionBytes = 2 * kMaxBlockWords;
constexpr uint32_t kMailboxFrames = 2;
constexpr uint32_t kMailboxBytes = kMailboxFrames * kMaxFrameBytes;
constexpr uint32_t kSectionBytes = kDataSectionBytes + 4 + kMailboxBytes;

// System error codes used on the pipe (their Win32 values).
constexpr uint32_t kErrorInvalidFunction = 1;
constexpr uint32_t kErrorInvalidData = 13;
constexpr uint32_t kErrorGenFailure = 31;
constexpr uint32_t kErrorInvalidParameter = 87;

using Frame = std::vector<uint8_t>;

// Host memory behind the pointer fields: the bytes at a 32-bit address, or null when
// that range is not the caller's.
class HostMemory {
public:
    virtual ~HostMemory() = default;
    virtual uint8_t* At(uint32_t address, size_t bytes) = 0;
};

// A connection's data section as one end has it mapped.
struct DataSection {
    uint8_t* data = nullptr;
    size_t size = 0;
    bool Holds(uint32_t offset, uint32_t bytes) const { return offset <= size && bytes <= size - offset; }
};

// The mailbox of a section mapped whole (kSectionBytes at `section`). Put stores the
// frames, false when they are more than kMailboxBytes. Take copies them to `out` (room for
// kMailboxBytes), false when the stored length is more: the other end may change the
// mailbox at any time, so what is read is the copy.
bool PutInMailbox(uint8_t* section, const uint8_t* frames, size_t size);
bool TakeFromMailbox(const uint8_t* section, uint8_t* out, size_t& size);

// Counts the whole frames of `data` from `at` on, up to `count` in all (`frames` counts
// them, `at` moves past them); false when a frame's length field is out of bounds.
bool CountWholeFrames(const uint8_t* data, size_t size, size_t count, size_t& at, size_t& frames);

Frame MakeFrame(uint32_t codeOrStatus, const uint8_t* body, size_t size);
inline Frame MakeFrame(uint32_t codeOrStatus, const std::vector<uint8_t>& body) {
    return MakeFrame(codeOrStatus, body.data(), body.size());
}

// Checks the frame length field against the frame and splits off the header.
bool SplitFrame(const uint8_t* frame, size_t size, uint32_t& codeOrStatus, common::ByteReader& body);

// Client side: the request frame of a driver request, its data taken from host memory,
// into the frame or, given a section, into the section (fields one after the other from
// its start). Returns 0, or kErrorInvalidParameter for an unknown code, a wrong input
// size, a count above its field's limit or data the host memory or section does not hold.
uint32_t EncodeDriverRequest(uint32_t code, const uint8_t* input, size_t inputSize, HostMemory& host, Frame& frame,
                             const DataSection* section = nullptr);

// Client side: checks a reply to that request and writes the data flowing back into host
// memory, from the reply or from the section the request was sent with. Returns the
// card's status, or kErrorInvalidData for a malformed reply.
uint32_t DecodeDriverReply(uint32_t code, const uint8_t* input, const uint8_t* reply, size_t size, HostMemory& host,
                           const DataSection* section = nullptr);

// Card side: a driver request as decoded from its frame body.
struct DriverRequest {
    const RequestLayout* layout = nullptr;
    std::vector<uint8_t> input;
    std::vector<uint8_t> data[2];  // per pointer field: the bytes sent in, or room for those sent back
    uint32_t sectionOffset[2] = {};  // per pointer field, for a request with its data in a section
    const DataSection* section = nullptr;
};

// Returns 0, or kErrorInvalidFunction / kErrorInvalidParameter for a body that does not
// match the code's layout; given a section, the body of a kRequestInSection frame after
// its driver code, whose offsets and lengths must lie inside the section.
uint32_t DecodeDriverRequest(uint32_t code, common::ByteReader body, DriverRequest& request,
                             const DataSection* section = nullptr);

// Card side: the handler of a card request (a code outside the driver's table): reads its
// own body, appends its reply body to `out` (which may already hold the frame's header),
// returns the status.
using FrameHandler = std::function<uint32_t(common::ByteReader& body, std::vector<uint8_t>& out)>;
// The same, told which pipe connection sent the request (ports belong to connections).
using ConnectionHandler =
    std::function<uint32_t(uint32_t connection, common::ByteReader& body, std::vector<uint8_t>& out)>;

// Client side: a journal the card hands out in parts (a reply holds the next sequence and
// the entries from the asked one on, as many as fit a frame), read whole from
// `fromSequence` on: asked again after each part's last entry until a part comes empty.
// `call(body, reply)` sends one request and returns its status; `decode(in, next, part)`
// reads one reply. Returns 0, a refused request's status or kErrorInvalidData.
template <typename Entry, typename Call, typename Decode>
uint32_t ReadJournalParts(Call call, Decode decode, uint32_t fromSequence, std::vector<Entry>& entries,
                          uint32_t& nextSequence) {
    entries.clear();
    for (;;) {
        std::vector<uint8_t> reply;
        if (const uint32_t status = call(common::U32Fields({fromSequence}), reply))
            return status;
        common::ByteReader in(reply.data(), reply.size());
        std::vector<Entry> part;
        if (!decode(in, nextSequence, part))
            return kErrorInvalidData;
        if (part.empty())
            return 0;
        fromSequence = part.back().sequence + 1;
        entries.insert(entries.end(), part.begin(), part.end());
    }
}

// The reply body of a served driver request: its outgoing pointer fields' data (for a
// request with its data in a section, the data goes there and the body names it).
std::vector<uint8_t> EncodeDriverReplyBody(const DriverRequest& request);
// The same appended to `out` (a reply frame being built).
void AppendDriverReplyBody(const DriverRequest& request, std::vector<uint8_t>& out);

} // namespace cardmodel
