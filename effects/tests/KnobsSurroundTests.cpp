// The knobs' positions and values, and the Surround page's marker, regions, 3D gains and
// joystick mapping.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Knobs.h"
#include "core/Surround.h"

namespace {

using namespace ravelo;

// Positions are 9 degrees apart and run clockwise on the screen from the right, since y grows
// downwards. Values rise from 0 at 14, over the top, to 127 at 6. That is 32 steps, so the top, 16
// steps on, is 16 * 127 / 32 = 63.5, cut to 63.
TEST(Knobs, FortyPositionsOnASevenPixelRing) {
    const auto& p = KnobPositions(EKnob::Forty);
    ASSERT_EQ(p.size(), 40u);
    const struct {
        int index, dx, dy;
    } axes[] = {{0, 7, 0}, {10, 0, 7}, {20, -7, 0}, {30, 0, -7}};
    for (const auto& a : axes) {
        EXPECT_EQ(p[a.index].dx, a.dx) << a.index;
        EXPECT_EQ(p[a.index].dy, a.dy) << a.index;
    }
    EXPECT_EQ(p[14].value, 0);
    EXPECT_EQ(p[6].value, 127);
    EXPECT_EQ(p[30].value, 63);  // the top, half way
    int usable = 0;
    for (const KnobPosition& k : p)
        usable += k.usable;
    // Positions 7 to 13, around the bottom, are the gap between the two ends of the scale: 40 - 7
    // = 33.
    EXPECT_EQ(usable, 33);
    for (int i = 7; i <= 13; ++i)
        EXPECT_FALSE(p[i].usable) << i;
}

// The small knob's indexes run the other way round: left, bottom, right, top. Its 23 usable
// positions go from 15 up to 27 and on from 0 to 9, with the value falling from 127 to 0.
TEST(Knobs, TwentyEightPositionsOnAFivePixelRing) {
    const auto& p = KnobPositions(EKnob::TwentyEight);
    ASSERT_EQ(p.size(), 28u);
    const struct {
        int index, dx, dy;
    } axes[] = {{5, -5, 0}, {12, 0, 5}, {19, 5, 0}, {26, 0, -5}};
    for (const auto& a : axes) {
        EXPECT_EQ(p[a.index].dx, a.dx) << a.index;
        EXPECT_EQ(p[a.index].dy, a.dy) << a.index;
    }
    EXPECT_EQ(p[9].value, 0);
    EXPECT_EQ(p[15].value, 127);
    for (int i = 10; i <= 14; ++i)
        EXPECT_FALSE(p[i].usable) << i;
}

// Ties go to the lower index, and the two knobs number in opposite directions. A press straight
// below therefore gives the large knob position 6, its maximum, and the small one position 9, its
// minimum.
TEST(Knobs, TheNearestUsablePositionToAMouseOffset) {
    struct Case {
        EKnob kind;
        int dx, dy, index;
    };
    const Case cases[] = {
        {EKnob::Forty, 7, 0, 0},
        {EKnob::Forty, 6, 1, 1},
        {EKnob::Forty, -3, -9, 28},  // beyond the ring: position 28 at (-2, -7)
        {EKnob::Forty, 0, 7, 6},     // the unused bottom: a tie between 6 and 14, the first wins
        {EKnob::TwentyEight, 0, 5, 9},  // the unused bottom: 9 and 15 tie, the first wins
        {EKnob::TwentyEight, 5, 1, 18},
        {EKnob::TwentyEight, -1, -6, 27},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestToOffset(c.kind, c.dx, c.dy).index, c.index) << c.dx << "," << c.dy;
}

TEST(Knobs, StoredValuesSnapToTheKnobsSteps) {
    // The neighbouring steps are 12 * 127 / 32, cut to 47, and 13 * 127 / 32, cut to 51; 50 is
    // nearer to 51.
    EXPECT_EQ(NearestToValue(EKnob::Forty, 50).value, 51);
    EXPECT_EQ(NearestToValue(EKnob::Forty, 0).index, 14);
    EXPECT_EQ(NearestToValue(EKnob::Forty, 127).index, 6);
    EXPECT_EQ(NearestToValue(EKnob::TwentyEight, 63).value, 63);
    EXPECT_EQ(NearestToValue(EKnob::TwentyEight, 127).index, 15);
}

// Distance from the region's corner lowers both values: volume falls from 255 to 0 as x goes from
// 6 to 95, and delay from 127 to 0 as y goes from 5 to 56. MarkerFor is checked as the way back at
// the loud end.
TEST(Surround, MarkerOffsetsAndTheirValues) {
    EXPECT_EQ(SurroundVolume(6), 255);
    EXPECT_EQ(SurroundDelay(5), 127);
    EXPECT_EQ(SurroundVolume(95), 0);
    EXPECT_EQ(SurroundDelay(56), 0);
    EXPECT_EQ(MarkerFor(255, 127).x, 6);
    EXPECT_EQ(MarkerFor(255, 127).y, 5);
    struct Case {
        int x, y;
        bool four, inside;
        int mx, my, region;
    };
    const int w = 270, h = 156;
    // Regions count 0 top left, 1 top right, 2 bottom left and 3 bottom right, and the marker is
    // given as if in the top left one. From the right x becomes 271 - x, so 264 gives 7; from the
    // bottom y becomes 156 - y, so 140 gives 16.
    const Case cases[] = {
        {6, 5, false, true, 6, 5, 0},
        {264, 5, false, true, 7, 5, 1},     // the top right mirrors across
        {20, 140, false, false, 0, 0, 0},   // a bottom region with two outputs
        {20, 140, true, true, 20, 16, 2},
        {250, 150, true, true, 21, 6, 3},
        {135, 80, true, false, 0, 0, 0},    // between the regions
    };
    for (const Case& c : cases) {
        int mx = 0, my = 0, region = 0;
        EXPECT_EQ(MarkerAt(c.x, c.y, w, h, c.four, mx, my, region), c.inside) << c.x << "," << c.y;
        // Outside the regions only the return value is checked, so callers should not count on the
        // three outputs there.
        if (c.inside) {
            EXPECT_EQ(mx, c.mx) << c.x << "," << c.y;
            EXPECT_EQ(my, c.my) << c.x << "," << c.y;
            EXPECT_EQ(region, c.region) << c.x << "," << c.y;
        }
    }
    EXPECT_TRUE(SpeakerBox(2, w, h).Contains(10, 150));
    EXPECT_TRUE(SpeakerBox(1, w, h).Contains(260, 10));
}

TEST(Surround, ThreeDGainsFollowTheFormula) {
    // The listener's point is (135, 110), below the middle of the 156-high area. At distance 0
    // both exponentials are 1, so the speakers get the full 65535.
    const SpeakerLevels centre = ThreeDGainsAt(135, 110, 270, 156);
    EXPECT_EQ(centre.frontLeft, 65535u);
    EXPECT_EQ(centre.rearRight, 65535u);
    // Straight ahead: front left and right alike, about 0.707 G each; the rear only the
    // omnidirectional part.
    const double dy = 90.0 / 156, d2 = dy * dy;
    // Here d2 is about 0.333, so g is about 60303 and omni is cut to 15. The front speakers then
    // get about 42655; the tolerance of 3 covers the rounded 0.7071 and the cutting to whole
    // numbers.
    const double g = 65535 * std::exp(-d2 / 4), omni = std::trunc(65535 * std::exp(-d2 / 0.04));
    const SpeakerLevels ahead = ThreeDGainsAt(135, 20, 270, 156);
    EXPECT_EQ(ahead.frontLeft, ahead.frontRight);
    EXPECT_NEAR(ahead.frontLeft, 0.7071 * g + omni, 3);
    EXPECT_EQ(ahead.rearLeft, static_cast<uint32_t>(omni));
    EXPECT_EQ(ahead.rearRight, static_cast<uint32_t>(omni));
    // Each quarter gives its own pair of speakers.
    const SpeakerLevels rightBehind = ThreeDGains(0.3, -0.2);
    EXPECT_GT(rightBehind.rearRight, rightBehind.frontLeft);
    EXPECT_GT(rightBehind.frontRight, rightBehind.rearLeft);
    const SpeakerLevels leftAhead = ThreeDGains(-0.3, 0.2);
    EXPECT_GT(leftAhead.frontLeft, leftAhead.rearRight);
}

TEST(Surround, JoystickMappingAndDeviceIndexes) {
    // Each axis is scaled from its own range to the area: 32768 / 65535 * 270 is 135 and the same
    // share of 156 is 78.
    const Spot middle = JoystickPoint(32768, 32768, 0, 65535, 0, 65535, 270, 156);
    EXPECT_EQ(middle.x, 135);
    EXPECT_EQ(middle.y, 78);
    const Spot corner = JoystickPoint(0, 65535, 0, 65535, 0, 65535, 270, 156);
    EXPECT_EQ(corner.x, 6);    // held inside the 3D area
    EXPECT_EQ(corner.y, 148);
    // With 0xFFFF the index comes from the name: the "Wave nb" number less one, or another name's
    // closing number as it stands. A real index such as 3 wins over the name, and a name without a
    // number gives -1.
    EXPECT_EQ(WaveDeviceIndex(0xFFFF, "Ardel 9407, Wave nb 1"), 0);
    EXPECT_EQ(WaveDeviceIndex(0xFFFF, "Ardel 9407, Wave nb 8"), 7);
    EXPECT_EQ(WaveDeviceIndex(0xFFFF, "Codec 2"), 2);
    EXPECT_EQ(WaveDeviceIndex(3, "Ardel 9407, Wave nb 1"), 3);
    EXPECT_EQ(WaveDeviceIndex(0xFFFF, "Speakers"), -1);
}

} // namespace
