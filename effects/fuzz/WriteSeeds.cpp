// ravelo_fuzz_seeds DIR: writes each target's seeds into DIR/<target>/.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "PresetTargets.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: ravelo_fuzz_seeds DIR\n", stderr);
        return 2;
    }
    for (const ravelo::fuzz::Target& target : ravelo::fuzz::Targets()) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / target.name;
        std::filesystem::create_directories(folder);
        for (const auto& [name, data] : ravelo::fuzz::Seeds(target.name)) {
            std::ofstream out(folder / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        }
    }
    return 0;
}
