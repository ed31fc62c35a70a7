// The console's fuzz targets over their seeds, which they must accept, and over every
// seventh truncation and every single-byte change of them, which they must survive.
#include <gtest/gtest.h>

#include "PresetTargets.h"
#include "SeedReplay.h"

namespace ravelo::fuzz {
namespace {

TEST(RaveloFuzzSeeds, EveryTargetAcceptsItsSeedsAndSurvivesDamage) {
    fuzz_support::ReplayRules rules;
    rules.cuts = fuzz_support::CutsEvery(7);
    rules.changeMask = 0xA5;
    fuzz_support::ReplayTargets(Targets(), Seeds, rules);
}

} // namespace
} // namespace ravelo::fuzz
