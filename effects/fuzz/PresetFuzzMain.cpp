// libFuzzer entry of one console target; FUZZ_TARGET names its function in PresetTargets.h.
#include "PresetTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ravelo::fuzz::FUZZ_TARGET(data, size);
    return 0;
}
