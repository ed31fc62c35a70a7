// Prints how fast the bank compiler turns a description of about 5 MB of waves and
// several hundred instruments into a compiled bank, with table sharing off and on, and
// how large the result is. Argument: the number of runs per case (default 3; the best
// time is printed).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BankFixtures.h"
#include "common/Process.h"
#include "compiler/BankCompiler.h"
#include "format/Bank94b.h"

namespace {

using toolkit::testing::InstrumentFile;
using toolkit::testing::Split;
using toolkit::testing::WaveFile;

// Of the 400 instruments, 4 × 24 = 96 are kept for the drum sets, which leaves 304 for List() to
// enter as melodic programs. The product of the two drum counts must not exceed kInstruments, or
// List() would name instruments that are not built.
constexpr int kWaves = 200;
constexpr int kInstruments = 400;
constexpr int kDrumSets = 4;
constexpr int kDrumKeys = 24;

// Because the values rise by one, two tables overlap exactly where their value ranges do, so the
// callers' arguments decide what there is to share. Values past 0xFFFF wrap to 0.
std::vector<std::uint16_t> Ramp(std::size_t length, std::uint16_t from) {
    std::vector<std::uint16_t> table(length);
    for (std::size_t i = 0; i < length; ++i)
        table[i] = static_cast<std::uint16_t>(from + i);
    return table;
}

// Waves of 6,000 to 19,000 samples, one in five 8-bit; instruments of one to three
// splits whose tables come from small pools, so that sharing has something to find.
std::vector<WaveFile> Waves() {
    std::vector<WaveFile> waves;
    for (int i = 0; i < kWaves; ++i) {
        // Wave 0 gets 6000 samples, wave 1 gets 13919, wave 2 gets 6000 + 15838 % 13000 = 8838.
        // 7919 and 13000 have no common factor, so the 200 lengths all differ and the sort below,
        // though not stable, has only one possible result.
        const std::uint32_t length = 6000 + static_cast<std::uint32_t>((i * 7919) % 13000);
        waves.push_back(toolkit::testing::MakeWave("wave" + std::to_string(i), length, i % 30, i % 5 == 0 ? 8 : 16));
    }
    // The bank keeps its waves longest first.
    std::sort(waves.begin(), waves.end(),
              [](const WaveFile& a, const WaveFile& b) { return a.samples.size() > b.samples.size(); });
    return waves;
}

// Everything is derived from i and s with remainders, so each run of the benchmark builds the same
// instruments and the checksums of two runs can be compared.
InstrumentFile Instrument(int i, const std::vector<WaveFile>& waves) {
    // The ranges are chosen to nest: 8-23 and 20-27 lie within 0-31, and 104-115 within 100-123,
    // while 300-331 stands alone. Sharing thus meets both equal tables and tables that are part of
    // another.
    const std::vector<std::vector<std::uint16_t>> keyboards = {Ramp(32, 0), Ramp(16, 8), Ramp(8, 20), Ramp(24, 100),
                                                               Ramp(12, 104), Ramp(32, 300)};
    std::vector<Split> splits(1 + i % 3);
    std::vector<const WaveFile*> used;
    for (std::size_t s = 0; s < splits.size(); ++s) {
        Split& split = splits[s];
        // The high byte advances by 40 per split and the low byte covers 0 to 0x7F: split 1 runs
        // from 0x2800 to 0x4F7F. With at most three splits the ranges end at 0x777F and do not
        // overlap.
        split.start = static_cast<std::uint16_t>(s * 40 << 8);
        split.stop = static_cast<std::uint16_t>((s * 40 + 39) << 8 | 0x7F);
        split.voice.keyboards = {keyboards[(i + s) % keyboards.size()]};
        // The second table is three places further on in a pool of six, so it is never the same as
        // the first: instrument 4, split 0 takes tables 4 and 1.
        if ((i + s) % 4 == 0)
            split.voice.keyboards.push_back(keyboards[(i + s + 3) % keyboards.size()]);
        split.voice.lfos = {{static_cast<std::uint16_t>(0x100 + i % 4), 0x2000}};
        // Starts are four apart, the length of a table, so different envelopes have no value in
        // common and only equal ones can match. This one is the same for all splits of an
        // instrument; the next also varies with the split.
        split.voice.envelopes[0] = Ramp(4, static_cast<std::uint16_t>(0x500 + (i % 6) * 4));
        split.voice.envelopes[2] = Ramp(4, static_cast<std::uint16_t>(0x700 + ((i + s) % 5) * 4));
        // One wave is added per split, in split order. The step of three keeps neighbouring
        // instruments on different waves until the index wraps: instrument 67, split 0 takes 201 %
        // 200 = wave 1.
        used.push_back(&waves[static_cast<std::size_t>(i * 3 + static_cast<int>(s)) % waves.size()]);
    }
    return toolkit::testing::MakeInstrument("ins" + std::to_string(i), used, splits);
}

std::string List() {
    std::string list;
    // The names must match those given in Instrument(). Programs run to 127 before the second
    // number rises: instrument 303 gives "ins303 $ins 47,2".
    for (int i = 0; i < kInstruments - kDrumSets * kDrumKeys; ++i)
        list += "ins" + std::to_string(i) + " $ins " + std::to_string(i % 128) + "," + std::to_string(i / 128) + "\n";
    for (int d = 0; d < kDrumSets; ++d) {
        // The last number is inclusive: 35 to 58 is 24 keys, matching the 24 names that follow.
        // Set 1 starts at ins328, and set 3 ends at ins399, the last instrument.
        list += "Drm" + std::to_string(d) + " $drm " + std::to_string(d * 8) + ",35," + std::to_string(34 + kDrumKeys) + "\n";
        for (int k = 0; k < kDrumKeys; ++k)
            list += "ins" + std::to_string(kInstruments - kDrumSets * kDrumKeys + d * kDrumKeys + k) + "\n";
        list += "$end\n";
    }
    return list;
}

struct Figures {
    double seconds = 0;
    std::uintmax_t size = 0;
    toolkit::CompiledBank bank;
    std::uint64_t checksum = 0;
};

// The directory must end in a separator, since file names are simply appended. Each call
// overwrites the bench.94b of the one before, and figures is complete only when the result is
// true.
bool Compile(const std::string& directory, bool optimise, Figures& figures) {
    toolkit::CompileOutput output;
    output.messages = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
    toolkit::CompileSettings settings;
    settings.workDirectory = directory;
    settings.optimise = optimise;
    toolkit::BankCompiler compiler(settings, output);
    toolkit::FileSource source;
    if (!source.Open(directory + "bench.94k"))
        return false;
    // The clock covers Convert() alone; opening the description before it and reading the result
    // back after it are not counted.
    const auto start = std::chrono::steady_clock::now();
    const bool ok = compiler.Convert(source, directory + "bench.94b", false, 0);
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok)
        return false;
    toolkit::FileSource result;
    common::Bytes data;
    std::string error;
    // Reading the bank back supplies the page and relocation counts, and keeps a time from being
    // reported for a result that does not parse.
    if (!result.Open(directory + "bench.94b") || !toolkit::ReadAll(result, data) ||
        !toolkit::ReadCompiledBank(data.data(), data.size(), "bench.94b", figures.bank, error)) {
        std::fprintf(stderr, "compiled bank does not read back: %s\n", error.c_str());
        return false;
    }
    figures.size = data.size();
    figures.checksum = 0xcbf29ce484222325ull;  // FNV-1a: a changed output shows in the figures
    for (std::uint8_t byte : data)
        figures.checksum = (figures.checksum ^ byte) * 0x100000001b3ull;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Text that is not a number gives 0, which is raised to 1: without a run, the figures would
    // stay zero and the throughput would divide by zero.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quadrel_compile_bench_" + std::to_string(common::CurrentProcessId()));
    std::filesystem::create_directories(folder);
    // Joining an empty name adds the trailing separator that Compile() relies on.
    const std::string directory = (folder / "").string();

    const std::vector<WaveFile> waves = Waves();
    std::vector<InstrumentFile> instruments;
    for (int i = 0; i < kInstruments; ++i)
        instruments.push_back(Instrument(i, waves));
    const common::Bytes description = toolkit::testing::BuildUserBank(instruments, waves, List());
    toolkit::FileSink file;
    // The file is closed here because Compile() opens it again by name.
    if (description.empty() || !file.Create(directory + "bench.94k") ||
        !file.Write(description.data(), description.size()) || !file.Close()) {
        std::fprintf(stderr, "cannot write the description in %s\n", directory.c_str());
        return 1;
    }
    std::size_t waveBytes = 0;
    for (const WaveFile& wave : waves)
        waveBytes += 2 * wave.samples.size();
    // The throughput is measured against the description, not the compiled bank, so both cases
    // divide the same size and differ only by their time.
    const double megabytes = description.size() / 1e6;
    std::printf("description: %.2f MB (%d waves, %.2f MB of samples; %d instruments, %d drum sets)\n", megabytes,
                kWaves, waveBytes / 1e6, kInstruments, kDrumSets);

    for (const bool optimise : {false, true}) {
        Figures best;
        for (int run = 0; run < runs; ++run) {
            Figures figures;
            if (!Compile(directory, optimise, figures))
                return 1;
            // The first run is taken unconditionally, as no time is below the initial 0. Figures
            // are copied whole, so the size and checksum printed belong to the fastest run.
            if (run == 0 || figures.seconds < best.seconds)
                best = figures;
        }
        std::printf("sharing %-3s: %7.1f ms  %6.1f MB/s  compiled %llu bytes (PARA %u bytes in %u pages, SAMP %u bytes "
                    "in %u pages, %zu relocations, FNV-1a %016llx)\n",
                    optimise ? "on" : "off", best.seconds * 1000, megabytes / best.seconds,
                    static_cast<unsigned long long>(best.size), best.bank.paraSize, best.bank.ParameterPages(),
                    best.bank.sampSize, best.bank.SamplePages(), best.bank.relocations.size(),
                    static_cast<unsigned long long>(best.checksum));
    }
    std::filesystem::remove_all(folder);
    return 0;
}
