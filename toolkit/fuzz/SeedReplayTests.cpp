// Every fuzz target over its seeds, which it must accept, and over every truncation of
// them, which it must survive; built natively with the sanitizers.
#include <gtest/gtest.h>

#include "SeedReplay.h"
#include "Targets.h"

namespace toolkit::fuzz {
namespace {

TEST(FuzzSeeds, EveryTargetAcceptsItsSeedsAndSurvivesTheirTruncations) {
    fuzz_support::ReplayTargets(Targets(), Seeds, fuzz_support::ReplayRules());
}

TEST(FuzzSeeds, TruncatedBanksAreRefused) {
    // Every chunk length is checked, so no proper prefix of a compiled bank reads except
    // the PRIO chunk alone.
    for (const auto& [name, data] : Seeds("compiled_bank"))
        for (std::size_t size = 0; size < data.size(); ++size)
            EXPECT_EQ(CompiledBank(data.data(), size), size == 18) << name << " cut at " << size;
}

} // namespace
} // namespace toolkit::fuzz
