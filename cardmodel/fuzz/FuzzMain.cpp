// libFuzzer entry of the reply target.
#include "ReplyTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cardmodel::fuzz::DriverReply(data, size);
    return 0;
}
