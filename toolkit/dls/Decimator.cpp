#include "dls/Decimator.h"

#include <algorithm>
#include <cmath>

namespace toolkit::dls {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPassEdge = 0.40;  // of the new sample rate
constexpr double kStopEdge = 0.50;
constexpr double kStopAttenuation = 70.0;  // dB
constexpr int kPhases = 1024;              // kernel points per new sample

double BesselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 64 && term > 1e-12 * sum; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// The windowed sinc in samples of the new rate, where it is the same for every ratio,
// tabulated once from 0 to its half width and read with linear interpolation.
class Kernel {
public:
    static const Kernel& Get() {
        static const Kernel kernel;
        return kernel;
    }

    // Half width in input samples at `ratio`.
    int HalfWidth(double ratio) const { return static_cast<int>(std::ceil(halfWidth_ / ratio)); }

    // The weight of an input sample `tau` input samples from the new sample.
    float At(double tau, double ratio) const {
        const double at = std::fabs(tau) * ratio * kPhases;
        const std::size_t i = static_cast<std::size_t>(at);
        if (i + 1 >= table_.size())
            return 0.0f;
        const double f = at - static_cast<double>(i);
        return static_cast<float>(ratio * (table_[i] + f * (table_[i + 1] - table_[i])));
    }

private:
    Kernel() {
        const double cutoff = 0.5 * (kPassEdge + kStopEdge);  // cycles per new sample
        const double transition = kStopEdge - kPassEdge;
        const double beta = 0.1102 * (kStopAttenuation - 8.7);
        halfWidth_ = (kStopAttenuation - 7.95) / (2.285 * 2.0 * kPi * transition) / 2.0;
        table_.resize(static_cast<std::size_t>(std::ceil(halfWidth_ * kPhases)) + 2, 0.0);
        const double i0Beta = BesselI0(beta);
        for (std::size_t i = 0; i + 1 < table_.size(); ++i) {
            const double u = static_cast<double>(i) / kPhases;
            const double x = u / halfWidth_;
            const double window = x < 1.0 ? BesselI0(beta * std::sqrt(1.0 - x * x)) / i0Beta : 0.0;
            const double arg = 2.0 * kPi * cutoff * u;
            table_[i] = 2.0 * cutoff * (u == 0.0 ? 1.0 : std::sin(arg) / arg) * window;
        }
    }

    double halfWidth_ = 0;  // in new samples
    std::vector<double> table_;
};

} // namespace

double HalvingRatio(const LoopSpan& loop) {
    if (!loop.looped || loop.length % 2 == 0)
        return 0.5;
    return (loop.length + 1) / 2.0 / loop.length;
}

LoopSpan ScaleLoop(const LoopSpan& loop, double ratio) {
    LoopSpan scaled = loop;
    scaled.start = static_cast<std::uint32_t>(std::ceil(loop.start * ratio - 1e-9));
    scaled.length = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(loop.length * ratio)));
    return scaled;
}

std::uint32_t ResampledLength(std::uint32_t count, double ratio, const LoopSpan& loop) {
    std::uint32_t length = count == 0 ? 0 : static_cast<std::uint32_t>(std::floor((count - 1) * ratio)) + 1;
    if (loop.looped) {
        const LoopSpan scaled = ScaleLoop(loop, ratio);
        length = std::max(length, scaled.start + scaled.length);
    }
    return length;
}

namespace {

// The kernel's weights at kRows fractional positions between two input samples (and
// the next whole one), so that a new sample needs two dot products and a blend of them.
constexpr int kRows = 256;

class WeightTable {
public:
    explicit WeightTable(double ratio) : taps_(2 * Kernel::Get().HalfWidth(ratio) + 2) {
        const Kernel& kernel = Kernel::Get();
        const int half = kernel.HalfWidth(ratio);
        rows_.resize(static_cast<std::size_t>(kRows + 1) * taps_);
        for (int r = 0; r <= kRows; ++r) {
            const double fraction = static_cast<double>(r) / kRows;
            float* row = &rows_[static_cast<std::size_t>(r) * taps_];
            double sum = 0;
            for (int i = 0; i < taps_; ++i)
                sum += row[i] = kernel.At(i - half - fraction, ratio);
            // Each row passes a constant unchanged.
            for (int i = 0; i < taps_; ++i)
                row[i] = static_cast<float>(row[i] / sum);
        }
    }
    int Taps() const { return taps_; }
    const float* Row(int r) const { return &rows_[static_cast<std::size_t>(r) * taps_]; }

private:
    int taps_;
    std::vector<float> rows_;
};

float Dot(const float* a, const float* b, int n) {
    // Four sums, so the compiler may keep them in vector lanes.
    float s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    for (; i < n; ++i)
        s0 += a[i] * b[i];
    return (s0 + s1) + (s2 + s3);
}

} // namespace

Decimated Decimate(const std::vector<std::int16_t>& input, double ratio, const LoopSpan& loop) {
    const WeightTable table(ratio);
    const int half = Kernel::Get().HalfWidth(ratio);
    const int taps = table.Taps();
    const long long count = static_cast<long long>(input.size());
    const bool looped = loop.looped && loop.length > 0 && loop.start + static_cast<long long>(loop.length) <= count;
    const long long loopEnd = looped ? loop.start + static_cast<long long>(loop.length) : count;

    // The input with silence on both sides, wide enough for every tap.
    const long long pad = half + 2;
    std::vector<float> padded(static_cast<std::size_t>(count + 2 * pad), 0.0f);
    double inputEnergy = 0;
    for (long long j = 0; j < count; ++j) {
        const float x = input[static_cast<std::size_t>(j)];
        padded[static_cast<std::size_t>(j + pad)] = x;
        inputEnergy += static_cast<double>(x) * x;
    }
    // What plays at position j before the loop end has been passed: the loop again after it.
    std::vector<float> seam(static_cast<std::size_t>(taps));
    const auto played = [&](long long j) -> float {
        if (looped && j >= loopEnd)
            j = loop.start + (j - loop.start) % loop.length;
        return j >= 0 && j < count ? padded[static_cast<std::size_t>(j + pad)] : 0.0f;
    };

    Decimated out;
    out.samples.resize(ResampledLength(static_cast<std::uint32_t>(count), ratio, looped ? loop : LoopSpan{}));
    double outputEnergy = 0;
    for (std::size_t k = 0; k < out.samples.size(); ++k) {
        const double t = static_cast<double>(k) / ratio;
        const long long base = static_cast<long long>(std::floor(t));
        const double at = (t - static_cast<double>(base)) * kRows;
        const int row = std::min(static_cast<int>(at), kRows - 1);
        const float blend = static_cast<float>(at - row);
        const long long first = base - half;
        const float* x = nullptr;
        if ((looped && t < static_cast<double>(loopEnd) && first + taps > loopEnd) || first + pad < 0 ||
            first + pad + taps > static_cast<long long>(padded.size())) {
            for (int i = 0; i < taps; ++i)
                seam[static_cast<std::size_t>(i)] = played(first + i);
            x = seam.data();
        } else {
            x = padded.data() + (first + pad);
        }
        const float low = Dot(table.Row(row), x, taps);
        const float y = blend == 0.0f ? low : low + blend * (Dot(table.Row(row + 1), x, taps) - low);
        out.samples[k] = y;
        outputEnergy += static_cast<double>(y) * y;
    }
    if (inputEnergy > 0)
        out.removedShare = std::clamp(1.0 - outputEnergy / (ratio * inputEnergy), 0.0, 1.0);
    return out;
}

} // namespace toolkit::dls
