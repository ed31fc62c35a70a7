// libFuzzer entry of one road target; FUZZ_TARGET names its function in RoadTargets.h.
#include "RoadTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    toolkit::fuzz::FUZZ_TARGET(data, size);
    return 0;
}
