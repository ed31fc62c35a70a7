// The fit's parts: the decimating filter and the order in which waves are changed.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "dls/BankFit.h"
#include "dls/Decimator.h"

namespace toolkit::dls {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<std::int16_t> Tone(double cyclesPerSample, std::size_t count, double amplitude) {
    std::vector<std::int16_t> x(count);
    for (std::size_t i = 0; i < count; ++i)
        x[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2.0 * kPi * cyclesPerSample * i)));
    return x;
}

double Rms(const std::vector<float>& y, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(y[i]) * y[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(Decimator, PassesWhatLiesBelowTheNewNyquistFrequencyAndStopsWhatLiesAbove) {
    struct Case {
        double hz;        // at 44,100 Hz, halved to 22,050 Hz
        double gainDb;    // expected
        double toleranceDb;
    };
    const Case cases[] = {{100, 0, 0.05}, {1000, 0, 0.05}, {5000, 0, 0.05}, {8800, 0, 0.1},
                          {11600, -70, 10}, {15000, -70, 10}, {20000, -70, 10}};
    const double amplitude = 20000;
    for (const Case& c : cases) {
        const Decimated out = Decimate(Tone(c.hz / 44100.0, 20000, amplitude), 0.5, LoopSpan());
        ASSERT_EQ(out.samples.size(), 10000u);
        // Away from the ends, where the filter sees silence.
        const double gain = 20.0 * std::log10(Rms(out.samples, 200, 9800) / (amplitude / std::sqrt(2.0)) + 1e-12);
        if (c.gainDb == 0)
            EXPECT_NEAR(gain, 0.0, c.toleranceDb) << c.hz;
        else
            EXPECT_LT(gain, -60.0) << c.hz;
        EXPECT_NEAR(out.removedShare, c.gainDb == 0 ? 0.0 : 1.0, 0.02) << c.hz;
    }
}

TEST(Decimator, RatioLoopAndLengthOfAHalvedWave) {
    struct Case {
        LoopSpan loop;
        double ratio;
        LoopSpan scaled;
        std::uint32_t count, length;
    };
    const Case cases[] = {
        {{false, 0, 0}, 0.5, {false, 0, 0}, 1001, 501},
        {{true, 100, 400}, 0.5, {true, 50, 200}, 1000, 500},
        // An odd loop: the ratio keeps it whole; the start is rounded up.
        {{true, 101, 401}, 201.0 / 401.0, {true, 51, 201}, 1000, 501},
        // A loop to the very end: the halved wave holds it whole.
        {{true, 599, 401}, 201.0 / 401.0, {true, 301, 201}, 1000, 502},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(HalvingRatio(c.loop), c.ratio);
        const LoopSpan scaled = ScaleLoop(c.loop, c.ratio);
        if (c.loop.looped) {
            EXPECT_EQ(scaled.start, c.scaled.start);
            EXPECT_EQ(scaled.length, c.scaled.length);
        }
        EXPECT_EQ(ResampledLength(c.count, c.ratio, c.loop), c.length);
    }
}

TEST(Decimator, ALoopJoinsAsItDidBeforeTheHalving) {
    // 147 samples a period, a loop of 21 periods (odd) from sample 3000, and noise after
    // the loop end that a player never reaches.
    const LoopSpan loop{true, 3000, 3087};
    std::vector<std::int16_t> x = Tone(1.0 / 147.0, 7087, 20000);
    for (std::size_t i = 6087; i < x.size(); ++i)
        x[i] = static_cast<std::int16_t>((i * 7919) % 20000 - 10000);
    const double ratio = HalvingRatio(loop);
    const LoopSpan scaled = ScaleLoop(loop, ratio);
    const Decimated out = Decimate(x, ratio, loop);
    // Around the new loop's end the samples go on as from its start.
    for (std::uint32_t k = 0; k < 20; ++k) {
        const std::uint32_t end = scaled.start + scaled.length;
        EXPECT_NEAR(out.samples[end - 20 + k], out.samples[scaled.start - 20 + k], 20.0) << k;
    }
}

// Sizes and shares by pool index; the probe counts what it was asked.
class FakeProbe : public WaveProbe {
public:
    std::map<std::uint64_t, double> shares;  // by data offset
    int peak = 8000;
    int asked = 0;
    double RemovedShare(const WaveRecord& original, const LoopSpan&, double) override {
        ++asked;
        return shares.count(original.dataOffset) != 0 ? shares[original.dataOffset] : 0.0;
    }
    int Peak(const WaveRecord&) override { return peak; }
};

FitWave Wave(std::size_t index, std::uint32_t count, std::uint32_t rate = 44100) {
    FitWave wave;
    wave.index = index;
    wave.record.sampleCount = count;
    wave.record.sampleRate = rate;
    wave.record.bitsPerSample = 16;
    wave.record.dataOffset = index;
    return wave;
}

TEST(BankFitPlan, HalvesTheLongestDullWavesFirstThenStoresInEightBits) {
    // Four waves in one page; wave 3 (16 kHz) may not be halved, wave 1 is bright.
    std::vector<FitWave> waves = {Wave(0, 6000), Wave(1, 10000), Wave(2, 4000), Wave(3, 8000, 16000)};
    FakeProbe probe;
    probe.shares[1] = 0.2;
    const std::uint64_t all = SampleImageBytes(waves);
    EXPECT_EQ(all, 2u * (16 + 6008 + 10008 + 4008 + 8008));
    struct Case {
        std::uint64_t budget;
        std::map<std::size_t, std::pair<bool, bool>> changes;  // index: halved, 8 bits
    };
    const Case cases[] = {
        {all, {}},
        // Halving wave 0 saves 3,000 words.
        {all - 2 * 2000, {{0, {true, false}}}},
        // Both dull waves halved save 5,000 words; two 8-bit waves share their words.
        {all - 2 * 7000, {{0, {true, false}}, {2, {true, false}}, {1, {false, true}}, {3, {false, true}}}},
    };
    for (const Case& c : cases) {
        std::vector<FitWave> planned = waves;
        const FitPlan plan = PlanFit(planned, c.budget, probe);
        EXPECT_TRUE(plan.fits) << c.budget;
        EXPECT_LE(plan.sampleBytes, c.budget);
        EXPECT_EQ(plan.sampleBytes, SampleImageBytes(planned));
        ASSERT_EQ(plan.changes.size(), c.changes.size()) << c.budget;
        for (const auto& [index, expected] : c.changes) {
            ASSERT_EQ(plan.changes.count(index), 1u) << index;
            EXPECT_EQ(plan.changes.at(index).halved, expected.first) << c.budget << " " << index;
            EXPECT_EQ(plan.changes.at(index).eightBit, expected.second) << c.budget << " " << index;
            EXPECT_EQ(plan.changes.at(index).original.sampleCount, waves[index].record.sampleCount);
        }
    }
    // With everything changed that may be, the bright wave halved last, it still does not fit.
    std::vector<FitWave> planned = waves;
    const FitPlan none = PlanFit(planned, 1000, probe);
    EXPECT_FALSE(none.fits);
    for (std::size_t i : {0u, 1u, 2u})
        EXPECT_TRUE(none.changes.at(i).halved && none.changes.at(i).eightBit) << i;
    EXPECT_FALSE(none.changes.at(3).halved);
    EXPECT_TRUE(none.changes.at(3).eightBit);
    EXPECT_EQ(planned[0].record.sampleRate, 22050u);
    EXPECT_EQ(planned[0].record.sampleCount, 3000u);
    EXPECT_EQ(planned[0].record.bitsPerSample, 8);
}

TEST(BankFitPlan, EightBitsRaiseAsFarAsPeakAndRegionLevelsAllow) {
    struct Case {
        int peak, quietestLevel, shift;
    };
    const Case cases[] = {{32767, 0, 0}, {8000, 0, 2}, {1000, 0, 5}, {1000, 30, 3}, {1, 0, 8}, {1000, 49, 0}};
    for (const Case& c : cases) {
        std::vector<FitWave> waves = {Wave(0, 100000, 11025)};
        waves[0].quietestLevel = c.quietestLevel;
        FakeProbe probe;
        probe.peak = c.peak;
        const FitPlan plan = PlanFit(waves, SampleImageBytes(waves) - 1, probe);
        ASSERT_TRUE(plan.changes.at(0).eightBit);
        EXPECT_EQ(plan.changes.at(0).gainShift, c.shift) << c.peak << " " << c.quietestLevel;
    }
}

TEST(BankFitPlan, WavesTooLongForAnEightBitLaneAreHalvedFirst) {
    // 262,122 samples fill a 16-bit page but no 8-bit lane.
    std::vector<FitWave> waves = {Wave(0, 262115)};
    FakeProbe probe;
    probe.shares[0] = 0.5;
    const FitPlan plan = PlanFit(waves, SampleImageBytes(waves) - 1, probe);
    ASSERT_TRUE(plan.fits);
    EXPECT_TRUE(plan.changes.at(0).halved);
    EXPECT_FALSE(plan.changes.at(0).eightBit);
}

TEST(BankFitPlan, ShortLoopsAndLowRatesAreNotHalved) {
    std::vector<FitWave> waves = {Wave(0, 50000, 22049), Wave(1, 50000)};
    waves[1].loop = {true, 100, 62};  // 31 samples once halved
    FakeProbe probe;
    const FitPlan plan = PlanFit(waves, SampleImageBytes(waves) - 1, probe);
    ASSERT_TRUE(plan.fits);
    EXPECT_EQ(probe.asked, 0);
    for (const auto& [index, change] : plan.changes)
        EXPECT_FALSE(change.halved) << index;
}

TEST(BankFitPlan, ParameterBoundHoldsEveryUnitWhole) {
    EXPECT_EQ(ParameterBound({}), 0u);
    EXPECT_EQ(ParameterBound({1000}), 0x20000u);
    // Eleven units of 12,000 words: five to a page.
    EXPECT_EQ(ParameterBound(std::vector<std::uint64_t>(11, 24000)), 3u * 0x20000);
}

} // namespace
} // namespace toolkit::dls
