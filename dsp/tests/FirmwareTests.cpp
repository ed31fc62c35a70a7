// memLoadFirmware through the real DLL: the request sequence the card receives.
#include <gtest/gtest.h>

#include <vector>

#include "PendrelHarness.h"
#include "common/ByteOrder.h"
#include "cardmodel/DeviceRequests.h"
#include "cardmodel/Firmware.h"

using namespace common;
using namespace cardmodel;

namespace {

// The tests write a firmware file, load it through the DLL and compare the card's journal with the
// expected order of requests.
class FirmwareLoad : public ::testing::Test {
protected:
    void SetUp() override { Card().Reset(); }

    // A firmware file of `words` words, word i holding i; `oddByte` adds a trailing byte.
    static std::vector<uint8_t> FirmwareFile(size_t words, bool oddByte = false) {
        // Because each word holds its own index, the first word of a piece tells where in the file
        // that piece was taken from.
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < words; ++i)
            PutU16(bytes, static_cast<uint16_t>(i));
        if (oddByte)
            bytes.push_back(0xAB);
        return bytes;
    }
    // The journal as {code, first dword of the input (or the count for pieces)}.
    static std::vector<std::pair<uint32_t, uint32_t>> Sequence() {
        std::vector<std::pair<uint32_t, uint32_t>> sequence;
        for (const card::JournalEntry& e : Card().Journal()) {
            // Bootstrap and piece requests carry their word count in the second dword of the
            // input, the others have their value in the first. An input too short to hold the
            // field is reported as 0.
            const size_t field = e.code == kRequestFirmwarePiece || e.code == kRequestBootstrap ? 4 : 0;
            sequence.push_back({e.code, e.input.size() >= field + 4 ? LoadU32(e.input.data() + field) : 0});
        }
        return sequence;
    }

    const PendrelApi& api = Api();
    CBoxWatcher boxes;
};

using Sequence_t = std::vector<std::pair<uint32_t, uint32_t>>;

} // namespace

TEST_F(FirmwareLoad, ImagesAreSentAfterTheBootstrapInPieces) {
    struct Case { size_t words; bool oddByte; Sequence_t expected; };
    // The first 0x200 words of the file are a header and are not counted in the length: 0x2200
    // words give 0x2000, which fits one piece. 0x2201 words give 0x2001, sent as 0x2000 + 1. With
    // 100 words the length is 100 - 512 in unsigned 32-bit arithmetic, 0xFFFFFE64, and no piece
    // follows.
    const Case cases[] = {
        {0x2200, false,
         {{kRequestBootstrap, 256}, {kRequestFirmwareLength, 0x2000}, {kRequestFirmwarePiece, 0x2000},
          {kRequestFirmwareEnd, 0}}},
        {0x2200, true,  // the odd byte is ignored
         {{kRequestBootstrap, 256}, {kRequestFirmwareLength, 0x2000}, {kRequestFirmwarePiece, 0x2000},
          {kRequestFirmwareEnd, 0}}},
        {0x2201, false,
         {{kRequestBootstrap, 256}, {kRequestFirmwareLength, 0x2001}, {kRequestFirmwarePiece, 0x2000},
          {kRequestFirmwarePiece, 1}, {kRequestFirmwareEnd, 0}}},
        {100, false, {{kRequestBootstrap, 256}, {kRequestFirmwareLength, 0xFFFFFE64}, {kRequestFirmwareEnd, 0}}},
    };
    for (const Case& c : cases) {
        // The reset gives every case an empty journal, so Sequence() returns the requests of this
        // load alone.
        Card().Reset();
        const CTempFile file(FirmwareFile(c.words, c.oddByte));
        EXPECT_EQ(api.memLoadFirmware(file.Path().c_str()), 0) << c.words;
        EXPECT_EQ(Sequence(), c.expected) << c.words;
    }
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(FirmwareLoad, TheCardReceivesTheBootstrapAndTheImageWords) {
    const CTempFile file(FirmwareFile(0x2201));
    ASSERT_EQ(api.memLoadFirmware(file.Path().c_str()), 0);
    const auto bootstrap = RequestsOf(kRequestBootstrap);
    ASSERT_EQ(bootstrap.size(), 1u);
    // 512 bytes are the 256 words announced in the bootstrap request.
    ASSERT_EQ(bootstrap[0].data.size(), 512u);
    for (size_t i = 0; i < 256; ++i)
        EXPECT_EQ(LoadU16(bootstrap[0].data.data() + 2 * i), kBootstrapProgram[i]) << i;
    const auto pieces = RequestsOf(kRequestFirmwarePiece);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(LoadU16(pieces[0].data.data()), 512);  // the header is not sent
    // The second piece starts after the 0x200 header words and the 0x2000 words of the first
    // piece, at file word 0x2200.
    EXPECT_EQ(LoadU16(pieces[1].data.data()), 0x2200);
    const card::FirmwareState state = Card().Firmware();
    EXPECT_EQ(state.length, 0x2001u);
    EXPECT_EQ(state.wordsReceived, 0x2001u);
    EXPECT_EQ(state.ends, 1u);
}

TEST_F(FirmwareLoad, MissingFilesSendNothing) {
    // A missing folder, a path longer than MAX_PATH and a null pointer all give the same result,
    // 8, before anything reaches the card and without a warning box.
    EXPECT_EQ(api.memLoadFirmware("C:\\no such folder\\firmware.bin"), 8);
    EXPECT_EQ(api.memLoadFirmware(std::string(300, 'f').c_str()), 8);
    EXPECT_EQ(api.memLoadFirmware(nullptr), 8);
    EXPECT_TRUE(Card().Journal().empty());
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(FirmwareLoad, AFailedRequestStopsTheLoad) {
    const CTempFile file(FirmwareFile(0x4201));
    // The last argument lets one piece through before the failure. The image is 0x4201 - 0x200 =
    // 0x4001 words, which would take three pieces of 0x2000, 0x2000 and 1. After the second one
    // fails, neither the third piece nor the end request may appear in the journal.
    Card().FailNext(kRequestFirmwarePiece, 1, ERROR_IO_DEVICE, 1);  // the second piece fails
    EXPECT_EQ(api.memLoadFirmware(file.Path().c_str()), 1);
    EXPECT_EQ(Sequence(), (Sequence_t{{kRequestBootstrap, 256}, {kRequestFirmwareLength, 0x4001},
                                      {kRequestFirmwarePiece, 0x2000}, {kRequestFirmwarePiece, 0x2000}}));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Ioctl failed with code 1117\n");
}
