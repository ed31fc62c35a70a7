// Instruments with more regions than a bank instrument holds: the reduction steps on
// layered instruments built here, each shown by the shape it is meant for.
#include <gtest/gtest.h>

#include <numeric>

#include "dls/Articulation.h"
#include "dls/RegionReduction.h"

using namespace common;

namespace toolkit::dls {
namespace {

constexpr std::uint16_t kPan = 0x0004;

Region MakeRegion(int keyLow, int keyHigh, int velocityLow, int velocityHigh, std::uint32_t cue) {
    Region r;
    r.keyLow = static_cast<std::uint16_t>(keyLow);
    r.keyHigh = static_cast<std::uint16_t>(keyHigh);
    r.velocityLow = static_cast<std::uint16_t>(velocityLow);
    r.velocityHigh = static_cast<std::uint16_t>(velocityHigh);
    r.cue = cue;
    return r;
}

void Pan(Region& r, std::int32_t tenthsOfAPercent) {
    r.hasArticulation = true;
    r.connections.push_back({0, 0, kPan, 0, tenthsOfAPercent * 65536});
}

std::vector<std::size_t> All(const Instrument& instrument) {
    std::vector<std::size_t> all(instrument.regions.size());
    std::iota(all.begin(), all.end(), 0);
    return all;
}

TEST(RegionReduction, VelocityLayersKeepTheLoudestForEveryVelocity) {
    // 5 key ranges of 25 keys, 21 velocity layers of 6: 105 regions.
    Instrument piano;
    for (int layer = 0; layer < 21; ++layer)
        for (int range = 0; range < 5; ++range)
            piano.regions.push_back(MakeRegion(range * 25, range == 4 ? 127 : range * 25 + 24, layer * 6,
                                               layer == 20 ? 127 : layer * 6 + 5, static_cast<std::uint32_t>(range)));
    const RegionReduction r = ReduceRegions(piano, All(piano), 100);
    EXPECT_TRUE(r.reduced);
    EXPECT_TRUE(r.fits);
    EXPECT_EQ(r.before, 105u);
    EXPECT_EQ(r.steps, "the loudest velocity layer of each key kept");
    ASSERT_EQ(r.regions.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(r.regions[i].keyLow, 25 * i);
        EXPECT_EQ(r.regions[i].velocityLow, 0);
        EXPECT_EQ(r.regions[i].velocityHigh, 127);
    }
}

TEST(RegionReduction, StereoPairsFoldIntoOneCentredVoice) {
    // 60 key ranges of two keys, each a left and a right wave of its own: 120 regions.
    Instrument strings;
    for (int range = 0; range < 60; ++range)
        for (int side = 0; side < 2; ++side) {
            strings.regions.push_back(MakeRegion(2 * range, 2 * range + 1, 0, 127,
                                                 static_cast<std::uint32_t>(2 * range + side)));
            Pan(strings.regions.back(), side == 0 ? -500 : 500);
        }
    const RegionReduction r = ReduceRegions(strings, All(strings), 100);
    EXPECT_TRUE(r.fits);
    EXPECT_EQ(r.steps,
              "the loudest velocity layer of each key kept, neighbours on one wave merged, stereo pairs folded");
    ASSERT_EQ(r.regions.size(), 60u);
    for (std::size_t i = 0; i < r.regions.size(); ++i) {
        EXPECT_EQ(r.regions[i].cue, 2 * i) << i;  // the first of the pair
        EXPECT_FALSE(RegionArticulation(strings, r.regions[i]).hasPan) << i;
    }
}

TEST(RegionReduction, NeighboursPlayingTheSameWaveMerge) {
    // 120 one-key regions over 10 waves; the keys of one wave differ only by a pan.
    Instrument organ;
    organ.connections.push_back({0, 0, kPan, 0, 100 * 65536});
    for (int key = 0; key < 120; ++key)
        organ.regions.push_back(MakeRegion(key, key, 0, 127, static_cast<std::uint32_t>(key / 12)));
    Region different = organ.regions[30];
    Pan(different, -200);  // key 30 sounds apart from its neighbours
    organ.regions[30] = different;
    const RegionReduction r = ReduceRegions(organ, All(organ), 100);
    EXPECT_TRUE(r.fits);
    ASSERT_EQ(r.regions.size(), 12u);
    EXPECT_EQ(r.regions[2].keyLow, 24);
    EXPECT_EQ(r.regions[2].keyHigh, 29);
    EXPECT_EQ(r.regions[3].keyLow, 30);
    EXPECT_EQ(r.regions[3].keyHigh, 30);
    EXPECT_EQ(r.regions[4].keyLow, 31);
    EXPECT_EQ(r.regions[4].keyHigh, 35);
    EXPECT_EQ(r.regions.back().keyHigh, 119);
    // The merged regions keep the instrument's pan.
    EXPECT_TRUE(RegionArticulation(organ, r.regions[0]).hasPan);
}

TEST(RegionReduction, WhatFitsOrCannotBeReducedIsLeftAlone) {
    Instrument small;
    for (int key = 0; key < 100; ++key)
        small.regions.push_back(MakeRegion(key, key, key % 2 == 0 ? 0 : 64, key % 2 == 0 ? 63 : 127,
                                           static_cast<std::uint32_t>(key)));
    RegionReduction r = ReduceRegions(small, All(small), 100);
    EXPECT_FALSE(r.reduced);
    EXPECT_TRUE(r.fits);
    EXPECT_EQ(r.regions.size(), 100u);
    EXPECT_EQ(r.regions[0].velocityHigh, 63);

    // 128 keys, each its own wave at full velocity: nothing to take away.
    Instrument distinct;
    for (int key = 0; key < 128; ++key)
        distinct.regions.push_back(MakeRegion(key, key, 0, 127, static_cast<std::uint32_t>(key)));
    r = ReduceRegions(distinct, All(distinct), 100);
    EXPECT_TRUE(r.reduced);
    EXPECT_FALSE(r.fits);
    EXPECT_EQ(r.before, 128u);
    EXPECT_EQ(r.regions.size(), 128u);
}

} // namespace
} // namespace toolkit::dls
