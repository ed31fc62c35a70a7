// The card's wave outputs (what left each speaker, with the gains of the moment) and its
// game port, alone and through the card's requests.
#include <gtest/gtest.h>

#include "AskCard.h"
#include "CardOutputRequests.h"
#include "card/VirtualCard.h"
#include "cardmodel/CardFrame.h"
#include "cardmodel/DeviceRequests.h"

using namespace card;

namespace {

TEST(CardWaveOutputs, SamplesLeaveTheFourSpeakersWithTheirGains) {
    CardWaveOutputs waves;
    // The gains belong to the four speakers, with 65535 as full level. The mono sample 1000 goes
    // to all four and leaves as 1000, 0, 500, 1000, since 32768 is about half.
    ASSERT_EQ(waves.Play(2, 1, {1000, -2000}, {65535, 0, 32768, 65535}), 0u);
    // In stereo the left sample feeds the first and third speakers and the right one the second
    // and fourth. Gains of full, full, 0, full turn 100, 200 into 100, 200, 0, 200.
    ASSERT_EQ(waves.Play(2, 2, {100, 200}, {65535, 65535, 0, 65535}), 0u);  // stereo: left, right
    size_t total = 0;
    const std::vector<int16_t> kept = waves.Recording(2, 0, 10, total);
    // The total counts frames of four values: two mono samples and one stereo pair make 3 frames,
    // hence 12 values below.
    EXPECT_EQ(total, 3u);
    const std::vector<int16_t> expected = {1000, 0, 500, 1000, -2000, 0, -1000, -2000, 100, 200, 0, 200};
    EXPECT_EQ(kept, expected);
    // Start and count are in frames too: frame 1 alone is the second mono sample.
    EXPECT_EQ(waves.Recording(2, 1, 1, total), (std::vector<int16_t>{-2000, 0, -1000, -2000}));
    EXPECT_TRUE(waves.Recording(3, 0, 10, total).empty());
    EXPECT_EQ(waves.Play(8, 1, {1}, {}), cardmodel::kErrorInvalidParameter);
    EXPECT_EQ(waves.Play(0, 2, {1, 2, 3}, {}), cardmodel::kErrorInvalidParameter);  // half a frame
    waves.Clear(2);
    waves.Recording(2, 0, 10, total);
    EXPECT_EQ(total, 0u);
}

TEST(CardWaveOutputs, AnOutputKeepsTheLastMinute) {
    CardWaveOutputs waves;
    const std::vector<int16_t> second(44100, 7);
    // 61 batches of 44100 frames are 2,690,100 frames, more than an output keeps, so the total
    // stops at the limit. It reports what is kept even though only one frame is asked for.
    for (int i = 0; i < 61; ++i)
        ASSERT_EQ(waves.Play(0, 1, second, {65535, 65535, 65535, 65535}), 0u);
    size_t total = 0;
    waves.Recording(0, 0, 1, total);
    EXPECT_EQ(total, kWaveRecordLimit);
}

TEST(CardGamePort, PluggedMovedAndUnplugged) {
    CardGamePort port;
    EXPECT_FALSE(port.State().present);  // nothing plugged in at start
    // The fields are present, x, y and the buttons as bits: 5 is buttons 0 and 2. Axes run to
    // 65535 and only four button bits exist, so 65536 and 16 are refused below.
    EXPECT_EQ(port.Set({true, 100, 65535, 5}), 0u);
    EXPECT_TRUE(port.State().present);
    EXPECT_EQ(port.State().buttons, 5u);
    EXPECT_EQ(port.Set({true, 65536, 0, 0}), cardmodel::kErrorInvalidParameter);
    EXPECT_EQ(port.Set({true, 0, 0, 16}), cardmodel::kErrorInvalidParameter);
    // Both refused sets left the earlier position in place.
    EXPECT_EQ(port.State().x, 100u);
    port.Reset();
    EXPECT_FALSE(port.State().present);
}

class Outputs : public ::testing::Test {
protected:
    uint32_t Ask(uint32_t connection, uint32_t code, const std::vector<uint8_t>& body,
                 std::vector<uint8_t>* reply = nullptr) {
        return card_test::AskCard(card_, connection, code, body, reply);
    }
    // A mono body: output, channel count 1, number of samples, then 16-bit samples. The cast to
    // unsigned keeps the bits of negative samples.
    std::vector<uint8_t> Samples(uint32_t output, std::vector<int16_t> samples) {
        std::vector<uint8_t> body = common::U32Fields({output, 1, static_cast<uint32_t>(samples.size())});
        for (int16_t s : samples)
            common::PutU16(body, static_cast<uint16_t>(s));
        return body;
    }
    VirtualCard card_{1};
};

TEST_F(Outputs, OnlyTheHolderPlaysAndTheChannelsVolumesAreTheGains) {
    const uint32_t wave = static_cast<uint32_t>(devices::DeviceKind::WaveOut);
    EXPECT_EQ(Ask(1, kWavePlay, Samples(3, {1000})), kErrorInvalidHandle);
    ASSERT_EQ(Ask(1, kDeviceOpen, common::U32Fields({wave, 3})), 0u);
    EXPECT_EQ(Ask(2, kDeviceOpen, common::U32Fields({wave, 3})), kErrorBusy);  // a second opener
    // The wave channel's main volume is the front pair, its aux volume the rear pair.
    std::vector<uint8_t> volume = common::U32Fields({12});
    const cardmodel::RequestBuffer main = cardmodel::BuildChannelVolume(3, 65535, 0);
    volume.insert(volume.end(), main.begin(), main.end());
    // Connection 0 sets the volume without holding the output. It must come before the play,
    // because the gains are applied as the samples leave.
    ASSERT_EQ(Ask(0, cardmodel::kRequestMainVolume, volume), 0u);
    ASSERT_EQ(Ask(1, kWavePlay, Samples(3, {1000, 2000})), 0u);
    EXPECT_EQ(Ask(2, kWavePlay, Samples(3, {1})), kErrorInvalidHandle);
    std::vector<uint8_t> reply;
    ASSERT_EQ(Ask(2, kWaveRecording, common::U32Fields({3, 0}), &reply), 0u);  // anyone may listen
    // Two 32-bit counts of 2, then two frames of four samples. 0xE8, 0x03 is 1000 and 0xD0, 0x07
    // is 2000 on the front left; the front right is silent by its volume of 0, and the rear pair,
    // whose volume was not set here, is silent as well.
    const std::vector<uint8_t> expected = {2, 0, 0, 0, 2, 0, 0, 0, 0xE8, 0x03, 0, 0, 0, 0, 0, 0,
                                           0xD0, 0x07, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(reply, expected);
    ASSERT_EQ(Ask(0, kWaveClear, common::U32Fields({kAllWaveOutputs}), nullptr), 0u);
    ASSERT_EQ(Ask(2, kWaveRecording, common::U32Fields({3, 0}), &reply), 0u);
    // The reply's first word is the number of frames kept, 0 after clearing all outputs.
    EXPECT_EQ(common::LoadU32(reply.data()), 0u);
    EXPECT_EQ(Ask(0, kWaveClear, common::U32Fields({8}), nullptr), cardmodel::kErrorInvalidParameter);
}

TEST_F(Outputs, TheGamePortThroughTheCard) {
    ASSERT_EQ(Ask(0, kGamePortSet, common::U32Fields({1, 10, 20, 3})), 0u);
    std::vector<uint8_t> reply;
    ASSERT_EQ(Ask(5, kGamePortState, {}, &reply), 0u);
    EXPECT_EQ(reply, common::U32Fields({1, 10, 20, 3}));
    // The first field is a yes or no, so 2 is refused and not taken for true.
    EXPECT_EQ(Ask(0, kGamePortSet, common::U32Fields({2, 0, 0, 0})), cardmodel::kErrorInvalidParameter);
    const uint32_t joystick = static_cast<uint32_t>(devices::DeviceKind::Joystick);
    // The game port has no holder: it can't be opened, and any connection may ask its state, as
    // connection 5 did.
    EXPECT_EQ(Ask(0, kDeviceOpen, common::U32Fields({joystick, 0})), cardmodel::kErrorInvalidParameter);
    card_.Reset();
    EXPECT_FALSE(card_.GamePort().State().present);
}

} // namespace
