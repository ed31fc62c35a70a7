// The requests of the card's mixer (and, in the card's own request range, its other
// outputs) on its pipe. Bodies, little-endian:
//   MixerState  nothing                               -> u32 n, n x (u32 id, u32 left, u32 right,
//                                                        u32 changes, u32 name bytes, name)
//   MixerSet    u32 id, u32 channels (1 or 2), u32 left, u32 right -> nothing (journaled)
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "CardDeviceRequests.h"
#include "CardMixer.h"

namespace card {

constexpr uint32_t kMixerState = cardmodel::RequestCode(0xE90);
constexpr uint32_t kMixerSet = cardmodel::RequestCode(0xE91);

void EncodeMixerState(const std::vector<MixerControl>& controls, std::vector<uint8_t>& out);
bool DecodeMixerState(common::ByteReader& in, std::vector<MixerControl>& controls);

// Hands the output requests' handlers to `install` (the card's dispatch table), as
// InstallCardDevices does.
void InstallCardOutputs(CardMixer& mixer,
                        const std::function<void(uint32_t code, bool journaled, DeviceHandler handler)>& install);

} // namespace card
