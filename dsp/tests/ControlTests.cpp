// Synthesizer commands, the equalizer and surround entry points and the wave channel
// controls, through the real DLL; the warning box on failed requests.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "PendrelHarness.h"
#include "common/ByteOrder.h"
#include "cardmodel/DeviceRequests.h"

using namespace common;
using namespace cardmodel;

namespace {

// Each test starts from a reset card. The `boxes` member hooks this thread's message boxes from
// before SetUp until the fixture is destroyed, so a warning box raised by the DLL is recorded and
// closed instead of blocking the test.
class Controls : public ::testing::Test {
protected:
    void SetUp() override { Card().Reset(); }

    // The commands sent, as {command, data bytes}.
    static std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Commands() {
        // The request input holds the command in its first dword and the data length in the dword
        // at offset 8. That length is checked here against the bytes the card really received, so
        // every test using this helper checks it too.
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> commands;
        for (const card::JournalEntry& e : RequestsOf(kRequestCommand)) {
            EXPECT_EQ(LoadU32(e.input.data() + 8), e.data.size());
            commands.push_back({LoadU32(e.input.data()), e.data});
        }
        return commands;
    }

    const PendrelApi& api = Api();
    CBoxWatcher boxes;
};

using Commands_t = std::vector<std::pair<uint32_t, std::vector<uint8_t>>>;

} // namespace

TEST_F(Controls, EqualizerSidesSendLeftThenRight) {
    struct Case { WORD value, band, side; Commands_t expected; };
    // The left command is 0x10 + band and the right one 0x14 + band. Side 0 sends both, side 1 the
    // left and side 2 the right: band 1 on side 0 gives 0x11 and 0x15, band 3 on side 2 gives
    // 0x17. Only the low byte of the value goes out, so 0x1234 becomes 0x34.
    const Case cases[] = {
        {0x1234, 1, 0, {{0x11, {0x34}}, {0x15, {0x34}}}},
        {0x00FF, 0, 1, {{0x10, {0xFF}}}},
        {7, 3, 2, {{0x17, {7}}}},
        {7, 4, 0, {}},  // band 4: nothing sent, and still done
        {7, 0, 3, {}},  // side 3: the same
    };
    for (const Case& c : cases) {
        // Without this, the commands of the earlier cases would be counted again in this one.
        Card().ClearJournal();
        EXPECT_EQ(api.Equalizer(c.value, c.band, c.side), 0);
        EXPECT_EQ(Commands(), c.expected) << c.band << "/" << c.side;
    }
    Card().ClearJournal();
    // This entry point takes the value last. Side 2 with band 2 gives 0x14 + 2 = 0x16, the same
    // command that Equalizer would send.
    EXPECT_EQ(api.equalizerSetBand(2, 2, 100), 0);
    EXPECT_EQ(Commands(), (Commands_t{{0x16, {100}}}));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(Controls, EqualizerStopsAtAFailedLeftCommand) {
    // Only the next command request fails. If the call went on to the right side, its command 0x14
    // would succeed and show up as a second journal entry. The failed request is journaled as
    // well, which is why one entry is expected rather than none.
    Card().FailNext(kRequestCommand, 1, ERROR_IO_DEVICE);
    EXPECT_EQ(api.Equalizer(9, 0, 0), 1);
    const auto sent = RequestsOf(kRequestCommand);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(LoadU32(sent[0].input.data()), 0x10u);
    ASSERT_EQ(boxes.texts.size(), 1u);
    // 1117 is the decimal value of ERROR_IO_DEVICE, the error injected above.
    EXPECT_EQ(boxes.texts[0], "Ioctl failed with code 1117\n");
    EXPECT_EQ(boxes.captions[0], "Error");
}

TEST_F(Controls, WideEffectAndSurroundVolumeSendTheSameCommand) {
    EXPECT_EQ(api.WideEffect(0x0142), 0);
    EXPECT_EQ(api.surroundSetVolume(0x0142), 0);
    // Both calls cut 0x0142 to its low byte, 0x42.
    EXPECT_EQ(Commands(), (Commands_t{{0x30, {0x42}}, {0x30, {0x42}}}));
    const auto sent = RequestsOf(kRequestCommand);
    ASSERT_EQ(sent.size(), 2u);
    for (size_t field : {0, 8})  // command and length; the data pointer is the caller's
        EXPECT_EQ(LoadU32(sent[0].input.data() + field), LoadU32(sent[1].input.data() + field));
    EXPECT_EQ(Card().Controls().at(0x30).data, std::vector<uint8_t>{0x42});
}

TEST_F(Controls, CommandsReachTheCardUnchanged) {
    // Data bytes pass through in the order given, with no swapping or packing.
    const BYTE pitch[] = {0x34, 0x12};
    EXPECT_EQ(api.mpuMessage(13, pitch, 2), 0);
    const BYTE on[] = {127};
    EXPECT_EQ(api.mpuMessageAc(110, on, 1, 0x5A), 0);
    // A null pointer is accepted when the length is 0, and the command number is not cut to a
    // byte.
    EXPECT_EQ(api.mpuMessage(0x1234, nullptr, 0), 0);

    const auto controls = Card().Controls();
    EXPECT_EQ(controls.at(13).data, (std::vector<uint8_t>{0x34, 0x12}));
    EXPECT_EQ(controls.at(110).data, std::vector<uint8_t>{127});
    EXPECT_TRUE(controls.at(110).extended);
    EXPECT_EQ(controls.at(110).extra, 0x5A);
    EXPECT_TRUE(controls.at(0x1234).data.empty());
    const auto extended = RequestsOf(kRequestCommandAc);
    ASSERT_EQ(extended.size(), 1u);
    // The extended request is the 12-byte command input with one more dword at offset 12, which
    // carries the extra argument.
    EXPECT_EQ(extended[0].input.size(), 16u);
    EXPECT_EQ(LoadU32(extended[0].input.data() + 12), 0x5Au);

    EXPECT_EQ(api.mpuMessage(1, nullptr, 1), 1);  // data missing: refused, nothing sent
    EXPECT_EQ(api.mpuMessageAc(1, nullptr, 2, 0), 1);
    // The two are the successful mpuMessage calls above. The mpuMessageAc request is journaled
    // under its own code, and the refused calls add nothing.
    EXPECT_EQ(RequestsOf(kRequestCommand).size(), 2u);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(Controls, WaveChannelsAreSetOnTheCard) {
    // Every argument is different, so a setter that wrote the wrong field or swapped left and
    // right would fail the comparison. Filter selector 0x4A lands in the sixth field and 0x4B in
    // the seventh.
    EXPECT_EQ(api.waveSetMainVolume(7, 0x1000, 0x2000), 0);
    EXPECT_EQ(api.waveSetAuxVolume(7, 0x3000, 0x4000), 0);
    EXPECT_EQ(api.waveSetPitch(7, 0x5000), 0);
    EXPECT_EQ(api.waveSetFilter(7, 0x4A, 0x6000), 0);
    EXPECT_EQ(api.waveSetFilter(7, 0x4B, 0x7000), 0);
    EXPECT_EQ(Card().Channels()[7], (card::WaveChannel{0x1000, 0x2000, 0x3000, 0x4000, 0x5000, 0x6000, 0x7000}));
    const auto pitch = RequestsOf(kRequestPitch);
    ASSERT_EQ(pitch.size(), 1u);
    EXPECT_EQ(pitch[0].input, BuildPitch(7, 0x5000));
    const auto filter = RequestsOf(kRequestFilter);
    ASSERT_EQ(filter.size(), 2u);
    EXPECT_EQ(filter[0].input, BuildFilter(7, 0x4A, 0x6000));
}

TEST_F(Controls, WaveChannelArgumentsAreRefusedBeforeAnyRequest) {
    struct Case { const char* name; WORD result; WORD expected; };
    // The calls run while this array is being built, so the journal check after the loop covers
    // them all. A bad channel gives 1 except in waveSetFilter, where it gives 2. Selector 0x49 on
    // channel 8 gives 1, which shows that the selector is checked before the channel.
    const Case cases[] = {
        {"main volume, channel 8", api.waveSetMainVolume(8, 1, 1), 1},
        {"aux volume, channel 8", api.waveSetAuxVolume(8, 1, 1), 1},
        {"pitch, channel 8", api.waveSetPitch(8, 1), 1},
        {"filter 0x4A, channel 8", api.waveSetFilter(8, 0x4A, 1), 2},
        {"filter 0x49, channel 0", api.waveSetFilter(0, 0x49, 1), 1},
        {"filter 0x49, channel 8", api.waveSetFilter(8, 0x49, 1), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
    EXPECT_TRUE(Card().Journal().empty());
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(Controls, FailedCommandRequestsShowTheWarningBox) {
    const BYTE data[] = {1};
    // The calls are wrapped in functions so that each one runs only after its failure has been set
    // up in the loop.
    struct Case { const char* name; uint32_t code; std::function<WORD()> call; };
    const Case cases[] = {
        {"mpuMessage", kRequestCommand, [&] { return api.mpuMessage(1, data, 1); }},
        {"mpuMessageAc", kRequestCommandAc, [&] { return api.mpuMessageAc(1, data, 1, 0); }},
        {"WideEffect", kRequestCommand, [&] { return api.WideEffect(1); }},
        {"waveSetMainVolume", kRequestMainVolume, [&] { return api.waveSetMainVolume(0, 1, 1); }},
        {"waveSetAuxVolume", kRequestAuxVolume, [&] { return api.waveSetAuxVolume(0, 1, 1); }},
        {"waveSetPitch", kRequestPitch, [&] { return api.waveSetPitch(0, 1); }},
        {"waveSetFilter", kRequestFilter, [&] { return api.waveSetFilter(0, 0x4B, 1); }},
    };
    for (const Case& c : cases) {
        boxes.texts.clear();
        Card().ClearJournal();
        // One failure is enough to detect a retry: a second attempt would succeed, and the journal
        // would hold two requests instead of one. ERROR_NOT_READY is 21, the number expected in
        // the box.
        Card().FailNext(c.code, 1, ERROR_NOT_READY);
        EXPECT_EQ(c.call(), 1) << c.name;
        ASSERT_EQ(boxes.texts.size(), 1u) << c.name;
        EXPECT_EQ(boxes.texts[0], "Ioctl failed with code 21\n") << c.name;
        EXPECT_EQ(RequestsOf(c.code).size(), 1u) << c.name << ": sent once, not retried";
    }
}
