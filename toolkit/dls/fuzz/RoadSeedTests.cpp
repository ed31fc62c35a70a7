// The road targets over their seeds, which they must accept, and over a few cuts and
// byte changes of them, which they must survive (a whole road per input, so a sample).
#include <gtest/gtest.h>

#include "RoadTargets.h"
#include "SeedReplay.h"

namespace toolkit::fuzz {
namespace {

TEST(RoadFuzzSeeds, AcceptedWholeAndSurvivedCutOrChanged) {
    fuzz_support::ReplayRules rules;
    rules.cuts = [](std::size_t size) { return std::vector<std::size_t>{0, size / 2, size - 1}; };
    rules.cutsRefused = true;
    rules.changeStep = 61;
    rules.changeMask = 0xFF;
    fuzz_support::ReplayTargets(RoadTargets(), RoadSeeds, rules);
}

} // namespace
} // namespace toolkit::fuzz
