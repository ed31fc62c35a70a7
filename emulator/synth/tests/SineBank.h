// A bank of sine waves for the synthesizer's tests: a DLS collection whose instruments
// are sines of known frequencies on known key ranges, and the road that puts it into a
// card (the toolkit's extraction and compiler, then the card's bank placement).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "Bankc.h"
#include "TestFiles.h"
#include "card/VirtualCard.h"
#include "dls/tests/DlsBuilder.h"

namespace card::testing {

using namespace toolkit::dls::testing;

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr uint32_t kRate = card::synth::kSampleRate;
inline constexpr uint32_t kLoop = 4410;  // a sine of 10 k Hz repeats exactly every 4410 samples

// A sine of `hz` (a multiple of 10) over two loops, looping over the second.
inline TestWave Sine(double hz, const std::string& name, uint16_t bits = 16) {
    TestWave wave;
    wave.name = name;
    wave.bits = bits;
    for (uint32_t i = 0; i < 2 * kLoop; ++i) {
        const double s = std::sin(2 * kPi * hz * i / kRate);
        if (bits == 16)
            wave.samples16.push_back(static_cast<int16_t>(std::lround(16000 * s)));
        else
            wave.samples8.push_back(static_cast<uint8_t>(128 + std::lround(100 * s)));
    }
    return wave;
}

inline TestRegion Region(uint16_t low, uint16_t high, uint16_t unity, uint32_t cue) {
    TestRegion r;
    r.keyLow = low;
    r.keyHigh = high;
    r.cue = cue;
    r.hasSampleInfo = true;
    r.sampleInfo.unityNote = unity;
    r.sampleInfo.loopCount = 1;
    r.sampleInfo.loopStart = kLoop;
    r.sampleInfo.loopLength = kLoop;
    return r;
}

inline TestInstrument Melodic(uint32_t program, uint32_t bank, std::vector<TestRegion> regions) {
    TestInstrument i;
    i.name = "sine " + std::to_string(program);
    i.program = program;
    i.bankWord = bank << 8;
    i.regions = std::move(regions);
    return i;
}

inline int32_t TimeCents(double seconds) {
    return static_cast<int32_t>(std::lround(std::log2(seconds) * 1200 * 65536));
}

// Program 0: keys 0-59 a 220 Hz sine rooted at 57, keys 60-127 a 440 Hz sine rooted at
// 69, released in 0.3 s. Program 1 at bank 2: 330 Hz rooted at 64. Programs 2 and 3:
// 8-bit sines of 550 and 770 Hz rooted at 60 (one on each byte lane). Drum set 0: key 36
// a 330 Hz sine, key 38 a 990 Hz sine, each rooted at its key. Programs 4 to 6: the
// 440 Hz sine as it is, 12 dB down, and panned full left.
inline TestCollection SineCollection() {
    TestCollection c;
    c.waves = {Sine(220, "s220"), Sine(440, "s440"), Sine(330, "s330"), Sine(550, "b550", 8),
               Sine(770, "b770", 8), Sine(990, "s990")};
    TestInstrument low = Melodic(0, 0, {Region(0, 59, 57, 0), Region(60, 127, 69, 1)});
    low.connections = {{0, 0, 0x209, 0, TimeCents(0.3)}};
    TestInstrument kit;
    kit.name = "kit";
    kit.bankWord = 0x80000000u;
    kit.regions = {Region(36, 36, 36, 2), Region(38, 38, 38, 5)};
    TestRegion quiet = Region(0, 127, 69, 1);
    quiet.sampleInfo.gain = -12 * 655360;
    TestInstrument left = Melodic(6, 0, {Region(0, 127, 69, 1)});
    left.connections = {{0, 0, 0x004, 0, -500 * 65536}};
    c.instruments = {low, Melodic(1, 2, {Region(0, 127, 64, 2)}), Melodic(2, 0, {Region(0, 127, 60, 3)}),
                     Melodic(3, 0, {Region(0, 127, 60, 4)}), Melodic(4, 0, {Region(0, 127, 69, 1)}),
                     Melodic(5, 0, {quiet}), left, kit};
    return c;
}

inline std::u16string Wide(const std::string& path) { return std::u16string(path.begin(), path.end()); }

// A card with the bank of `dls` placed in slot 0.
inline void LoadDls(card::VirtualCard& card, const toolkit::testing::TempDir& dir, const std::string& dls) {
    std::string out, err;
    const int result = bankc::Run({dls, dir.File("bank.94b")}, [&](const std::string& s) { out += s; },
                                  [&](const std::string& s) { err += s; });
    ASSERT_EQ(result, bankc::kCompiled) << err;
    std::string why;
    ASSERT_EQ(card.LoadBank(Wide(dir.File("bank.94b")), &why), 0) << why;
}


// What the tests measure in what the card rendered (one channel, 44,100 a second).

// The frame at `seconds`, rounded (x87 arithmetic may leave 0.3 x 44,100 just below 13,230).
inline size_t FrameAt(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }

inline double Rms(const std::vector<double>& x, double from, double to) {
    const size_t a = FrameAt(from), b = std::min(FrameAt(to), x.size());
    double sum = 0;
    for (size_t i = a; i < b; ++i)
        sum += x[i] * x[i];
    return std::sqrt(sum / (b - a));
}

// The magnitude of the Hann-windowed spectrum of x[from, from + n) at `hz`.
inline double Magnitude(const std::vector<double>& x, size_t from, size_t n, double hz) {
    std::complex<double> sum = 0, turn = std::polar(1.0, -2 * kPi * hz / kRate), at = 1;
    for (size_t i = 0; i < n; ++i, at *= turn)
        sum += x[from + i] * (0.5 - 0.5 * std::cos(2 * kPi * i / (n - 1))) * at;
    return std::abs(sum);
}

// The frequency of the strongest spectral peak between 50 Hz and 4 kHz in 0.3 s from
// `from` seconds: found on a quarter-semitone grid, then refined by golden sections.
inline double PeakHz(const std::vector<double>& x, double from) {
    const size_t start = FrameAt(from), n = std::min(FrameAt(0.3), x.size() - std::min(start, x.size()));
    double best = 50, bestMagnitude = -1;
    for (double hz = 50; hz < 4000; hz *= std::exp2(1.0 / 48)) {
        const double m = Magnitude(x, start, n, hz);
        if (m > bestMagnitude) {
            bestMagnitude = m;
            best = hz;
        }
    }
    double a = best * std::exp2(-1.0 / 48), b = best * std::exp2(1.0 / 48);
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 40; ++i) {
        const double c = b - g * (b - a), d = a + g * (b - a);
        if (Magnitude(x, start, n, c) > Magnitude(x, start, n, d))
            b = d;
        else
            a = c;
    }
    return (a + b) / 2;
}

inline double Cents(double hz, double expected) { return 1200 * std::log2(hz / expected); }

} // namespace card::testing
