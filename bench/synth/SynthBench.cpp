// The card's synthesizer against the clock: the real fixture bank placed in a card, 32
// voices held, ten seconds rendered in 512-frame blocks on this thread. Prints the
// voices that sounded, the time taken and its ratio to the audio's own length.
//   synth_bench WORKDIR BANK.dls
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "Bankc.h"
#include "card/VirtualCard.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: synth_bench WORKDIR BANK.dls\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    const std::string bank = (std::filesystem::path(argv[1]) / "bench.94b").string();
    std::string err;
    if (bankc::Run({argv[2], bank}, [](const std::string&) {}, [&](const std::string& s) { err += s; }) !=
        bankc::kCompiled) {
        std::fprintf(stderr, "synth_bench: %s\n", err.c_str());
        return 1;
    }
    card::VirtualCard card(64);
    std::string why;
    if (card.LoadBank(std::u16string(bank.begin(), bank.end()), &why) > 7) {
        std::fprintf(stderr, "synth_bench: %s\n", why.c_str());
        return 1;
    }
    // Four channels of held notes on the fixture's sounds (GS variations of 120-127).
    const uint8_t programs[4] = {120, 122, 124, 125};
    for (uint8_t c = 0; c < 4; ++c) {
        card.Synth().Post({midi::kAtOnce, static_cast<uint8_t>(0xB0 | c), 0, 1});
        card.Synth().Post({midi::kAtOnce, static_cast<uint8_t>(0xC0 | c), programs[c], 0});
        for (uint8_t k = 0; k < 8; ++k)
            card.Synth().Post({midi::kAtOnce, static_cast<uint8_t>(0x90 | c), static_cast<uint8_t>(48 + 3 * k), 100});
    }
    constexpr size_t kBlock = 512;
    constexpr double kSeconds = 10.0;
    const size_t blocks = static_cast<size_t>(kSeconds * card::synth::kSampleRate / kBlock);
    std::vector<int16_t> out(2 * kBlock);
    size_t fewest = card::synth::kMaxVoices;
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    for (size_t b = 0; b < blocks; ++b) {
        card.RenderAudio(kBlock, out.data());
        fewest = std::min(fewest, card.Synth().ActiveVoices());
    }
    const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double audio = double(blocks * kBlock) / card::synth::kSampleRate;
    std::printf("%zu voices (at least %zu throughout), %.1f s of audio rendered in %.3f s (cpu %.3f s): "
                "%.4f of real time\n",
                card::synth::kMaxVoices, fewest, audio, wall, cpu, cpu / audio);
    return 0;
}
