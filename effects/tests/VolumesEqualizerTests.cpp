// The arithmetic of the volume sliders, the mixer levels and the equalizer handles.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/Equalizer.h"
#include "core/Volumes.h"

namespace {

using namespace ravelo;

TEST(Volumes, SlidersAndLevels) {
    EXPECT_EQ(VolumeFromSlider(0), 127);      // the top
    EXPECT_EQ(VolumeFromSlider(65535), 0);    // the bottom
    // 512 slider units make one volume step: the position is 32767, which lies 32768 above the
    // bottom, and 32768 / 512 = 64.
    EXPECT_EQ(VolumeFromSlider(65535 - 512 * 64), 64);
    // The way back uses a step of 516 (65535 / 127, rounded down): 65535 - 127 * 516 = 3. Position
    // 3 still reads as volume 127.
    EXPECT_EQ(SliderFromVolume(127), 3u);
    EXPECT_EQ(SliderFromVolume(0), 65535u);
    // 127 * 512 = 65024, so full volume stays a little below 65535.
    EXPECT_EQ(LevelFromVolume(127), 65024u);
    EXPECT_EQ(LevelFromVolume(300), 65024u);  // held to the range
    // Without the flag the result is the mean of both levels, (100 + 300) / 2 = 200. A mean above
    // 16 bits is held to 65535, as the last case shows.
    EXPECT_EQ(CombinedLevel(100, 300, false), 200u);
    EXPECT_EQ(CombinedLevel(100, 300, true), 100u);
    EXPECT_EQ(CombinedLevel(70000, 70000, false), 65535u);
}

TEST(Volumes, SourceLevelsFromVolumeAndPan) {
    struct Case {
        int volume, pan;
        uint32_t left, right;
    };
    // Pan 63 is the centre, with both sides at full level. Further right only the left side falls:
    // at pan 95 it keeps (127 - 95) / 63 of 65535, which is 33287 after rounding down. Volume 0 at
    // the centre gives 6 on each side, not 0.
    const Case cases[] = {{127, 127, 0, 65535}, {127, 63, 65535, 65535}, {0, 63, 6, 6},
                          {127, 0, 65535, 0},   {127, 95, 33287, 65535}};
    for (const Case& c : cases) {
        const StereoLevel level = LevelsFromVolumePan(c.volume, c.pan);
        EXPECT_EQ(level.left, c.left) << c.volume << "/" << c.pan;
        EXPECT_EQ(level.right, c.right) << c.volume << "/" << c.pan;
    }
}

TEST(Volumes, VolumeAndPanFromLevels) {
    struct Case {
        uint32_t left, right;
        int panBefore, volume, pan;
    };
    // The louder side sets the volume: 32768 * 127 / 65535 is 63.5, cut to 63. Silence on both
    // sides says nothing about the pan, so the earlier pan of 40 is kept.
    const Case cases[] = {{32768, 32768, 0, 63, 63}, {0, 0, 40, 0, 40}, {0, 65535, 0, 127, 127},
                          {65535, 0, 0, 127, 0}};
    for (const Case& c : cases) {
        const VolumePan vp = VolumePanFromLevels(c.left, c.right, c.panBefore);
        EXPECT_EQ(vp.volume, c.volume) << c.left << "/" << c.right;
        EXPECT_EQ(vp.pan, c.pan) << c.left << "/" << c.right;
    }
}

TEST(Equalizer, ValuesAtTheScalesCorners) {
    const int left = 100, top = 50;
    // The scale starts 7 pixels right of and 6 below the given corner, and spans 72 by 76 pixels.
    // Gain runs from 127 at the top to 0 at the bottom, while frequency bytes grow to the right
    // from a start that differs by band.
    const EqualizerValue topLeft = ValueAt(0, left + 7, top + 6, left, top);
    EXPECT_EQ(topLeft.gain, 127);
    EXPECT_EQ(topLeft.decibels, 12);
    EXPECT_EQ(topLeft.frequency, 0);
    const EqualizerValue bottom = ValueAt(1, left + 7, top + 6 + 76, left, top);
    EXPECT_EQ(bottom.gain, 0);
    EXPECT_EQ(bottom.decibels, -12);
    EXPECT_EQ(bottom.frequency, 17);
    const EqualizerValue bass = ValueAt(0, left + 7 + 72, top + 44, left, top);
    EXPECT_EQ(bass.frequency, 15);
    EXPECT_NEAR(bass.shown, 549.0, 0.01);
    const EqualizerValue treble = ValueAt(3, left + 7 + 72, top + 44, left, top);
    EXPECT_EQ(treble.frequency, 127);
    EXPECT_NEAR(treble.shown, 18.669, 0.001);  // shown as 18.7 kHz
    // The middle row gives 127 * 38 / 76 = 63.5, cut to 63.
    EXPECT_EQ(ValueAt(2, left + 7 + 36, top + 6 + 38, left, top).gain, 63);
}

// Whether some pixel of the scale stands for this gain byte.
bool GainHasAPixel(int gain) {
    // Both ends count, which makes one row more than the height.
    for (int y = 0; y <= kEqScaleHeight; ++y)
        if (ValueAt(0, kEqInnerLeft, kEqInnerTop + y, 0, 0).gain == gain)
            return true;
    return false;
}

bool FrequencyHasAPixel(int band, int frequency) {
    for (int x = 0; x <= kEqScaleWidth; ++x)
        if (ValueAt(band, kEqInnerLeft + x, kEqInnerTop, 0, 0).frequency == frequency)
            return true;
    return false;
}

TEST(Equalizer, HandlesFromStoredBytesReadBackTheBytes) {
    // These two checks prove that some bytes fall between pixels, so the looser comparisons below
    // are really reached. For gain, row 38 gives 63 and the row above it 127 * 39 / 76 = 65.2, so
    // 64 is skipped.
    EXPECT_FALSE(GainHasAPixel(64));          // 77 rows for 128 gains
    EXPECT_FALSE(FrequencyHasAPixel(3, 40));  // 73 columns for the treble's 92 bytes
    for (int band = 0; band < 4; ++band)
        for (int gain = 0; gain <= 127; ++gain)
            for (int step = 0; step <= Band(band).span; ++step) {
                const int frequency = Band(band).base + step;
                // The corner 20, 30 is not zero, so an offset applied in only one direction would
                // show up.
                const Point p = HandleFor(band, gain, frequency, 20, 30);
                const EqualizerValue v = ValueAt(band, p.x, p.y, 20, 30);
                if (GainHasAPixel(gain)) {
                    EXPECT_EQ(v.gain, gain) << band << " " << gain << " " << frequency;
                } else {
                    // A byte with no pixel of its own may read back as a neighbour, as gain 64 can
                    // only come back as 63 or 65.
                    EXPECT_LE(std::abs(v.gain - gain), 1) << band << " " << gain << " " << frequency;
                }
                if (FrequencyHasAPixel(band, frequency)) {
                    EXPECT_EQ(v.frequency, frequency) << band << " " << gain << " " << frequency;
                } else {
                    EXPECT_LE(std::abs(v.frequency - frequency), 1) << band << " " << gain << " " << frequency;
                }
            }
}

} // namespace
