// The native tests' replay of fuzz seeds: each seed whole, which the target must accept,
// then cut short and with single bytes changed, which it must survive.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FuzzTarget.h"

namespace fuzz_support {

using Seed = std::pair<std::string, std::vector<std::uint8_t>>;

// The lengths below `size` a seed is cut to: 0, step, 2 step...
inline std::function<std::vector<std::size_t>(std::size_t)> CutsEvery(std::size_t step) {
    return [step](std::size_t size) {
        std::vector<std::size_t> cuts;
        for (std::size_t cut = 0; cut < size; cut += step)
            cuts.push_back(cut);
        return cuts;
    };
}

struct ReplayRules {
    std::function<std::vector<std::size_t>(std::size_t size)> cuts = CutsEvery(1);
    bool cutsRefused = false;    // every cut must be refused
    std::size_t changeFrom = 0;  // the first byte changed...
    std::size_t changeStep = 1;  // ...and the distance to the next
    std::uint8_t changeMask = 0; // each changed byte is XORed with it; 0 changes none
    std::string refusedSeed;     // a seed the target must refuse whole
};

// Each cut is a buffer of its own length, so a read past the end is caught.
inline void ReplaySeeds(const char* target, bool (*run)(const std::uint8_t*, std::size_t),
                        const std::vector<Seed>& seeds, const ReplayRules& rules) {
    EXPECT_FALSE(seeds.empty()) << target;
    for (const auto& [name, data] : seeds) {
        EXPECT_EQ(run(data.data(), data.size()), name != rules.refusedSeed) << target << " " << name;
        for (std::size_t size : rules.cuts(data.size())) {
            const std::vector<std::uint8_t> cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size));
            const bool accepted = run(cut.data(), cut.size());
            if (rules.cutsRefused) {
                EXPECT_FALSE(accepted) << target << " " << name << " cut at " << size;
            }
        }
        for (std::size_t at = rules.changeFrom; rules.changeMask != 0 && at < data.size(); at += rules.changeStep) {
            std::vector<std::uint8_t> changed = data;
            changed[at] ^= rules.changeMask;
            run(changed.data(), changed.size());
        }
    }
}

// Every target of a folder over the seeds `seeds(name)` gives it.
template <typename Seeds>
void ReplayTargets(const std::vector<Target>& targets, Seeds seeds, const ReplayRules& rules) {
    for (const Target& target : targets)
        ReplaySeeds(target.name, target.run, seeds(target.name), rules);
}

} // namespace fuzz_support
