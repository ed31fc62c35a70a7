/*
 * Decodes play and capture requests and carries them to the synthesizer and the capture buffer.
 * Play requests put events on the synthesizer's clock, measured from a piece start that the play
 * handler keeps between requests. Capture's lock lets the output be fed while requests start or
 * read a recording. The handlers hold references, so the synthesizer and the capture must outlive
 * them.
 */
#include "synth/SynthRequests.h"

#include <algorithm>
#include <memory>

#include "CardDeviceRequests.h"
#include "cardmodel/CardFrame.h"

namespace card::synth {

using common::ByteReader;

void Capture::Start(uint32_t frames) {
    std::lock_guard<std::mutex> lock(lock_);
    remaining_ = frames;
    kept_.clear();
}

void Capture::Feed(const int16_t* stereo, size_t frames) {
    std::lock_guard<std::mutex> lock(lock_);
    // Once the count reaches zero, n is 0 and further output is dropped until the next Start.
    const size_t n = std::min<size_t>(frames, remaining_);
    kept_.insert(kept_.end(), stereo, stereo + 2 * n);
    remaining_ -= static_cast<uint32_t>(n);
}

void Capture::Take(size_t most, std::vector<int16_t>& stereo, uint32_t& remaining) {
    std::lock_guard<std::mutex> lock(lock_);
    const size_t n = std::min(most, kept_.size() / 2);
    stereo.assign(kept_.begin(), kept_.begin() + 2 * n);
    kept_.erase(kept_.begin(), kept_.begin() + 2 * n);
    remaining = remaining_;
}

void InstallSynth(Synth& synth, Capture& capture,
                  const std::function<void(uint32_t code, cardmodel::FrameHandler handler)>& install) {
    // Where the piece being played began on the synthesizer's clock.
    auto pieceStart = std::make_shared<uint64_t>(0);
    install(kSynthPlay, [&synth, pieceStart](ByteReader& in, common::Bytes&) {
        uint32_t flags = 0;
        std::vector<midi::Event> events;
        if (!in.U32(flags) || flags > kPlayNewPiece || !ReadEvents(in, events) || !in.AtEnd())
            return cardmodel::kErrorInvalidParameter;
        // Checked before anything is scheduled, so a refused request leaves the queue and the
        // piece start untouched.
        if (!std::all_of(events.begin(), events.end(),
                         [](const midi::Event& e) { return midi::IsShortMessage(e.status, e.data1, e.data2); }))
            return cardmodel::kErrorInvalidParameter;
        if (flags & kPlayNewPiece)
            *pieceStart = synth.Clock() + kPlayLeadFrames;
        // Widened to 64 bits before multiplying, since 100,000 ms x 44,100 overflows 32. A stamp
        // of 1500 falls 66,150 frames after the start.
        for (const midi::Event& e : events)
            synth.Schedule(*pieceStart + uint64_t(e.stamp) * kSampleRate / 1000, e);
        return 0u;
    });
    install(kCaptureStart, [&capture](ByteReader& in, common::Bytes&) {
        uint32_t frames = 0;
        if (!in.U32(frames) || !in.AtEnd() || frames > kMaxCaptureFrames)
            return cardmodel::kErrorInvalidParameter;
        capture.Start(frames);
        return 0u;
    });
    install(kCaptureRead, [&capture](ByteReader& in, common::Bytes& out) {
        if (!in.AtEnd())
            return cardmodel::kErrorInvalidParameter;
        std::vector<int16_t> stereo;
        uint32_t remaining = 0;
        // A remaining count of 0 means recording is over, not that the buffer is empty; kept
        // frames may need more reads.
        capture.Take(kMaxReadFrames, stereo, remaining);
        common::PutU32(out, remaining);
        common::PutU32(out, static_cast<uint32_t>(stereo.size() / 2));
        for (int16_t s : stereo)
            common::PutU16(out, static_cast<uint16_t>(s));
        return 0u;
    });
}

} // namespace card::synth
