/*
 * Cuts a list of regions down towards a limit in up to three passes. ReduceRegions copies the
 * chosen regions out of the instrument, then hands the list from pass to pass and checks its size
 * before each one, so a list that fits is left as it is. The passes return new lists and leave the
 * instrument unchanged; it is consulted only for articulation, when regions are compared or
 * centred.
 */
#include "dls/RegionReduction.h"

#include <algorithm>
#include <tuple>

#include "dls/Articulation.h"

using namespace common;

namespace toolkit::dls {

namespace {

// Lists of different length are unequal, as both ends are given. Order counts too: the same
// connections in another order are taken as different, and the regions then stay apart.
bool SameConnections(const std::vector<Connection>& a, const std::vector<Connection>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Connection& x, const Connection& y) {
        return x.source == y.source && x.control == y.control && x.destination == y.destination &&
               x.transform == y.transform && x.scale == y.scale;
    });
}

// Two regions without sample settings match; one with and one without do not, whatever the values
// are.
bool SameSample(const Region& a, const Region& b) {
    if (a.hasSampleInfo != b.hasSampleInfo)
        return false;
    if (!a.hasSampleInfo)
        return true;
    const SampleInfo& x = a.sampleInfo;
    const SampleInfo& y = b.sampleInfo;
    return x.unityNote == y.unityNote && x.fineTune == y.fineTune && x.gain == y.gain && x.options == y.options &&
           x.loopCount == y.loopCount && x.loopType == y.loopType && x.loopStart == y.loopStart &&
           x.loopLength == y.loopLength;
}

// Step 1: the layer that sounds at the top velocity of each key.
std::vector<Region> LoudestLayer(const std::vector<Region>& regions) {
    // Both start outside the velocities 0 to 127, so the first region on a key replaces them. The
    // tables are indexed by key, so keys must stay within 0 to 127.
    std::vector<int> top(128, -1), lowest(128, 128);
    for (const Region& r : regions)
        for (int k = r.keyLow; k <= r.keyHigh; ++k) {
            top[k] = std::max<int>(top[k], r.velocityHigh);
            lowest[k] = std::min<int>(lowest[k], r.velocityLow);
        }
    std::vector<Region> kept;
    for (const Region& r : regions) {
        bool loudest = false;
        // Example: on key 60, velocities 0-63 and 64-127 give top 127 and lowest 0. The first
        // region drops out, as 63 is not 127; the second stays and its low bound moves from 64 to
        // 0, so soft notes still sound.
        int low = r.velocityLow;
        for (int k = r.keyLow; k <= r.keyHigh; ++k) {
            loudest = loudest || r.velocityHigh == top[k];
            low = std::min(low, lowest[k]);
        }
        if (!loudest)
            continue;
        kept.push_back(r);
        kept.back().velocityLow = static_cast<std::uint16_t>(low);
    }
    return kept;
}

// Step 2: neighbours on the keyboard that play the same way. Sorted by wave, velocity
// range and key, such neighbours come one after the other; the survivors keep their order.
std::vector<Region> MergeNeighbours(const Instrument& instrument, const std::vector<Region>& regions) {
    if (regions.empty())
        return regions;
    std::vector<std::size_t> order(regions.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Region& x = regions[a];
        const Region& y = regions[b];
        return std::tie(x.cue, x.velocityLow, x.velocityHigh, x.keyLow) <
               std::tie(y.cue, y.velocityLow, y.velocityHigh, y.keyLow);
    });
    std::vector<Region> merged = regions;
    std::vector<bool> gone(regions.size(), false);
    // The region at left grows as its neighbours join it, so chains merge whole: with keys 0-10,
    // 11-20 and 21-30, keyHigh becomes 20 after the first merge and then meets 21. Reading
    // order[0] relies on the empty list having returned above.
    for (std::size_t i = 1, left = order[0]; i < order.size(); ++i) {
        Region& into = merged[left];
        const Region& next = regions[order[i]];
        if (into.keyHigh + 1 == next.keyLow && into.velocityLow == next.velocityLow &&
            into.velocityHigh == next.velocityHigh && into.cue == next.cue && into.keyGroup == next.keyGroup &&
            SameSample(into, next) &&
            SameConnections(RegionConnections(instrument, into), RegionConnections(instrument, next))) {
            into.keyHigh = next.keyHigh;
            gone[order[i]] = true;
        } else {
            left = order[i];
        }
    }
    std::vector<Region> kept;
    for (std::size_t i = 0; i < merged.size(); ++i)
        if (!gone[i])
            kept.push_back(merged[i]);
    return kept;
}

// Step 3: one centred voice where several share a key and velocity range.
std::vector<Region> FoldStereo(const Instrument& instrument, const std::vector<Region>& regions) {
    std::vector<Region> kept;
    std::vector<bool> folded;
    for (const Region& r : regions) {
        const auto same = std::find_if(kept.begin(), kept.end(), [&](const Region& k) {
            return k.keyLow == r.keyLow && k.keyHigh == r.keyHigh && k.velocityLow == r.velocityLow &&
                   k.velocityHigh == r.velocityHigh;
        });
        if (same == kept.end()) {
            kept.push_back(r);
            folded.push_back(false);
            continue;
        }
        const std::size_t at = static_cast<std::size_t>(same - kept.begin());
        // Centred when the first twin turns up and not again for later ones; a region without a
        // twin keeps its own pan.
        if (!folded[at]) {
            CentreRegionPan(instrument, kept[at]);
            folded[at] = true;
        }
    }
    return kept;
}

} // namespace

RegionReduction ReduceRegions(const Instrument& instrument, const std::vector<std::size_t>& indexes,
                              std::size_t limit) {
    RegionReduction result;
    // Indexes past the instrument's regions are skipped and not counted in before.
    for (std::size_t i : indexes)
        if (i < instrument.regions.size())
            result.regions.push_back(instrument.regions[i]);
    result.before = result.regions.size();
    if (result.regions.size() > limit) {
        result.reduced = true;
        result.regions = LoudestLayer(result.regions);
        result.steps = "the loudest velocity layer of each key kept";
    }
    if (result.regions.size() > limit) {
        result.regions = MergeNeighbours(instrument, result.regions);
        // Can start with a comma because this pass runs only after the first one has set the text.
        result.steps += ", neighbours on one wave merged";
    }
    if (result.regions.size() > limit) {
        result.regions = FoldStereo(instrument, result.regions);
        result.steps += ", stereo pairs folded";
    }
    result.fits = result.regions.size() <= limit;
    return result;
}

} // namespace toolkit::dls
