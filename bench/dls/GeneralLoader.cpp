// The yardstick of the conversion benchmark: a general DLS library (libgig, Debian's
// libgig-dev) loading a collection the way a player does, every instrument with its
// regions and articulation and every wave with its samples. Only the benchmark builds it;
// the toolkit does not use the library.
//   dls_general_load FILE.dls
#include <cstdio>
#include <exception>

#include <libgig/DLS.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.dls\n", argv[0]);
        return 2;
    }
    try {
        RIFF::File riff(argv[1]);
        DLS::File dls(&riff);
        unsigned long regions = 0, samples = 0;
        unsigned long long bytes = 0;
        for (DLS::Instrument* instrument = dls.GetFirstInstrument(); instrument != nullptr;
             instrument = dls.GetNextInstrument())
            for (DLS::Region* region = instrument->GetFirstRegion(); region != nullptr;
                 region = instrument->GetNextRegion()) {
                ++regions;
                static_cast<void>(region->GetSample());
            }
        for (DLS::Sample* sample = dls.GetFirstSample(); sample != nullptr; sample = dls.GetNextSample()) {
            if (sample->LoadSampleData() == nullptr && sample->GetSize() != 0) {
                std::fprintf(stderr, "%s: a wave's samples could not be read\n", argv[1]);
                return 1;
            }
            bytes += sample->GetSize() * sample->FrameSize;
            ++samples;
        }
        std::printf("%lu regions, %lu waves, %llu sample bytes\n", regions, samples, bytes);
    } catch (const RIFF::Exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.Message.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
