// libFuzzer entry of the SoundFont reader.
#include "SoundFontTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    toolkit::sf2::fuzz::ReadFont(data, size);
    return 0;
}
