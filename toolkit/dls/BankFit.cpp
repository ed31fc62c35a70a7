/*
 * Shrinks waves until their sample image fits a byte budget, then turns each decision into data.
 * PlanFit edits only the wave records, measures sound through the WaveProbe and notes every change
 * in a WaveChange under the wave's pool index. FitSampleInfo and FitSamples then apply a finished
 * WaveChange to playing data and to the original samples, and DescribeChange reports it. The
 * WaveChange carries the ratio, the old loop and the gain shift, so samples made from it agree
 * with the planned records.
 */
#include "dls/BankFit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "compiler/ParameterImage.h"
#include "compiler/SampleImage.h"
#include "compiler/WaveMapper.h"
#include "dls/VoiceBlock.h"
#include "dls/WaveFile.h"

namespace toolkit::dls {

namespace {

constexpr std::uint64_t kPageWords = kPageDataLimit + 1ull;
// An 8-bit lane starts after the page's 16 reserved words: the last sample a wave may use
// there.
constexpr std::uint32_t kEightBitLast = kPageFitLimit - kReservedWords - 1;

// Mapping without an image: only where the waves go matters.
class NoImage : public MappingSink {
public:
    // Every call reports success, so mapping carries on exactly as if the data had been written.
    bool Zeros(std::uint64_t) override { return true; }
    bool Store(std::size_t, int) override { return true; }
    bool MergeLanes(std::uint64_t, std::uint32_t, std::uint32_t) override { return true; }
    bool Placed(std::size_t, const WavePlace&) override { return true; }
};

std::uint64_t StoredBytes(const FitWave& wave) {
    const std::uint64_t samples = LastPlayable(wave.record) + 1ull;
    return wave.record.bitsPerSample == 8 ? samples : 2 * samples;
}

// A wave is halved at most once, but having been made 8-bit does not rule it out. The loop test
// uses the scaled length: 62 samples become 31 and are refused, while 63 get the ratio 32/63,
// become 32 and pass.
bool MayHalve(const FitWave& wave, const std::map<std::size_t, WaveChange>& changes) {
    const auto found = changes.find(wave.index);
    if (found != changes.end() && found->second.halved)
        return false;
    if (wave.record.sampleRate < kLowestHalvedRate || wave.record.sampleCount < 2)
        return false;
    return !wave.loop.looped || ScaleLoop(wave.loop, HalvingRatio(wave.loop)).length >= kShortestHalvedLoop;
}

// The pool indexes of `waves` by stored length, longest first.
std::vector<std::size_t> LongestFirst(const std::vector<FitWave>& waves) {
    // These are positions in `waves`, whereas FitPlan::changes is keyed by FitWave::index; the two
    // must not be mixed.
    std::vector<std::size_t> order(waves.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The stable sort keeps waves of equal size in their given order, so the plan is repeatable.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return StoredBytes(waves[a]) > StoredBytes(waves[b]);
    });
    return order;
}

// The ratio, the new count and change.loop must all be taken before wave.loop is scaled, because
// FitSamples filters the original samples with the old loop. An odd loop of 101 samples gives
// 51/101, so 44,100 Hz becomes 22,268 Hz and the loop exactly 51 samples.
void Halve(FitWave& wave, WaveChange& change, double removedShare) {
    const double ratio = HalvingRatio(wave.loop);
    WaveRecord& record = wave.record;
    const std::uint32_t count = ResampledLength(record.sampleCount, ratio, wave.loop);
    change.halved = true;
    change.ratio = ratio;
    change.loop = wave.loop;
    change.removedShare = removedShare;
    record.sampleRate = static_cast<std::uint32_t>(std::lround(record.sampleRate * ratio));
    if (wave.loop.looped)
        wave.loop = ScaleLoop(wave.loop, ratio);
    // A separate change with no gain shift: passing `change` would lower the gain a second time
    // when the wave was already made 8-bit.
    WaveChange scaleOnly;
    scaleOnly.halved = true;
    scaleOnly.ratio = ratio;
    if (record.hasSampleInfo)
        FitSampleInfo(record.sampleInfo, scaleOnly, count);
    record.sampleCount = count;
}

// Each step doubles the samples and must keep both the peak within 16 bits and the regions' extra
// attenuation within the table. A peak of 5000 allows two steps (20000; 40000 is too much), but a
// quietest level of 40 dB allows only one, as 52.04 exceeds 49.5.
void MakeEightBit(FitWave& wave, WaveChange& change, int peak) {
    int shift = 0;
    while (shift < 8 && peak > 0 && (peak << (shift + 1)) <= 32767 &&
           wave.quietestLevel + kDecibelsPerShift * (shift + 1) <= kQuietestLevel + 0.5)
        ++shift;
    change.eightBit = true;
    change.gainShift = shift;
    wave.record.bitsPerSample = 8;
    // Leaves `halved` unset so that a loop already scaled by an earlier halving is not scaled
    // again.
    WaveChange gainOnly;
    gainOnly.gainShift = shift;
    if (wave.record.hasSampleInfo)
        FitSampleInfo(wave.record.sampleInfo, gainOnly, wave.record.sampleCount);
}

std::int16_t Clamp16(double value) {
    return static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
}

} // namespace

double CollectionProbe::RemovedShare(const WaveRecord& original, const LoopSpan& loop, double ratio) {
    std::vector<std::int16_t> samples;
    std::string ignored;
    // An unreadable wave counts as losing everything, which puts it among the last to be halved.
    if (!ReadWaveSamples(dls_, original, samples, ignored))
        return 1.0;
    return Decimate(samples, ratio, loop).removedShare;
}

int CollectionProbe::Peak(const WaveRecord& original) {
    std::vector<std::int16_t> samples;
    std::string ignored;
    if (!ReadWaveSamples(dls_, original, samples, ignored))
        return 32768;
    int peak = 0;
    for (std::int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

std::uint64_t SampleImageBytes(const std::vector<FitWave>& waves) {
    std::vector<WaveIndexEntry> index;
    std::uint64_t sum = 0;
    for (const FitWave& wave : waves) {
        index.push_back(WaveEntry(WaveIndexName(static_cast<std::uint32_t>(wave.index)), wave.record));
        sum += StoredBytes(wave) + 2 * kReservedWords;
    }
    const CompileOutput silent;
    WaveLists lists;
    NoImage image;
    WaveMapper mapper;
    // If the waves cannot be listed or mapped, the result is at least one byte more than all
    // sample pages together, so no budget up to that size accepts it.
    if (!BuildWaveLists(index, true, lists, silent) || mapper.Map16(Spans(lists.words), image).status != MapStatus::Ok ||
        mapper.Map8(Spans(lists.bytes), image).status != MapStatus::Ok)
        return std::max<std::uint64_t>(sum, 2ull * kSamplePages * kSamplePageSize + 1);
    return 2 * mapper.ImageWords();
}

// The largest unit is capped at half a page because a page and the unit that did not fit in it
// exceed one page together, so neighbouring pages average more than half full. The cap also keeps
// the divisor above zero. If a page held 100 words, ten units of 30 words would give 300 / 70 + 1
// = 5 pages.
std::uint64_t ParameterBound(const std::vector<std::uint64_t>& unitBytes) {
    if (unitBytes.empty())
        return 0;
    std::uint64_t words = 0, largest = 0;
    for (std::uint64_t bytes : unitBytes) {
        words += (bytes + 1) / 2;
        largest = std::max(largest, (bytes + 1) / 2);
    }
    // A page is closed only when the next unit does not fit, so every page but the last
    // holds more than a page less the largest unit.
    const std::uint64_t least = kPageWords - std::min<std::uint64_t>(largest, kPageWords / 2);
    return (words / least + 1) * 2 * kPageWords;
}

FitPlan PlanFit(std::vector<FitWave>& waves, std::uint64_t sampleBudget, WaveProbe& probe) {
    FitPlan plan;
    plan.sampleBytes = SampleImageBytes(waves);
    std::uint64_t estimate = 0;
    for (const FitWave& wave : waves)
        estimate += StoredBytes(wave);
    // The sum of the waves is below the image (which adds page ends and reserved words):
    // the image is mapped again only once the sum is within the budget.
    const auto fits = [&]() {
        // Returning here leaves plan.sampleBytes at an older mapping, which is why it is refreshed
        // at the end when nothing fitted.
        if (estimate > sampleBudget)
            return false;
        plan.sampleBytes = SampleImageBytes(waves);
        return plan.sampleBytes <= sampleBudget;
    };
    const auto change = [&](FitWave& wave) -> WaveChange& {
        auto [it, inserted] = plan.changes.try_emplace(wave.index);
        // Only the first change saves the record, so a wave altered by two passes still keeps its
        // unaltered original.
        if (inserted)
            it->second.original = wave.record;
        return it->second;
    };
    // The collection's own wave, before any change of this plan.
    const auto original = [&](const FitWave& wave) -> const WaveRecord& {
        const auto found = plan.changes.find(wave.index);
        return found != plan.changes.end() ? found->second.original : wave.record;
    };
    std::map<std::size_t, double> shares;
    plan.fits = plan.sampleBytes <= sampleBudget;
    std::vector<std::size_t> bright;
    for (std::size_t i : LongestFirst(waves)) {
        if (plan.fits)
            break;
        FitWave& wave = waves[i];
        if (!MayHalve(wave, plan.changes))
            continue;
        // The share is remembered for bright waves, so the last pass need not read and filter them
        // again.
        const double share = probe.RemovedShare(original(wave), wave.loop, HalvingRatio(wave.loop));
        shares[i] = share;
        if (share > kDullShare) {
            bright.push_back(i);
            continue;
        }
        estimate -= StoredBytes(wave);
        Halve(wave, change(wave), share);
        estimate += StoredBytes(wave);
        plan.fits = fits();
    }
    // Sorted afresh, since the first pass has shortened some waves; a halved wave may now also be
    // short enough for an 8-bit lane.
    for (std::size_t i : LongestFirst(waves)) {
        if (plan.fits)
            break;
        FitWave& wave = waves[i];
        if (wave.record.bitsPerSample != 16 || LastPlayable(wave.record) > kEightBitLast)
            continue;
        estimate -= StoredBytes(wave);
        // The peak comes from the original samples even if the wave was halved, since its record
        // no longer describes the data in the collection.
        MakeEightBit(wave, change(wave), probe.Peak(original(wave)));
        estimate += StoredBytes(wave);
        plan.fits = fits();
    }
    // The 8-bit pass may have cut some of these to half their bytes, so the order is worked out
    // again. MayHalve needs no second call: that pass changes neither rate, count nor loop.
    std::stable_sort(bright.begin(), bright.end(),
                     [&](std::size_t a, std::size_t b) { return StoredBytes(waves[a]) > StoredBytes(waves[b]); });
    for (std::size_t i : bright) {
        if (plan.fits)
            break;
        FitWave& wave = waves[i];
        estimate -= StoredBytes(wave);
        Halve(wave, change(wave), shares[i]);
        estimate += StoredBytes(wave);
        plan.fits = fits();
    }
    if (!plan.fits)
        plan.sampleBytes = SampleImageBytes(waves);
    return plan;
}

void FitSampleInfo(SampleInfo& info, const WaveChange& change, std::uint32_t count) {
    if (change.halved && info.HasLoop()) {
        LoopSpan loop{true, info.loopStart, info.loopLength};
        loop = ScaleLoop(loop, change.ratio);
        info.loopStart = loop.start;
        // Rounding can push the loop past the wave's end, so its length is cut to what remains:
        // start 506 and length 51 in 550 samples leaves 44. A start at or beyond `count` keeps the
        // scaled length, avoiding an unsigned wrap.
        info.loopLength = loop.start < count ? std::min(loop.length, count - loop.start) : loop.length;
    }
    // Gain is in 1/655360 dB, so a shift of 2 subtracts 12.0412 dB, or 7891321.
    if (change.gainShift != 0)
        info.gain -= static_cast<std::int32_t>(std::lround(kDecibelsPerShift * change.gainShift * 655360.0));
}

std::vector<std::int16_t> FitSamples(const std::vector<std::int16_t>& samples, const WaveChange& change,
                                     const WaveRecord& stored) {
    std::vector<float> values;
    if (change.halved) {
        values = Decimate(samples, change.ratio, change.loop).samples;
    } else {
        values.assign(samples.begin(), samples.end());
    }
    // The stored count decides the length: missing values stay silent and surplus ones are
    // dropped.
    std::vector<std::int16_t> out(stored.sampleCount, 0);
    const double gain = std::ldexp(1.0, change.gainShift);
    for (std::size_t i = 0; i < out.size() && i < values.size(); ++i) {
        // With a shift of 2, a sample of 1000 becomes 4000, then 16 × 256 = 4096 in an 8-bit wave.
        // Values near full scale are held at 127 × 256 = 32512.
        const double v = values[i] * gain;
        // The compiler keeps the high byte of an 8-bit wave's samples: round to it.
        out[i] = stored.bitsPerSample == 8
                     ? static_cast<std::int16_t>(std::clamp(std::lround(v / 256.0), -128L, 127L) * 256)
                     : Clamp16(v);
    }
    return out;
}

std::string DescribeChange(std::size_t index, const WaveChange& change, const WaveRecord& stored) {
    const WaveRecord& before = change.original;
    std::string text = Format("fit: wave wav%lu (\"%s\"):", static_cast<unsigned long>(index), before.name.c_str());
    if (change.halved) {
        text += Format(" %lu Hz -> %lu Hz, %lu -> %lu samples", static_cast<unsigned long>(before.sampleRate),
                       static_cast<unsigned long>(stored.sampleRate), static_cast<unsigned long>(before.sampleCount),
                       static_cast<unsigned long>(stored.sampleCount));
        if (before.hasSampleInfo && LoopInside(before.sampleInfo, before.sampleCount))
            text += Format(", loop %lu+%lu -> %lu+%lu", static_cast<unsigned long>(before.sampleInfo.loopStart),
                           static_cast<unsigned long>(before.sampleInfo.loopLength),
                           static_cast<unsigned long>(stored.sampleInfo.loopStart),
                           static_cast<unsigned long>(stored.sampleInfo.loopLength));
        // A share of zero has no logarithm and gets its own wording; a share of 0.01 prints as
        // -20.0 dB.
        text += change.removedShare > 0
                    ? Format(", %.1f dB of its energy above %lu Hz removed", 10.0 * std::log10(change.removedShare),
                             static_cast<unsigned long>(stored.sampleRate / 2))
                    : Format(", nothing above %lu Hz", static_cast<unsigned long>(stored.sampleRate / 2));
    }
    if (change.eightBit)
        text += Format("%s stored in 8 bits, raised %d dB (its regions %d dB quieter)", change.halved ? ";" : "",
                       6 * change.gainShift, 6 * change.gainShift);
    return text;
}

} // namespace toolkit::dls
