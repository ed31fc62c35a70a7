// The card's mixer: its controls, one or two channels set, the change counts, its
// requests through the card.
#include <gtest/gtest.h>

#include "CardMixer.h"
#include "CardOutputRequests.h"
#include "card/VirtualCard.h"
#include "cardmodel/CardFrame.h"

using namespace card;

namespace {

TEST(CardMixer, ControlsSetByOneOrTwoChannels) {
    CardMixer mixer;
    const auto start = mixer.Controls();
    ASSERT_EQ(start.size(), 3u);
    EXPECT_EQ(start[0].id, kMixerMasterVolume);
    EXPECT_EQ(start[1].name, "Line In Volume");
    EXPECT_EQ(start[2].left, kMixerDefaultLevel);
    // The want fields are the Line In levels after the call. The rows share one mixer and build on
    // each other, so a refused row repeats the levels of the row before it and the order matters.
    struct Case {
        uint32_t id, channels, left, right;
        uint32_t status;
        uint32_t wantLeft, wantRight;
    };
    const Case cases[] = {
        {kMixerLineVolume, 2, 100, 200, 0, 100, 200},
        {kMixerLineVolume, 1, 300, 9, 0, 300, 300},  // one channel: uniform
        {kMixerLineVolume, 2, 65536, 0, cardmodel::kErrorInvalidParameter, 300, 300},
        {kMixerLineVolume, 3, 1, 1, cardmodel::kErrorInvalidParameter, 300, 300},
        {9, 2, 1, 1, cardmodel::kErrorInvalidParameter, 300, 300},
    };
    uint32_t changes = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(mixer.Set(c.id, c.channels, c.left, c.right), c.status) << c.left;
        // Reads Line In for each row, also the one that names id 9, to show that a refused set
        // leaves it alone. Level 65536 is one past the 16-bit range and is refused although the
        // other channel's 0 is valid.
        const MixerControl line = mixer.Controls()[1];
        EXPECT_EQ(line.left, c.wantLeft);
        EXPECT_EQ(line.right, c.wantRight);
        // Only accepted sets count, so the expected values run 1, 2, 2, 2, 2.
        changes += c.status == 0;
        EXPECT_EQ(line.changes, changes);
    }
    // Names are short keys and not the display names above; 0 is the answer for a name that is no
    // control.
    EXPECT_EQ(MixerControlByName("midi"), kMixerMidiVolume);
    EXPECT_EQ(MixerControlByName("wave"), 0u);
}

TEST(CardMixer, RequestsThroughTheCard) {
    VirtualCard card(1);
    // Frames the body, serves it as connection 7 and returns the status. The controls are decoded
    // only on success. Connection 7 never opens the mixer, so setting it needs no holder.
    const auto call = [&](uint32_t code, std::vector<uint8_t> body, std::vector<MixerControl>* controls) {
        const cardmodel::Frame frame = cardmodel::MakeFrame(code, body);
        const cardmodel::Frame reply = card.Serve(frame.data(), frame.size(), 7);
        uint32_t status = 0;
        common::ByteReader rest(nullptr, 0);
        EXPECT_TRUE(cardmodel::SplitFrame(reply.data(), reply.size(), status, rest));
        if (controls && status == 0) {
            EXPECT_TRUE(DecodeMixerState(rest, *controls));
        }
        return status;
    };
    EXPECT_EQ(call(kMixerSet, common::U32Fields({kMixerMasterVolume, 2, 40000, 41000}), nullptr), 0u);
    std::vector<MixerControl> controls;
    EXPECT_EQ(call(kMixerState, {}, &controls), 0u);
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(controls[0].left, 40000u);
    EXPECT_EQ(controls[0].right, 41000u);
    EXPECT_EQ(controls[0].changes, 1u);
    // Two fields where a set takes four: refused without a change, yet journaled.
    EXPECT_EQ(call(kMixerSet, common::U32Fields({kMixerMasterVolume, 2}), nullptr), cardmodel::kErrorInvalidParameter);
    const auto journal = card.Journal();
    // The state request between the two sets leaves no entry.
    ASSERT_EQ(journal.size(), 2u);  // the sets, refused or not
    EXPECT_EQ(journal[0].code, kMixerSet);
    // A card reset puts the levels back to their default, here from 40000.
    card.Reset();
    EXPECT_EQ(card.Mixer().Controls()[0].left, kMixerDefaultLevel);
}

} // namespace
