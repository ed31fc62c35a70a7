// Writes the seed corpus of every fuzz target: OUTDIR/<target>/<seed>.
#include "SeedCorpus.h"
#include "Targets.h"

int main(int argc, char** argv) {
    return fuzz_support::WriteSeedCorpus(argc, argv, toolkit::fuzz::Targets(), toolkit::fuzz::Seeds);
}
