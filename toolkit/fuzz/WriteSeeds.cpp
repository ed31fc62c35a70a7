// Writes the seed corpus of every fuzz target: OUTDIR/<target>/<seed>.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Targets.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: toolkit_fuzz_seeds OUTDIR\n", stderr);
        return 2;
    }
    for (const toolkit::fuzz::Target& target : toolkit::fuzz::Targets()) {
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / target.name;
        std::filesystem::create_directories(dir);
        for (const auto& [name, data] : toolkit::fuzz::Seeds(target.name)) {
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
