// The DLS fuzz target over its seeds, which it must accept, over every truncation of
// them and over single-byte changes of every byte, which it must survive.
#include <gtest/gtest.h>

#include "DlsTarget.h"
#include "SeedReplay.h"
#include "SoundFontTarget.h"

namespace toolkit::dls::fuzz {
namespace {

fuzz_support::ReplayRules CutOrChanged() {
    fuzz_support::ReplayRules rules;
    rules.cutsRefused = true;
    rules.changeMask = 0xFF;
    return rules;
}

TEST(DlsFuzzSeeds, AcceptedWholeAndSurvivedCutOrChanged) {
    fuzz_support::ReplaySeeds("dls", ReadCollection, Seeds(), CutOrChanged());
}

TEST(SoundFontFuzzSeeds, AcceptedWholeAndSurvivedCutOrChanged) {
    fuzz_support::ReplaySeeds("sf2", sf2::fuzz::ReadFont, sf2::fuzz::Seeds(), CutOrChanged());
}

} // namespace
} // namespace toolkit::dls::fuzz
