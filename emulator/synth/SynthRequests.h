// The synthesizer's requests on the card's pipe, in the card's own request range, and
// the capture of the card's output. Bodies, little-endian; an event is u32 time stamp,
// u8 status, u8 data 1, u8 data 2, u8 0:
//   SynthPlay     u32 flags (1: a new piece, starting now), u32 n, n events
//                 stamped in milliseconds from the piece's start        -> nothing
//   CaptureStart  u32 frames (at most kMaxCaptureFrames)               -> nothing
//   CaptureRead   nothing -> u32 frames still to come, u32 n, n stereo frames (2 x i16)
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "cardmodel/CardFrame.h"
#include "cardmodel/DeviceRequests.h"
#include "common/ByteOrder.h"
#include "synth/Synth.h"

namespace card::synth {

constexpr uint32_t kSynthPlay = cardmodel::RequestCode(0xEA0);
constexpr uint32_t kCaptureStart = cardmodel::RequestCode(0xEA1);
constexpr uint32_t kCaptureRead = cardmodel::RequestCode(0xEA2);

constexpr uint32_t kPlayNewPiece = 1;
constexpr uint32_t kMaxCaptureFrames = 600 * kSampleRate;  // ten minutes
constexpr uint32_t kMaxReadFrames = 16384;                 // one reply frame's worth
constexpr uint32_t kPlayLeadFrames = 2048;                 // a piece starts this far ahead

// The next frames the card renders, kept until read: started by a request, fed by the
// card's output as it renders.
class Capture {
public:
    void Start(uint32_t frames);
    void Feed(const int16_t* stereo, size_t frames);
    // Up to `most` frames of what was kept; `remaining` is what is still to come.
    void Take(size_t most, std::vector<int16_t>& stereo, uint32_t& remaining);

private:
    std::mutex lock_;
    uint32_t remaining_ = 0;
    std::vector<int16_t> kept_;
};

// Hands the requests' handlers to `install` (the card's dispatch table).
void InstallSynth(Synth& synth, Capture& capture,
                  const std::function<void(uint32_t code, cardmodel::FrameHandler handler)>& install);

} // namespace card::synth
