// Writes the seed corpus of every card fuzz target: OUTDIR/<target>/<seed>.
#include "CardTargets.h"
#include "SeedCorpus.h"

int main(int argc, char** argv) {
    return fuzz_support::WriteSeedCorpus(argc, argv, card::fuzz::Targets(), card::fuzz::Seeds);
}
