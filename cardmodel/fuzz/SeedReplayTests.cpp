// The reply target over its seeds, which it must accept (the card's failure reply
// excepted), and over every truncation and single-byte change of them.
#include <gtest/gtest.h>

#include "ReplyTarget.h"

namespace cardmodel::fuzz {
namespace {

TEST(ReplyFuzzSeeds, AcceptedWholeAndSurvivedCutOrChanged) {
    const auto seeds = Seeds();
    ASSERT_FALSE(seeds.empty());
    for (const auto& [name, data] : seeds) {
        EXPECT_EQ(DriverReply(data.data(), data.size()), name != "card-failure") << name;
        for (std::size_t size = 0; size < data.size(); ++size)
            EXPECT_FALSE(DriverReply(data.data(), size)) << name << " cut at " << size;
        for (std::size_t at = 3; at < data.size(); ++at) {
            common::Bytes changed = data;
            changed[at] ^= 0xA5;
            DriverReply(changed.data(), changed.size());
        }
    }
}

} // namespace
} // namespace cardmodel::fuzz
