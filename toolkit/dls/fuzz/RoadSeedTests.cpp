// The road targets over their seeds, which they must accept, and over a few cuts and
// byte changes of them, which they must survive (a whole road per input, so a sample).
#include <gtest/gtest.h>

#include "RoadTargets.h"

namespace toolkit::fuzz {
namespace {

TEST(RoadFuzzSeeds, AcceptedWholeAndSurvivedCutOrChanged) {
    for (const RoadTarget& target : RoadTargets()) {
        const auto seeds = RoadSeeds(target.name);
        EXPECT_FALSE(seeds.empty()) << target.name;
        for (const auto& [name, data] : seeds) {
            EXPECT_TRUE(target.run(data.data(), data.size())) << target.name << " " << name;
            for (std::size_t size : {std::size_t{0}, data.size() / 2, data.size() - 1})
                EXPECT_FALSE(target.run(data.data(), size)) << target.name << " " << name << " cut at " << size;
            for (std::size_t at = 0; at < data.size(); at += 61) {
                common::Bytes changed = data;
                changed[at] ^= 0xFF;
                target.run(changed.data(), changed.size());
            }
        }
    }
}

} // namespace
} // namespace toolkit::fuzz
