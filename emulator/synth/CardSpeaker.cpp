/*
 * Renders the card's audio at the pace of the performance counter and hands it to the system's
 * wave output if one opened. Start opens the output before the thread runs, and Stop ends the
 * thread before closing it, so the worker has the wave handle and buffers to itself while it runs.
 * Rendering goes on without an output, because the card's own clock depends on it.
 */
#include "synth/CardSpeaker.h"

#include <algorithm>
#include <cstring>

namespace card {

namespace {

constexpr DWORD kTickMs = 10;
constexpr uint64_t kMostBehind = synth::kSampleRate;  // a second: beyond it, skip ahead

} // namespace

bool CCardSpeaker::Start() {
    if (IsCreated())
        return true;
    OpenWave();
    if (Create() && Resume())
        return true;
    // Saved first, as the cleanup calls below may replace the thread's last error.
    const DWORD error = GetLastError();
    CWorkerThread::Stop();
    CloseWave();
    SetLastError(error);
    return false;
}

void CCardSpeaker::Stop() {
    if (!IsCreated())
        return;
    CWorkerThread::Stop();
    CloseWave();
}

DWORD CCardSpeaker::Run() {
    LARGE_INTEGER frequency{}, start{}, now{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    uint64_t rendered = 0;
    std::vector<int16_t> block(2 * kBufferFrames);
    // The wait is both the tick and the stop check: a timeout means no stop was asked for.
    while (WaitForSingleObject(GetStopEvent(), kTickMs) == WAIT_TIMEOUT) {
        QueryPerformanceCounter(&now);
        // Counted from the start rather than from the last tick, so rounding does not add up.
        // Multiplying before dividing keeps spans under a second from becoming 0.
        const uint64_t due = static_cast<uint64_t>(now.QuadPart - start.QuadPart) * synth::kSampleRate /
                             static_cast<uint64_t>(frequency.QuadPart);
        // After a stall of 3 seconds, due is about 132300 frames ahead; all but the last 4410 are
        // skipped instead of being rendered in a burst.
        if (due > rendered + kMostBehind)
            rendered = due - kBufferFrames;  // the process was held up: what is lost is lost
        while (rendered < due) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(due - rendered, kBufferFrames));
            card_.RenderAudio(n, block.data());
            Play(block.data(), n);
            rendered += n;
        }
    }
    return 0;
}

void CCardSpeaker::OpenWave() {
    if (waveOutGetNumDevs() == 0)
        return;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = synth::kSampleRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 4 * synth::kSampleRate;
    if (waveOutOpen(&wave_, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
        wave_ = nullptr;
    for (std::vector<int16_t>& b : buffers_)
        b.resize(2 * kBufferFrames);
}

// Into the first buffer the device has finished with; when all are queued, the block
// is not played (the device is behind).
void CCardSpeaker::Play(const int16_t* stereo, size_t frames) {
    if (!wave_)
        return;
    for (size_t i = 0; i < kBuffers; ++i) {
        WAVEHDR& h = headers_[i];
        // Prepared but not done means the device still owns the buffer. A header not used yet has
        // no flags and is free at once.
        if ((h.dwFlags & WHDR_PREPARED) && !(h.dwFlags & WHDR_DONE))
            continue;
        if (h.dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(wave_, &h, sizeof(h));
        std::memcpy(buffers_[i].data(), stereo, 4 * frames);
        h = WAVEHDR{};
        h.lpData = reinterpret_cast<LPSTR>(buffers_[i].data());
        h.dwBufferLength = static_cast<DWORD>(4 * frames);
        if (waveOutPrepareHeader(wave_, &h, sizeof(h)) == MMSYSERR_NOERROR)
            waveOutWrite(wave_, &h, sizeof(h));
        return;
    }
}

void CCardSpeaker::CloseWave() {
    if (!wave_)
        return;
    // Reset hands back the queued buffers as done; a header still in the queue cannot be
    // unprepared.
    waveOutReset(wave_);
    for (WAVEHDR& h : headers_)
        if (h.dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(wave_, &h, sizeof(h));
    waveOutClose(wave_);
    wave_ = nullptr;
    headers_ = {};
}

} // namespace card
