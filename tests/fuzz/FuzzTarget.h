// What every fuzz target shares: its record in a folder's list of targets, and the
// check of a promise the code under test made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzz_support {

// A target returns whether the input was accepted; a broken promise aborts.
struct Target {
    const char* name;
    bool (*run)(const std::uint8_t* data, std::size_t size);
};

// Aborts, so the fuzzer keeps the input, when a promise is broken.
inline void Check(bool promise) {
    if (!promise)
        std::abort();
}

} // namespace fuzz_support
