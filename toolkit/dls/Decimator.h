// Lowering a wave's sample rate to about half: a low-pass filter (a Kaiser-windowed sinc,
// flat to 0.40 of the new rate, 70 dB down from 0.50 of it, the new Nyquist frequency)
// evaluated at the new sample positions. The ratio may be a little above 1/2, so that a
// loop of an odd length becomes a whole number of samples; a looped wave is filtered as
// it plays, its loop running on past the loop end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace toolkit::dls {

// Where a wave loops, in samples.
struct LoopSpan {
    bool looped = false;
    std::uint32_t start = 0;
    std::uint32_t length = 0;
};

// New samples per old sample for halving a wave with `loop`: 1/2, or (length + 1) / 2 /
// length for a loop of an odd length, so that the loop keeps a whole number of samples.
double HalvingRatio(const LoopSpan& loop);

// A loop moved to the samples of a wave resampled by `ratio`: its start rounded up (the
// new loop starts where the old one already plays), its length rounded to the nearest
// sample, at least 1.
LoopSpan ScaleLoop(const LoopSpan& loop, double ratio);

// The length of `count` samples resampled by `ratio`, long enough to hold `loop` scaled.
std::uint32_t ResampledLength(std::uint32_t count, double ratio, const LoopSpan& loop);

struct Decimated {
    std::vector<float> samples;  // in the input's scale
    // The share of the input's energy the filter took away (what lay above the new
    // Nyquist frequency), 0 to 1.
    double removedShare = 0;
};

// Resamples `input` by `ratio` (at most 1/2 + 1/2 / 3) into ResampledLength samples. New
// sample k lies at input position k / ratio; samples before 0 and after the end are
// silence. With `loop.looped`, new samples up to the loop end see the loop played again
// after its end, so that the new loop joins as the old one did; the samples after the
// loop end keep what the wave holds there.
Decimated Decimate(const std::vector<std::int16_t>& input, double ratio, const LoopSpan& loop);

} // namespace toolkit::dls
