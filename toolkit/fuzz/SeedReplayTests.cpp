// Every fuzz target over its seeds, which it must accept, and over every truncation of
// them, which it must survive; built natively with the sanitizers.
#include <gtest/gtest.h>

#include "Targets.h"

namespace toolkit::fuzz {
namespace {

TEST(FuzzSeeds, EveryTargetAcceptsItsSeedsAndSurvivesTheirTruncations) {
    for (const Target& target : Targets()) {
        const auto seeds = Seeds(target.name);
        EXPECT_FALSE(seeds.empty()) << target.name;
        for (const auto& [name, data] : seeds) {
            EXPECT_TRUE(target.run(data.data(), data.size())) << target.name << " " << name;
            for (std::size_t size = 0; size < data.size(); ++size) {
                const common::Bytes cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size));
                target.run(cut.data(), cut.size());
            }
        }
    }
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
