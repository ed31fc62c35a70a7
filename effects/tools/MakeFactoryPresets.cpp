// make_factory_presets SOURCE.txt OUT.sfx: writes the factory presets file from its
// readable source (effects/core/FactoryPresets.h); --keys lists the keys and ranges.
// The output is written under a temporary name and renamed when complete.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/FactoryPresets.h"
#include "core/PresetImage.h"

int main(int argc, char** argv) {
    // Checked before the argument count, because this form has one argument and the check below
    // demands two.
    if (argc == 2 && std::string(argv[1]) == "--keys") {
        std::fputs(ravelo::FactoryPresetKeys().c_str(), stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs("usage: make_factory_presets SOURCE.txt OUT.sfx | --keys\n", stderr);
        // Status 2 means wrong usage; 1 means that reading, parsing or writing failed.
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "make_factory_presets: cannot read %s\n", argv[1]);
        return 1;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<ravelo::EffectsPreset> presets;
    std::string error;
    if (!ravelo::ParseFactoryPresets(text, presets, error)) {
        std::fprintf(stderr, "make_factory_presets: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    ravelo::PresetImage image;
    // A preset's slot is its position in the parsed list, so reordering the list renumbers the
    // slots.
    for (size_t i = 0; i < presets.size(); ++i)
        image.Write(static_cast<int>(i), presets[i]);
    const std::vector<uint8_t> bytes = image.Serialise();
    // The temporary name is the output's own plus a suffix, which keeps both in one folder and
    // makes the rename a plain change of name.
    const std::string temporary = std::string(argv[2]) + ".tmp";
    {
        // The inner block closes the stream before the rename, since Windows would refuse to
        // rename a file that is still open here.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open or write leaves the stream in a failed state, so this one test after the
        // flush catches those errors as well.
        if (!out.flush()) {
            std::fprintf(stderr, "make_factory_presets: cannot write %s\n", temporary.c_str());
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "make_factory_presets: cannot write %s\n", argv[2]);
        std::remove(temporary.c_str());
        return 1;
    }
    std::printf("%s: %zu presets\n", argv[2], presets.size());
    return 0;
}
