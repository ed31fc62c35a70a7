// ravelo_fuzz_seeds DIR: writes each target's seeds into DIR/<target>/.
#include "PresetTargets.h"
#include "SeedCorpus.h"

int main(int argc, char** argv) {
    return fuzz_support::WriteSeedCorpus(argc, argv, ravelo::fuzz::Targets(), ravelo::fuzz::Seeds);
}
