// Writes a generated DLS collection of about the size asked for, the same bytes on every
// run: melodic instruments of four key-split regions with their articulation, each
// region on a wave of its own (looped, 16-bit, 22,050 to 44,100 Hz, of 20,000 to
// 120,000 samples), and one drum set of 46 keys.
//   dls_make_collection OUT.dls MEGABYTES
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "dls/tests/DlsBuilder.h"

using namespace toolkit::dls;
using namespace toolkit::dls::testing;

namespace {

// A deterministic pseudo-random sequence (a linear congruential generator).
class Sequence {
public:
    // The arithmetic wraps modulo 2^32, which the unsigned type guarantees. The fixed start state
    // below makes the sequence, and so the file, repeatable.
    std::uint32_t Next() { return state_ = state_ * 1664525u + 1013904223u; }
    // The low bits of such a generator repeat quickly, the lowest simply alternating, so eight are
    // dropped. The result is 0 to n - 1; n must not be 0 and should stay well below 2^24.
    std::uint32_t Below(std::uint32_t n) { return (Next() >> 8) % n; }

private:
    std::uint32_t state_ = 12345;
};

// All waves draw from one shared sequence, so adding, removing or reordering a draw here changes
// every wave after it.
TestWave MakeWave(Sequence& random, std::size_t number) {
    TestWave wave;
    wave.name = "wave" + std::to_string(number);
    wave.rate = random.Below(2) == 0 ? 44100 : 22050;
    const std::uint32_t count = 20000 + random.Below(100000);
    // Cycles per sample, for a tone of 80 to 879 Hz. The fifth harmonic reaches 4395 Hz at most,
    // below half of the lower rate.
    const double cycles = (80.0 + random.Below(800)) / wave.rate;
    // The level falls to 1/e after 0.2 to 1.19 times the length of the wave.
    const double decay = 1.0 / (count * (0.2 + random.Below(100) / 100.0));
    wave.samples16.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const double phase = 2.0 * 3.14159265358979 * cycles * i;
        const double tone = std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(5 * phase);
        const double noise = (static_cast<double>(random.Below(2000)) - 1000.0) / 1000.0;
        // The peak cannot exceed 14000 × 1.4 + 300 = 19900, so the cast to 16 bits does not
        // overflow.
        wave.samples16[i] = static_cast<std::int16_t>(std::lround(14000 * std::exp(-decay * i) * tone + 300 * noise));
    }
    wave.hasSampleInfo = true;
    wave.sampleInfo.unityNote = static_cast<std::uint16_t>(36 + random.Below(48));
    wave.sampleInfo.loopCount = 1;
    // The loop ends at three quarters of the wave, inside its samples: 20000 samples loop from
    // 10000 to 15000.
    wave.sampleInfo.loopStart = count / 2;
    wave.sampleInfo.loopLength = count / 4;
    return wave;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: %s OUT.dls MEGABYTES\n", argv[0]);
        return 2;
    }
    const std::uint64_t target = static_cast<std::uint64_t>(std::atoi(argv[2])) << 20;
    Sequence random;
    TestCollection collection;
    collection.level2 = true;
    std::uint64_t bytes = 0;
    TestInstrument kit;
    kit.name = "Kit";
    kit.bankWord = 0x80000000u;
    // Only sample bytes count towards the target, tested before each wave, so they pass it by less
    // than one wave. A small target can end within the kit and leave no melodic instruments.
    for (std::uint16_t key = 35; key <= 80 && bytes < target; ++key) {
        collection.waves.push_back(MakeWave(random, collection.waves.size()));
        bytes += 2 * collection.waves.back().samples16.size();
        TestRegion region;
        region.keyLow = region.keyHigh = key;
        // The region refers to its wave by index, so the wave has to be appended first.
        region.cue = static_cast<std::uint32_t>(collection.waves.size() - 1);
        kit.regions.push_back(region);
    }
    collection.instruments.push_back(kit);
    for (std::uint32_t program = 0; bytes < target; ++program) {
        TestInstrument instrument;
        instrument.name = "Program " + std::to_string(program);
        // Program 130 becomes program 2 with bank word 0x100.
        instrument.program = program % 128;
        instrument.bankWord = (program / 128) << 8;
        // The draw of 0 to 3 gives 0 to -3600, times 65536; the lowest, -235,929,600, still fits
        // in 32 bits.
        instrument.connections = {{0, 0, 0x206, 0, -1200 * 65536 * static_cast<std::int32_t>(random.Below(4))},
                                  {0, 0, 0x209, 0, 1200 * 65536}};
        // Four splits cover keys 0-31, 32-63, 64-95 and 96-127. The outer test guarantees at least
        // one region; the last instrument may have fewer than four.
        for (std::uint16_t split = 0; split < 4 && bytes < target; ++split) {
            collection.waves.push_back(MakeWave(random, collection.waves.size()));
            bytes += 2 * collection.waves.back().samples16.size();
            TestRegion region;
            region.keyLow = static_cast<std::uint16_t>(32 * split);
            region.keyHigh = static_cast<std::uint16_t>(32 * split + 31);
            region.cue = static_cast<std::uint32_t>(collection.waves.size() - 1);
            instrument.regions.push_back(region);
        }
        collection.instruments.push_back(instrument);
    }
    const common::Bytes file = BuildDls(collection);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // A failed open shows here too, since the stream stays in its failed state through the write.
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", argv[1]);
        return 1;
    }
    std::printf("%s: %zu instruments, %zu waves, %zu bytes\n", argv[1], collection.instruments.size(),
                collection.waves.size(), file.size());
    return 0;
}
