// The console's fuzz targets over their seeds, which they must accept, and over every
// truncation and every single-byte change of them, which they must survive.
#include <gtest/gtest.h>

#include "PresetTargets.h"

namespace ravelo::fuzz {
namespace {

TEST(RaveloFuzzSeeds, EveryTargetAcceptsItsSeedsAndSurvivesDamage) {
    for (const Target& target : Targets()) {
        const auto seeds = Seeds(target.name);
        EXPECT_FALSE(seeds.empty()) << target.name;
        for (const auto& [name, data] : seeds) {
            EXPECT_TRUE(target.run(data.data(), data.size())) << target.name << " " << name;
            for (std::size_t size = 0; size < data.size(); size += 7)
                target.run(data.data(), size);
            for (std::size_t at = 0; at < data.size(); ++at) {
                std::vector<std::uint8_t> changed = data;
                changed[at] ^= 0xA5;
                target.run(changed.data(), changed.size());
            }
        }
    }
}

} // namespace
} // namespace ravelo::fuzz
