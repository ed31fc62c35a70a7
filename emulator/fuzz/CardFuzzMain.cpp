// libFuzzer entry of one card target; FUZZ_TARGET names its function in CardTargets.h.
#include "CardTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    card::fuzz::FUZZ_TARGET(data, size);
    return 0;
}
