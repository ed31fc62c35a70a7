// Request input buffers and the pipe frames that carry them.
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeHost.h"
#include "common/ByteOrder.h"
#include "cardmodel/CardFrame.h"
#include "cardmodel/DeviceRequests.h"

using namespace common;
using namespace cardmodel;

// The function number sits above the two lowest bits of a code: 0x9C40A44C holds 0x913, and
// 0x9C40A48C at the end holds 0x923. The expected values are written out, so a change to the way
// codes are built can't pass unseen.
TEST(DeviceRequests, CodesAreBuiltFromTheFunctionNumbers) {
    struct Case { uint32_t code; uint32_t expected; };
    const Case cases[] = {
        {kRequestBootstrap, 0x9C40A44C},  {kRequestFirmwareLength, 0x9C40A450}, {kRequestFirmwarePiece, 0x9C40A454},
        {kRequestFirmwareEnd, 0x9C40A458}, {kRequestReadBlock, 0x9C40A45C},      {kRequestWriteBlock, 0x9C40A460},
        {kRequestCommand, 0x9C40A468},     {kRequestCommandAc, 0x9C40A46C},      {kRequestGetMapAddress, 0x9C40A470},
        {kRequestSetMapAddress, 0x9C40A474}, {kRequestMainVolume, 0x9C40A478},   {kRequestAuxVolume, 0x9C40A47C},
        {kRequestPitch, 0x9C40A484},       {kRequestFilter, 0x9C40A488},         {kRequestBankLoad, 0x9C40A48C},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, c.expected);
        ASSERT_NE(FindRequestLayout(c.code), nullptr) << std::hex << c.code;
    }
    // 0x919 and 0x920 are the two numbers left out of the run from 0x913 to 0x923. They make
    // well-formed codes that must still have no layout.
    EXPECT_EQ(FindRequestLayout(RequestCode(0x919)), nullptr);
    EXPECT_EQ(FindRequestLayout(RequestCode(0x920)), nullptr);
}

TEST(DeviceRequests, InputBuffersLayFieldsOutLittleEndian) {
    struct Case { const char* name; RequestBuffer built; std::vector<uint8_t> expected; uint32_t code; };
    // Most requests give even a 16-bit value four bytes, so 0xFFF0 becomes F0 FF 00 00. Pitch and
    // filter pack their values in two bytes each, which makes their buffers 4 and 6 bytes long.
    const Case cases[] = {
        {"read block", BuildReadBlock(0x0003, 0xFFF0, 0x0010, 0x11223344),
         {3, 0, 0, 0, 0xF0, 0xFF, 0, 0, 0x10, 0, 0, 0, 0x44, 0x33, 0x22, 0x11}, kRequestReadBlock},
        {"write block", BuildWriteBlock(1, 2, 0x8000, 0xA0B0C0D0),
         {1, 0, 0, 0, 2, 0, 0, 0, 0, 0x80, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0}, kRequestWriteBlock},
        {"command", BuildCommand(0x1234, 0x01020304, 0x00FF),
         {0x34, 0x12, 0, 0, 4, 3, 2, 1, 0xFF, 0, 0, 0}, kRequestCommand},
        {"command with extra", BuildCommandAc(0x30, 0x10, 1, 0xAB),
         {0x30, 0, 0, 0, 0x10, 0, 0, 0, 1, 0, 0, 0, 0xAB, 0, 0, 0}, kRequestCommandAc},
        {"map address", BuildGetMapAddress(0x00400010), {0x10, 0, 0x40, 0}, kRequestGetMapAddress},
        {"set map address", BuildSetMapAddress(0x12345678), {0x78, 0x56, 0x34, 0x12}, kRequestSetMapAddress},
        {"volume", BuildChannelVolume(7, 0x8001, 0xFFFF), {7, 0, 0, 0, 1, 0x80, 0, 0, 0xFF, 0xFF, 0, 0}, kRequestMainVolume},
        {"pitch", BuildPitch(2, 0x1234), {2, 0, 0x34, 0x12}, kRequestPitch},
        {"filter", BuildFilter(5, 0x4B, 0x0102), {5, 0, 0x4B, 0, 2, 1}, kRequestFilter},
        {"bank load", BuildBankLoad(0x1000, 0x2000), {0, 0x10, 0, 0, 0, 0x20, 0, 0}, kRequestBankLoad},
        {"bootstrap", BuildBootstrap(0x40, 256), {0x40, 0, 0, 0, 0, 1, 0, 0}, kRequestBootstrap},
        {"firmware length", BuildFirmwareLength(0xFFFFFE00), {0, 0xFE, 0xFF, 0xFF}, kRequestFirmwareLength},
        {"firmware piece", BuildFirmwarePiece(8, 0x2000), {8, 0, 0, 0, 0, 0x20, 0, 0}, kRequestFirmwarePiece},
        {"firmware end", BuildFirmwareEnd(), {}, kRequestFirmwareEnd},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.built, c.expected) << c.name;
        // The encoder refuses an input whose size differs from the layout's, so each builder has
        // to match its layout exactly.
        EXPECT_EQ(c.built.size(), FindRequestLayout(c.code)->inputSize) << c.name;
    }
}

TEST(CardFrame, WriteRequestCarriesTheWordsAndDecodesBack) {
    FakeHost host;
    // Add gives back the 32-bit address under which the host finds this buffer. Requests carry
    // such addresses, not pointers.
    const uint32_t source = host.Add({0x11, 0x22, 0x33, 0x44});
    const RequestBuffer input = BuildWriteBlock(1, 0x10, 2, source);
    Frame frame;
    ASSERT_EQ(EncodeDriverRequest(kRequestWriteBlock, input.data(), input.size(), host, frame), 0u);
    // The first word counts the whole frame, itself included. The request code follows at offset
    // 4.
    EXPECT_EQ(LoadU32(frame.data()), frame.size());
    EXPECT_EQ(LoadU32(frame.data() + 4), kRequestWriteBlock);

    uint32_t code = 0;
    // An empty reader, which SplitFrame sets to the part of the frame behind the header.
    ByteReader body(nullptr, 0);
    ASSERT_TRUE(SplitFrame(frame.data(), frame.size(), code, body));
    DriverRequest request;
    ASSERT_EQ(DecodeDriverRequest(code, body, request), 0u);
    // The input crosses unchanged, host address included, though the data itself now comes from
    // the frame.
    EXPECT_EQ(request.input, input);
    EXPECT_EQ(request.data[0], (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
    // A write has nothing to bring back, so the reply is a status alone.
    EXPECT_TRUE(EncodeDriverReplyBody(request).empty());
}

TEST(CardFrame, ReadReplyFillsTheHostBufferOnlyWhenWellFormed) {
    FakeHost host;
    // The 0xEE bytes show whether a refused reply touched the buffer.
    const uint32_t destination = host.Add(std::vector<uint8_t>(4, 0xEE));
    const RequestBuffer input = BuildReadBlock(0, 0, 2, destination);
    Frame frame;
    ASSERT_EQ(EncodeDriverRequest(kRequestReadBlock, input.data(), input.size(), host, frame), 0u);
    // Behind the header come the input's length, its 16 bytes and one more four-byte field.
    EXPECT_EQ(frame.size(), kFrameHeaderBytes + 4 + 16 + 4u);  // no data travels towards the card

    std::vector<uint8_t> body;
    // A read reply's body is the byte count followed by the bytes: two words make four.
    PutU32(body, 4);
    for (uint8_t b : {1, 2, 3, 4})
        body.push_back(b);
    const Frame good = MakeFrame(0, body);

    struct Case { const char* name; Frame reply; uint32_t status; };
    Frame shortLength = good;
    // Offset 8 is the first field of the body. It now claims 2 bytes while 4 follow and 4 were
    // asked for.
    StoreU32(shortLength.data() + 8, 2);
    Frame trailing = good;
    trailing.push_back(0);
    // The frame's own length is brought up to date, so that the extra byte in the body is the only
    // thing wrong.
    StoreU32(trailing.data(), static_cast<uint32_t>(trailing.size()));
    Frame badFrameLength = good;
    StoreU32(badFrameLength.data(), 99);
    const Case bad[] = {
        {"declared length differs", shortLength, kErrorInvalidData},
        {"trailing byte", trailing, kErrorInvalidData},
        {"frame length wrong", badFrameLength, kErrorInvalidData},
        {"truncated", Frame(good.begin(), good.begin() + 6), kErrorInvalidData},
        {"card status passes through", MakeFrame(kErrorGenFailure, nullptr, 0), kErrorGenFailure},
    };
    for (const Case& c : bad) {
        EXPECT_EQ(DecodeDriverReply(kRequestReadBlock, input.data(), c.reply.data(), c.reply.size(), host), c.status)
            << c.name;
        // A refusal must come before any copying: a caller who gets an error finds its buffer as
        // it was.
        EXPECT_EQ(host.Region(destination), std::vector<uint8_t>(4, 0xEE)) << c.name;
    }
    // The same input and buffer work with the good frame, so it was the replies that were refused
    // above.
    EXPECT_EQ(DecodeDriverReply(kRequestReadBlock, input.data(), good.data(), good.size(), host), 0u);
    EXPECT_EQ(host.Region(destination), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(CardFrame, ClientRefusesWhatItCannotCarry) {
    FakeHost host;
    const uint32_t words = host.Add(std::vector<uint8_t>(8));
    // As many two-byte characters as a path may have, and no NUL among them.
    const uint32_t unterminated = host.Add(std::vector<uint8_t>(2 * kBankPathChars, 'a'));
    const uint32_t result = host.Add(std::vector<uint8_t>(2));
    RequestBuffer overCount = BuildWriteBlock(0, 0, 0, words);
    // The count is the third field, at offset 8. It is overwritten in a finished buffer, so the
    // size stays right and the count alone is out of range.
    StoreU32(overCount.data() + 8, kMaxBlockWords + 1);
    struct Case { const char* name; uint32_t code; RequestBuffer input; };
    // Each case breaks one rule. Five words need 10 bytes where the host buffer has 8, and the
    // command asks for one word at address 0.
    const Case cases[] = {
        {"unknown code", RequestCode(0x919), {}},
        {"input size", kRequestWriteBlock, BuildPitch(0, 0)},
        {"count above a block", kRequestWriteBlock, overCount},
        {"data beyond the host buffer", kRequestWriteBlock, BuildWriteBlock(0, 0, 5, words)},
        {"no host buffer", kRequestCommand, BuildCommand(1, 0, 1)},
        {"path without its NUL in 260 characters", kRequestBankLoad, BuildBankLoad(unterminated, result)},
    };
    for (const Case& c : cases) {
        Frame frame;
        // These are caught before anything is sent, with the invalid parameter error. A malformed
        // reply gives the invalid data error instead.
        EXPECT_EQ(EncodeDriverRequest(c.code, c.input.data(), c.input.size(), host, frame), kErrorInvalidParameter)
            << c.name;
    }
}

TEST(CardFrame, BankPathTravelsWithItsTerminator) {
    FakeHost host;
    // The characters are two bytes wide: "A:", its NUL and then an 'x' that isn't part of the
    // path.
    const uint32_t path = host.Add({'A', 0, ':', 0, 0, 0, 'x', 0});
    const uint32_t result = host.Add({0xAA, 0xBB});
    const RequestBuffer input = BuildBankLoad(path, result);
    Frame frame;
    ASSERT_EQ(EncodeDriverRequest(kRequestBankLoad, input.data(), input.size(), host, frame), 0u);
    uint32_t code = 0;
    ByteReader body(nullptr, 0);
    ASSERT_TRUE(SplitFrame(frame.data(), frame.size(), code, body));
    DriverRequest request;
    ASSERT_EQ(DecodeDriverRequest(code, body, request), 0u);
    // The copy ends with the terminator, so what lies behind it in the host buffer doesn't travel.
    EXPECT_EQ(request.data[0], (std::vector<uint8_t>{'A', 0, ':', 0, 0, 0}));
    // The decoder has already made room for the result. Without these two bytes the store below
    // would write out of bounds, so the test stops here if they are missing.
    ASSERT_EQ(request.data[1].size(), 2u);

    StoreU16(request.data[1].data(), 0x0102);
    const Frame reply = MakeFrame(0, EncodeDriverReplyBody(request));
    EXPECT_EQ(DecodeDriverReply(kRequestBankLoad, input.data(), reply.data(), reply.size(), host), 0u);
    EXPECT_EQ(host.Region(result), (std::vector<uint8_t>{2, 1}));
}

namespace {

// A data section of kSectionBytes with guard bytes behind it, which nothing may touch.
struct GuardedSection {
    // Inside the struct this name hides the other kSectionBytes, which the mailbox test uses for
    // the whole section.
    static constexpr size_t kSectionBytes = 64;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kSectionBytes + 16, 0xCC);
    // Must stay below `bytes`, since members are initialised in this order and the section takes
    // its pointer from there. It covers only the first 64 bytes, so the guards lie outside what
    // the codec is told about.
    DataSection section{bytes.data(), kSectionBytes};
    bool GuardsIntact() const {
        return std::all_of(bytes.begin() + kSectionBytes, bytes.end(), [](uint8_t b) { return b == 0xCC; });
    }
};

} // namespace

// With a section given, frames carry only the length and offset of block data, and the words
// themselves lie in the shared memory.
TEST(CardFrame, BlockDataTravelsThroughTheSectionBothWays) {
    GuardedSection shared;
    FakeHost host;
    const uint32_t source = host.Add({0x11, 0x22, 0x33, 0x44});
    const RequestBuffer write = BuildWriteBlock(1, 0x10, 2, source);
    Frame frame;
    ASSERT_EQ(EncodeDriverRequest(kRequestWriteBlock, write.data(), write.size(), host, frame, &shared.section), 0u);
    // Behind the header come the driver's code, the input's length, the 16 bytes of input, and the
    // data's length and offset.
    EXPECT_EQ(frame.size(), kFrameHeaderBytes + 4 + 4 + 16 + 8u);  // the words are not in the frame
    // The words are placed at the very start of the section.
    EXPECT_EQ(std::vector<uint8_t>(shared.bytes.begin(), shared.bytes.begin() + 4),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
    uint32_t code = 0, driverCode = 0;
    ByteReader body(nullptr, 0);
    ASSERT_TRUE(SplitFrame(frame.data(), frame.size(), code, body));
    // The header's code only says that a section is used. The driver's code is the first word of
    // the body and has to be read off before the rest is decoded.
    EXPECT_EQ(code, kRequestInSection);
    ASSERT_TRUE(body.U32(driverCode));
    EXPECT_EQ(driverCode, kRequestWriteBlock);
    DriverRequest request;
    ASSERT_EQ(DecodeDriverRequest(driverCode, body, request, &shared.section), 0u);
    EXPECT_EQ(request.input, write);
    EXPECT_EQ(request.data[0], (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));

    const uint32_t destination = host.Add(std::vector<uint8_t>(4, 0xEE));
    const RequestBuffer read = BuildReadBlock(0, 0, 2, destination);
    ASSERT_EQ(EncodeDriverRequest(kRequestReadBlock, read.data(), read.size(), host, frame, &shared.section), 0u);
    ASSERT_TRUE(SplitFrame(frame.data(), frame.size(), code, body));
    ASSERT_TRUE(body.U32(driverCode));
    ASSERT_EQ(DecodeDriverRequest(driverCode, body, request, &shared.section), 0u);
    // This plays the driver's part, filling in the words that were read before the reply is made.
    request.data[0] = {5, 6, 7, 8};
    const Frame reply = MakeFrame(0, EncodeDriverReplyBody(request));
    EXPECT_EQ(reply.size(), kFrameHeaderBytes + 8u);  // length and offset, the words in the section
    // The reply has to be decoded with the same section, because the words can't be had from the
    // frame.
    EXPECT_EQ(DecodeDriverReply(kRequestReadBlock, read.data(), reply.data(), reply.size(), host, &shared.section), 0u);
    EXPECT_EQ(host.Region(destination), (std::vector<uint8_t>{5, 6, 7, 8}));
    EXPECT_TRUE(shared.GuardsIntact());
}

TEST(CardFrame, OffsetsAndLengthsOutsideTheSectionAreRefused) {
    GuardedSection shared;
    const uint32_t size = GuardedSection::kSectionBytes;
    FakeHost host;
    // The card's side: a write of two words whose data the frame places at `offset`.
    struct Case { const char* name; uint32_t bytes; uint32_t offset; };
    // The section has 64 bytes. 4 bytes at 61 would end at 65, and 0xFFFFFFFE + 4 wraps to 2,
    // which a plain 32-bit sum would let through. The 6 bytes at 0 do fit, and only fail because
    // two words are 4 bytes.
    const Case requests[] = {
        {"runs past the end", 4, size - 3},
        {"starts past the end", 4, size + 1},
        {"wraps around", 4, 0xFFFFFFFE},
        {"length not the count's", 6, 0},
    };
    for (const Case& c : requests) {
        std::vector<uint8_t> body;
        // The body is put together by hand, because the encoder wouldn't place data at such
        // offsets. It starts with the input's length, as the driver's code is passed separately.
        PutU32(body, 16);
        const RequestBuffer input = BuildWriteBlock(0, 0, 2, 0x1000);
        PutBytes(body, input.data(), input.size());
        PutU32(body, c.bytes);
        PutU32(body, c.offset);
        DriverRequest request;
        EXPECT_EQ(DecodeDriverRequest(kRequestWriteBlock, ByteReader(body.data(), body.size()), request,
                                      &shared.section),
                  kErrorInvalidParameter)
            << c.name;
    }
    // A section too small for the data is not used by the client either.
    const uint32_t big = host.Add(std::vector<uint8_t>(2 * size));
    // 64 words are 128 bytes. The host buffer holds them all, so the 64-byte section is the only
    // thing that is too small.
    const RequestBuffer tooLong = BuildWriteBlock(0, 0, static_cast<uint16_t>(size), big);
    Frame frame;
    EXPECT_EQ(EncodeDriverRequest(kRequestWriteBlock, tooLong.data(), tooLong.size(), host, frame, &shared.section),
              kErrorInvalidParameter);

    // The client's side: a read reply naming the words' place in the section.
    const uint32_t destination = host.Add(std::vector<uint8_t>(4, 0xEE));
    const RequestBuffer read = BuildReadBlock(0, 0, 2, destination);
    // The same four places are wrong for a read of two words as well. Here they arrive in a reply,
    // so the error is invalid data, not invalid parameter.
    for (const Case& c : requests) {
        const Frame reply = MakeFrame(0, U32Fields({c.bytes, c.offset}));
        EXPECT_EQ(DecodeDriverReply(kRequestReadBlock, read.data(), reply.data(), reply.size(), host, &shared.section),
                  kErrorInvalidData)
            << c.name;
        // The host buffer must not receive bytes from a place that was refused.
        EXPECT_EQ(host.Region(destination), std::vector<uint8_t>(4, 0xEE)) << c.name;
    }
    EXPECT_TRUE(shared.GuardsIntact());
}

TEST(CardFrame, TheMailboxHoldsWholeFramesWithinItsBounds) {
    // The mailbox lies in the section behind the block data. Sixteen more bytes behind each buffer
    // show any access past its end.
    std::vector<uint8_t> section(kSectionBytes + 16, 0xAB);
    std::vector<uint8_t> out(kMailboxBytes + 16, 0xCD);
    const Frame frames = MakeFrame(7, U32Fields({1, 2}));
    ASSERT_TRUE(PutInMailbox(section.data(), frames.data(), frames.size()));
    size_t size = 0;
    // The receiving buffer needs room for kMailboxBytes, as the size of the frame isn't known
    // until it has been taken out.
    ASSERT_TRUE(TakeFromMailbox(section.data(), out.data(), size));
    EXPECT_EQ(Frame(out.begin(), out.begin() + size), frames);

    // Nothing beyond the mailbox is written or read.
    const std::vector<uint8_t> tooMany(kMailboxBytes + 1);
    EXPECT_FALSE(PutInMailbox(section.data(), tooMany.data(), tooMany.size()));
    // The mailbox begins with a length, right behind the data section. Set one above what the
    // mailbox holds, it must be refused before anything is copied by it.
    StoreU32(section.data() + kDataSectionBytes, kMailboxBytes + 1);
    EXPECT_FALSE(TakeFromMailbox(section.data(), out.data(), size));
    EXPECT_TRUE(std::all_of(section.begin() + kSectionBytes, section.end(), [](uint8_t b) { return b == 0xAB; }));
    EXPECT_TRUE(std::all_of(out.begin() + kMailboxBytes, out.end(), [](uint8_t b) { return b == 0xCD; }));
}

TEST(CardFrame, WholeFramesAreCountedUpToTheOnesAsked) {
    // `a` is 12 bytes, a header and one word, and `b` is a header alone. Together they make 20.
    const Frame a = MakeFrame(1, U32Fields({5})), b = MakeFrame(2, nullptr, 0);
    Frame two = a;
    two.insert(two.end(), b.begin(), b.end());
    Frame shortLength = a;
    // A second frame that claims 4 bytes, less than its own header of 8. Taken at its word, it
    // would throw off the start of each frame after it.
    shortLength.insert(shortLength.end(), {4, 0, 0, 0});
    Frame longLength = U32Fields({kMaxFrameBytes + 1, 0});
    struct Case { const char* name; Frame data; size_t count; bool ok; size_t at, frames; };
    // A frame that isn't all there yet is no error: the count stops before it and the call
    // succeeds. A length that can't be right fails the call, but the whole frames before it are
    // still counted.
    const Case cases[] = {
        {"two whole frames", two, 2, true, two.size(), 2},
        {"only the ones asked", two, 1, true, a.size(), 1},
        {"the second not all there", Frame(two.begin(), two.end() - 1), 2, true, a.size(), 1},
        {"a length field not all there", Frame(two.begin(), two.begin() + a.size() + 3), 2, true, a.size(), 1},
        {"a length below the header", shortLength, 2, false, a.size(), 1},
        {"a length beyond any frame", longLength, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        size_t at = 0, frames = 0;
        EXPECT_EQ(CountWholeFrames(c.data.data(), c.data.size(), c.count, at, frames), c.ok) << c.name;
        // `at` is where the first frame not counted begins, so a caller can go on from there.
        EXPECT_EQ(at, c.at) << c.name;
        EXPECT_EQ(frames, c.frames) << c.name;
    }
}
