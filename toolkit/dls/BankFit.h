// Making a converted collection fit a card's memory. The bank's size is worked out as
// the compiler will place it: the sample image by the compiler's own wave mapping, the
// parameter pages by an upper bound from the instruments' sizes. When it is too big,
// waves are changed one at a time, in this order, until it fits:
//   1. the longest waves whose sound lies below the new Nyquist frequency (at most 1 %
//      of their energy above it) are stored at half their sample rate, through a proper
//      low-pass decimating filter (Decimator.h); a wave is halved only from 22,050 Hz up
//      and when its loop keeps at least 32 samples;
//   2. the longest 16-bit waves are stored in 8 bits, first raised by whole 6 dB steps as
//      far as their peak allows (the regions that play them are made as much quieter),
//      then rounded to the nearest 8-bit value;
//   3. the longest of the remaining waves that may be halved are halved.
// The pitch stays: the new rate goes into the tuning the way every rate does, and the
// loops move with the samples.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dls/Decimator.h"
#include "dls/DlsCollection.h"
#include "format/ByteStream.h"

namespace toolkit::dls {

// Card memory the bank may not count on: the card's own tables and the rounding of free
// memory to the 512 KB windows that sample pages need.
constexpr std::uint64_t kCardReserve = 0x80000;
constexpr std::uint32_t kLowestHalvedRate = 22050;
constexpr std::uint32_t kShortestHalvedLoop = 32;
constexpr double kDullShare = 0.01;
constexpr double kDecibelsPerShift = 6.0206;  // a factor of 2
constexpr int kQuietestLevel = 49;            // the attenuation table's last entry, dB

// What the fit did to one wave.
struct WaveChange {
    bool halved = false;
    double ratio = 1.0;        // new samples per old sample
    LoopSpan loop;             // halved: the loop the ratio was chosen for, before the change
    double removedShare = 0;   // halved: the energy share the filter took away
    bool eightBit = false;     // made 8-bit by the fit
    int gainShift = 0;         // 8-bit: raised by 2^gainShift, its regions that much quieter
    WaveRecord original;       // as the collection holds it
};

// One wave the bank stores, as the fit sees it.
struct FitWave {
    std::size_t index = 0;   // pool index
    WaveRecord record;       // as it will be stored
    LoopSpan loop;           // the loop that decides the halving ratio (the wave's own, else a region's)
    int quietestLevel = 0;   // the highest attenuation (dB) of the regions that play it
};

// Reads what the fit needs to know of a wave's sound.
class WaveProbe {
public:
    virtual ~WaveProbe() = default;
    // The share of the energy of the wave `original` (as the collection holds it) that a
    // halving by `ratio`, played with `loop`, would take away.
    virtual double RemovedShare(const WaveRecord& original, const LoopSpan& loop, double ratio) = 0;
    // The wave's largest sample magnitude, 0 to 32768.
    virtual int Peak(const WaveRecord& original) = 0;
};

// A probe over the samples of the collection in `dls`.
class CollectionProbe : public WaveProbe {
public:
    explicit CollectionProbe(ByteSource& dls) : dls_(dls) {}
    double RemovedShare(const WaveRecord& original, const LoopSpan& loop, double ratio) override;
    int Peak(const WaveRecord& original) override;

private:
    ByteSource& dls_;
};

// Bytes of the sample image the compiler makes of these waves (stored in this order).
std::uint64_t SampleImageBytes(const std::vector<FitWave>& waves);

// An upper bound of the parameter pages' bytes, from the bytes of each unit the compiler
// keeps in one page (an instrument, or a drum set with its key instruments).
std::uint64_t ParameterBound(const std::vector<std::uint64_t>& unitBytes);

struct FitPlan {
    bool fits = false;
    std::uint64_t sampleBytes = 0;                // the sample image after the changes
    std::map<std::size_t, WaveChange> changes;  // by pool index
};

// Changes `waves` (their records) by the steps above until their sample image takes at
// most `sampleBudget` bytes.
FitPlan PlanFit(std::vector<FitWave>& waves, std::uint64_t sampleBudget, WaveProbe& probe);

// A region's (or a wave's own) playing data moved to a changed wave of `count` samples:
// the loop scaled and kept inside, the gain lowered by the 8-bit raise.
void FitSampleInfo(SampleInfo& info, const WaveChange& change, std::uint32_t count);

// The stored samples of a changed wave from its original samples (16-bit, 8-bit waves
// widened): halved, then for an 8-bit wave raised and rounded to 8-bit values.
std::vector<std::int16_t> FitSamples(const std::vector<std::int16_t>& samples, const WaveChange& change,
                                     const WaveRecord& stored);

// One report line naming what was done to the wave.
std::string DescribeChange(std::size_t index, const WaveChange& change, const WaveRecord& stored);

} // namespace toolkit::dls
