// The requests of the card's outputs on its pipe: the mixer, the wave outputs and the
// game port. Bodies, little-endian:
//   MixerState    nothing                          -> u32 n, n x (u32 id, u32 left, u32 right,
//                                                     u32 changes, u32 name bytes, name)
//   MixerSet      u32 id, u32 channels (1 or 2), u32 left, u32 right -> nothing (journaled)
//   WavePlay      u32 output, u32 channels (1 or 2), u32 n, n x i16 -> nothing; the holder only
//   WaveRecording u32 output, u32 first frame      -> u32 frames kept, u32 n, n x 4 x i16
//                                                     (as many as fit one frame)
//   WaveClear     u32 output (0xFFFFFFFF: all)     -> nothing
//   GamePortState nothing                          -> u32 present, u32 x, u32 y, u32 buttons
//   GamePortSet   u32 present, u32 x, u32 y, u32 buttons -> nothing
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "CardDeviceRequests.h"
#include "CardDevices.h"
#include "CardGamePort.h"
#include "CardMixer.h"
#include "CardWaveOutputs.h"

namespace card {

constexpr uint32_t kMixerState = cardmodel::RequestCode(0xE90);
constexpr uint32_t kMixerSet = cardmodel::RequestCode(0xE91);
constexpr uint32_t kWavePlay = cardmodel::RequestCode(0xE92);
constexpr uint32_t kWaveRecording = cardmodel::RequestCode(0xE93);
constexpr uint32_t kWaveClear = cardmodel::RequestCode(0xE94);
constexpr uint32_t kGamePortState = cardmodel::RequestCode(0xE95);
constexpr uint32_t kGamePortSet = cardmodel::RequestCode(0xE96);
constexpr uint32_t kAllWaveOutputs = 0xFFFFFFFF;
// The most samples one WavePlay carries, and frames one WaveRecording answer.
constexpr size_t kMaxWaveSamples = 0x8000;
constexpr size_t kMaxRecordingFrames = 0x2000;

void EncodeMixerState(const std::vector<MixerControl>& controls, std::vector<uint8_t>& out);
bool DecodeMixerState(common::ByteReader& in, std::vector<MixerControl>& controls);

void EncodeGamePort(const GamePortState& state, std::vector<uint8_t>& out);
bool DecodeGamePort(common::ByteReader& in, GamePortState& state);

// What the outputs' requests act on: the wave outputs' holders are the card's devices',
// and `gains` gives a wave output's speaker gains (its wave channel) when a sample comes.
struct CardOutputs {
    CardMixer& mixer;
    CardWaveOutputs& waves;
    CardGamePort& gamePort;
    CardDevices& devices;
    std::function<SpeakerGains(uint32_t output)> gains;
};

// Hands the output requests' handlers to `install` (the card's dispatch table), as
// InstallCardDevices does.
void InstallCardOutputs(const CardOutputs& outputs,
                        const std::function<void(uint32_t code, bool journaled, cardmodel::ConnectionHandler handler)>& install);

} // namespace card
