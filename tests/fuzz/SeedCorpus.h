// The main of every fuzz seed writer: each target's seeds as OUTDIR/<target>/<seed>.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz_support {

// `targets` holds records with a `name`; `seeds(name)` gives (file name, bytes) pairs.
template <typename Targets, typename Seeds>
int WriteSeedCorpus(int argc, char** argv, const Targets& targets, Seeds seeds) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    for (const auto& target : targets) {
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / target.name;
        std::filesystem::create_directories(dir);
        for (const auto& [name, data] : seeds(target.name)) {
            std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            if (!out) {
                std::fprintf(stderr, "cannot write %s\n", (dir / name).string().c_str());
                return 1;
            }
        }
    }
    return 0;
}

} // namespace fuzz_support
