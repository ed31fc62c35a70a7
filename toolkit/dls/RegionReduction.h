// Fitting an instrument with more regions than a bank instrument holds (100) into the
// bank instead of dropping it. Real General MIDI sets layer their pianos and strings in
// velocity and in stereo (the usual grand piano: 20 key ranges × 9 velocity layers × 2
// channels = 360 regions). The steps, each taken only while the regions do not fit:
//   1. loudest layer: a region stays when, on some key it covers, no other region reaches
//      a higher velocity; it then plays every velocity of that key range (its velocity
//      range reaches down to the lowest velocity any region of its keys had);
//   2. neighbours merged: regions side by side on the keyboard (one ends a key below the
//      other's start) with the same velocity range, wave, tuning, loop, exclusive group and
//      articulation become one region;
//   3. stereo folded: of regions with the same key and velocity ranges only the first
//      stays, centred.
// When the regions still do not fit, the instrument cannot be reduced.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dls/DlsCollection.h"

namespace toolkit::dls {

struct RegionReduction {
    std::vector<Region> regions;  // what the instrument keeps
    std::size_t before = 0;       // regions given
    bool reduced = false;         // a step was taken
    std::string steps;            // the steps taken, for the warning
    bool fits = true;             // regions.size() is within the limit
};

// Reduces `regions` of `instrument` (indexes into its regions) to at most `limit`.
RegionReduction ReduceRegions(const Instrument& instrument, const std::vector<std::size_t>& regions,
                              std::size_t limit);

} // namespace toolkit::dls
