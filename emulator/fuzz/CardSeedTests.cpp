// The card's fuzz targets over their seeds, which they must accept, and over every
// truncation and every single-byte change of them, which they must survive.
#include <gtest/gtest.h>

#include "CardTargets.h"
#include "SeedReplay.h"

namespace card::fuzz {
namespace {

TEST(CardFuzzSeeds, EveryTargetAcceptsItsSeedsAndSurvivesDamage) {
    fuzz_support::ReplayRules rules;
    rules.changeMask = 0xA5;
    fuzz_support::ReplayTargets(Targets(), Seeds, rules);
}

} // namespace
} // namespace card::fuzz
