// libFuzzer entry of the DLS reader.
#include "DlsTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    toolkit::dls::fuzz::ReadCollection(data, size);
    return 0;
}
