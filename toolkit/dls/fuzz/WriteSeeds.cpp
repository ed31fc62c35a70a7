// Writes the seed corpus of the DLS fuzz target into the first folder given and, with a
// second, the SoundFont target's into that one.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "DlsTarget.h"
#include "SoundFontTarget.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s DLS_DIRECTORY [SF2_DIRECTORY]\n", argv[0]);
        return 2;
    }
    std::vector<std::pair<std::filesystem::path, std::pair<std::string, common::Bytes>>> seeds;
    for (auto& seed : toolkit::dls::fuzz::Seeds())
        seeds.push_back({argv[1], seed});
    if (argc == 3)
        for (auto& seed : toolkit::sf2::fuzz::Seeds())
            seeds.push_back({argv[2], seed});
    for (const auto& [folder, seed] : seeds) {
        const auto& [name, data] = seed;
        std::filesystem::create_directories(folder);
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
