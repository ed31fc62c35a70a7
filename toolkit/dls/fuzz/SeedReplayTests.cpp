// The DLS fuzz target over its seeds, which it must accept, over every truncation of
// them and over single-byte changes of every byte, which it must survive.
#include <gtest/gtest.h>

#include "DlsTarget.h"
#include "SoundFontTarget.h"

namespace toolkit::dls::fuzz {
namespace {

TEST(DlsFuzzSeeds, AcceptedWholeAndSurvivedCutOrChanged) {
    const auto seeds = Seeds();
    ASSERT_FALSE(seeds.empty());
    for (const auto& [name, data] : seeds) {
        EXPECT_TRUE(ReadCollection(data.data(), data.size())) << name;
        for (std::size_t size = 0; size < data.size(); ++size)
            EXPECT_FALSE(ReadCollection(data.data(), size)) << name << " cut at " << size;
        common::Bytes changed = data;
        for (std::size_t i = 0; i < changed.size(); ++i) {
            const std::uint8_t kept = changed[i];
            changed[i] = static_cast<std::uint8_t>(kept ^ 0xFF);
            ReadCollection(changed.data(), changed.size());
            changed[i] = kept;
        }
    }
}

TEST(SoundFontFuzzSeeds, AcceptedWholeAndSurvivedCutOrChanged) {
    const auto seeds = sf2::fuzz::Seeds();
    ASSERT_FALSE(seeds.empty());
    for (const auto& [name, data] : seeds) {
        EXPECT_TRUE(sf2::fuzz::ReadFont(data.data(), data.size())) << name;
        for (std::size_t size = 0; size < data.size(); ++size)
            EXPECT_FALSE(sf2::fuzz::ReadFont(data.data(), size)) << name << " cut at " << size;
        common::Bytes changed = data;
        for (std::size_t i = 0; i < changed.size(); ++i) {
            const std::uint8_t kept = changed[i];
            changed[i] = static_cast<std::uint8_t>(kept ^ 0xFF);
            sf2::fuzz::ReadFont(changed.data(), changed.size());
            changed[i] = kept;
        }
    }
}

} // namespace
} // namespace toolkit::dls::fuzz
