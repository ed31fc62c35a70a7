// Writes the road targets' seed corpora: OUTDIR/<target>/<seed>.
#include "RoadTargets.h"
#include "SeedCorpus.h"

int main(int argc, char** argv) {
    return fuzz_support::WriteSeedCorpus(argc, argv, toolkit::fuzz::RoadTargets(), toolkit::fuzz::RoadSeeds);
}
