#include "dls/Conversions.h"

#include <algorithm>
#include <cmath>

namespace toolkit::dls {

namespace {

constexpr double kTimeCentsUnit = 1200.0 * 65536.0;
constexpr double kDecayBaseMs = 108.86622323249999;
constexpr double kAttackBaseMs = 5.11532122917;
constexpr int kDecaySteps = 8192;
constexpr double kStepsPerOctave = 6.0;
constexpr int kAttackFastest = 75;  // the attack rate that sweeps in kAttackBaseMs

// The chip's envelope rates double their speed every 6 steps.
//
// Decay: rate d lasts kDecayBaseMs × 2^(d / 6). The decay index of a time x is
// i = (1 − kDecayBaseMs / x) × 8192, so x = kDecayBaseMs / (1 − i / 8192) and
// entry i = round(6 × log2(x / kDecayBaseMs)) = round(−6 × log2(1 − i / 8192)). The last
// entry (x endless) is kDecayForever; the others run from 0 to 78.
std::array<std::uint8_t, 8193> MakeDecayTable() {
    std::array<std::uint8_t, 8193> table{};
    for (int i = 0; i < kDecaySteps; ++i) {
        const double rate = -kStepsPerOctave * std::log2(1.0 - static_cast<double>(i) / kDecaySteps);
        table[i] = static_cast<std::uint8_t>(std::min<long>(kDecayForever - 1, std::lround(rate)));
    }
    table[kDecaySteps] = kDecayForever;
    return table;
}

// Attack and release: a time x gives the step a = kAttackBaseMs / x × 32768, the part of
// full scale (32768) the envelope moves per millisecond-long unit of kAttackBaseMs. Rate r
// moves 32768 × 2^((r − 75) / 6): rate 75 sweeps in kAttackBaseMs, rate 99 sixteen times
// faster, rate 0 in about 29 seconds. The steps ascend with r, as the search needs.
std::array<std::uint32_t, 100> MakeAttackTable() {
    std::array<std::uint32_t, 100> table{};
    for (int r = 0; r < 100; ++r)
        table[r] = static_cast<std::uint32_t>(std::lround(32768.0 * std::exp2((r - kAttackFastest) / kStepsPerOctave)));
    return table;
}

// The chip attenuates in 0.75 dB steps (7 bits): entry d = round(d / 0.75) for d dB.
std::array<std::uint8_t, 50> MakeAttenuationTable() {
    std::array<std::uint8_t, 50> table{};
    for (int d = 0; d < 50; ++d)
        table[d] = static_cast<std::uint8_t>(std::lround(d / 0.75));
    return table;
}

// Gains above unity: the chip adds a boost of b / 128 of the signal, so +d dB takes
// b = round(128 × (10^(d / 20) − 1)), d = 1..6 (the last entry is held at 127).
std::array<std::uint8_t, 6> MakeBoostTable() {
    std::array<std::uint8_t, 6> table{};
    for (int d = 1; d <= 6; ++d)
        table[d - 1] = static_cast<std::uint8_t>(std::min<long>(127, std::lround(128.0 * (std::pow(10.0, d / 20.0) - 1.0))));
    return table;
}

// Constant-power pan: the level of a side at index j of 0..31 is round(31 × sin(j / 31 ×
// π / 2)); the other side takes index 31 − j, so both sides sum to the same power.
std::array<std::uint8_t, 32> MakePanTable() {
    std::array<std::uint8_t, 32> table{};
    const double quarter = std::acos(0.0);
    for (int j = 0; j < 32; ++j)
        table[j] = static_cast<std::uint8_t>(std::lround(31.0 * std::sin(j / 31.0 * quarter)));
    return table;
}

// Rounded half away from zero by the ∓0.5 and the cut towards zero. m is at most 99, and
// v < m needs m > 0, so neither divisor is 0.
int Slope(int v, int m) {
    if (v < m)
        return static_cast<int>((v - m) * 128.0 / m - 0.5);
    return static_cast<int>((v - m) * 128.0 / (127 - m) + 0.5);
}

} // namespace

std::uint32_t TimeToMilliseconds(std::int32_t timeCents, std::int32_t scale, int n) {
    const double cents = static_cast<double>(timeCents) + static_cast<double>(scale) * n / 128.0;
    const double ms = 1000.0 * std::exp2(cents / kTimeCentsUnit) + 0.5;
    return ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ms);
}

const std::array<std::uint8_t, 8193>& DecayRateTable() {
    static const std::array<std::uint8_t, 8193> table = MakeDecayTable();
    return table;
}

const std::array<std::uint32_t, 100>& AttackRateTable() {
    static const std::array<std::uint32_t, 100> table = MakeAttackTable();
    return table;
}

const std::array<std::uint8_t, 50>& AttenuationTable() {
    static const std::array<std::uint8_t, 50> table = MakeAttenuationTable();
    return table;
}

const std::array<std::uint8_t, 6>& BoostTable() {
    static const std::array<std::uint8_t, 6> table = MakeBoostTable();
    return table;
}

const std::array<std::uint8_t, 32>& PanTable() {
    static const std::array<std::uint8_t, 32> table = MakePanTable();
    return table;
}

std::uint8_t DecayRate(std::uint32_t milliseconds) {
    if (milliseconds == 0)
        return DecayRateTable()[0];
    const double i = (1.0 - kDecayBaseMs / milliseconds) * kDecaySteps + 0.5;
    if (i > kDecaySteps)
        return kDecayForever;
    return DecayRateTable()[i < 0 ? 0 : static_cast<std::size_t>(i)];
}

std::uint8_t AttackRate(std::uint32_t milliseconds) {
    if (milliseconds == 0)
        return kAttackInstant;
    const double a = kAttackBaseMs / milliseconds * 32768.0 + 0.5;
    const auto& table = AttackRateTable();
    const auto found = std::find_if(table.begin(), table.end(), [a](std::uint32_t step) { return step >= a; });
    return found == table.end() ? kAttackInstant : static_cast<std::uint8_t>(found - table.begin());
}

KeyScaling DecayKeyScaling(std::int32_t decayTimeCents, std::int32_t keyScale) {
    KeyScaling scaling;
    const int m = DecayRate(TimeToMilliseconds(decayTimeCents, keyScale, 60));
    const int low = DecayRate(TimeToMilliseconds(decayTimeCents, keyScale, 36));
    const int high = DecayRate(TimeToMilliseconds(decayTimeCents, keyScale, 84));
    scaling.rateAt60 = static_cast<std::uint8_t>(m);
    scaling.lowSlope = Slope(low, m);
    scaling.highSlope = Slope(high, m);
    for (int key = 0; key < 128; ++key) {
        const int slope = key < 60 ? scaling.lowSlope : scaling.highSlope;
        const long value = std::lround(slope * std::abs(key - 60) / 24.0);
        scaling.table[key] = static_cast<std::int8_t>(std::clamp<long>(value, -128, 127));
    }
    return scaling;
}

std::uint8_t LfoRate(std::int32_t absolutePitch) {
    const double rate = std::exp2(absolutePitch / 655360.0 * 0.048) * 0.518 + 0.5;
    return static_cast<std::uint8_t>(std::min(63.0, rate));
}

std::uint8_t LfoDelay(std::uint32_t milliseconds) {
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(127, (milliseconds + 10) / 20));
}

int GainLevel(std::int32_t value) { return static_cast<int>(std::lround(-(value / 655360.0))); }

PanLevels PanToLevels(std::int32_t pan) {
    const double tenths = std::clamp(pan / 65536.0, -500.0, 500.0);
    PanLevels levels;
    levels.index = static_cast<std::uint8_t>(std::lround((tenths + 500.0) * 31.0 / 1000.0));
    levels.left = PanTable()[31 - levels.index];
    levels.right = PanTable()[levels.index];
    return levels;
}

RootPitch RootKeyPitch(int unityNote, int fineTune, std::uint32_t sampleRate) {
    // A wave recorded at unity note u sounds at key 60 when moved by (60 − u) semitones;
    // its fine tune raises it, and a rate below 44,100 Hz plays it too high on a chip that
    // reads 44,100 samples a second, which is a root key that much higher.
    const double rateCents = sampleRate == 0 ? 0.0 : 1200.0 * std::log2(44100.0 / sampleRate);
    const long tenths = std::lround(((unityNote - 60) * 100.0 - fineTune + rateCents) / 10.0);
    RootPitch pitch;
    pitch.octaves = static_cast<int>(std::floor(tenths / 120.0));
    pitch.tenths = static_cast<int>(tenths - 120L * pitch.octaves);
    return pitch;
}

} // namespace toolkit::dls
