// The card's output in real time: a thread renders, every 10 ms, what the wall clock
// says is due (so captures and played pieces run at their speed), and plays it on the
// system's wave output when there is one.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <fw/WorkerThread.h>

#include <array>
#include <vector>

#include "card/VirtualCard.h"

namespace card {

class CCardSpeaker : private fw::CWorkerThread {
public:
    explicit CCardSpeaker(VirtualCard& card) : card_(card) {}
    ~CCardSpeaker() override { Stop(); }
    CCardSpeaker(const CCardSpeaker&) = delete;
    CCardSpeaker& operator=(const CCardSpeaker&) = delete;

    // Starts rendering; opens the system's wave output when one exists. False with the
    // system's last error when the thread cannot start.
    bool Start();
    // Signal, wait, close; the wave output is closed too.
    void Stop();
    // A system wave output is open (else the output only goes to captures).
    bool Playing() const { return wave_ != nullptr; }

private:
    static constexpr size_t kBuffers = 8;
    static constexpr size_t kBufferFrames = 4410;  // 100 ms

    DWORD Run() override;
    void OpenWave();
    void Play(const int16_t* stereo, size_t frames);
    void CloseWave();

    VirtualCard& card_;
    HWAVEOUT wave_ = nullptr;
    std::array<WAVEHDR, kBuffers> headers_{};
    std::array<std::vector<int16_t>, kBuffers> buffers_;
};

} // namespace card
