// The reply target over its seeds, which it must accept (the card's failure reply
// excepted), and over every truncation and single-byte change of them.
#include <gtest/gtest.h>

#include "ReplyTarget.h"
#include "SeedReplay.h"

namespace cardmodel::fuzz {
namespace {

TEST(ReplyFuzzSeeds, AcceptedWholeAndSurvivedCutOrChanged) {
    fuzz_support::ReplayRules rules;
    rules.cutsRefused = true;
    rules.changeFrom = 3;  // after the request's kind and count
    rules.changeMask = 0xA5;
    rules.refusedSeed = "card-failure";
    fuzz_support::ReplaySeeds("driver_replies", DriverReply, Seeds(), rules);
}

} // namespace
} // namespace cardmodel::fuzz
