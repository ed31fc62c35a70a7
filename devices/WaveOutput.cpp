// Wave outputs of the device view: winmm's, whose buffers the system plays and reports
// done from its own thread, and the virtual card's, played in real time by a thread of
// the opener that sends each piece of samples as its time comes.
#include "DeviceView.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>

#include <fw/WorkerThread.h>

#include "CardDeviceClient.h"

namespace devices {

namespace {

// Plays 16-bit PCM buffers, one at a time, and calls `done` when a buffer ends or is reset.
// CWaveOutput::Open picks the backend and turns its failures into the interface's error values. A
// system output hands the whole buffer to winmm and learns of its end through a callback. A card
// output gives each buffer to a new CCardPlayer, whose thread cuts it into pieces and sends them
// at the speed of the sample rate. Play refuses a new buffer while one is running, and the
// destructors stop playback before they close the device.
class CSystemWaveOutput : public CWaveOutput {
public:
    explicit CSystemWaveOutput(std::function<void()> done) : done_(std::move(done)) {}
    ~CSystemWaveOutput() override {
        if (!wave_)
            return;
        // Set before the reset, because waveOutReset returns the playing buffer with WOM_DONE, and
        // the callback must not call done for an output being closed.
        closing_ = true;
        waveOutReset(wave_);
        // winmm needs the header unprepared before its memory goes away, and that works only after
        // the reset has given the buffer back.
        if (header_.dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(wave_, &header_, sizeof(header_));
        waveOutClose(wave_);
    }

    uint32_t Open(UINT id, const WaveFormat& format) {
        WAVEFORMATEX wave{};
        wave.wFormatTag = WAVE_FORMAT_PCM;
        wave.nChannels = format.channels;
        wave.nSamplesPerSec = format.rate;
        wave.wBitsPerSample = 16;
        // Bytes per sample frame: 4 for stereo, which at 44100 Hz makes 176400 bytes per second.
        wave.nBlockAlign = static_cast<WORD>(format.channels * 2);
        wave.nAvgBytesPerSec = format.rate * wave.nBlockAlign;
        const MMRESULT result = waveOutOpen(&wave_, id, &wave, reinterpret_cast<DWORD_PTR>(Callback),
                                            reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
        // A null handle tells the destructor that there is nothing to reset or close.
        if (result != MMSYSERR_NOERROR)
            wave_ = nullptr;
        return result == MMSYSERR_NOERROR ? 0
               : result == MMSYSERR_ALLOCATED ? kErrorAllocated
               : result == WAVERR_BADFORMAT   ? kErrorBadFormat
                                              : kErrorFailed;
    }

    bool Play(std::vector<uint8_t> data, uint32_t loops) override {
        // Prepared but not done means winmm still holds the buffer; replacing data_ now would free
        // memory it is reading. Before the first Play no flag is set, so both checks let it
        // through.
        if ((header_.dwFlags & WHDR_PREPARED) && !(header_.dwFlags & WHDR_DONE))
            return false;
        if (header_.dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(wave_, &header_, sizeof(header_));
        // Kept in a member because winmm reads the samples after Play has returned.
        data_ = std::move(data);
        header_ = WAVEHDR{};
        header_.lpData = reinterpret_cast<char*>(data_.data());
        header_.dwBufferLength = static_cast<DWORD>(data_.size());
        // One buffer is both the start and the end of the loop, so winmm repeats it dwLoops times.
        // The flags are left out for a single play.
        header_.dwFlags = loops > 1 ? WHDR_BEGINLOOP | WHDR_ENDLOOP : 0;
        header_.dwLoops = std::max<uint32_t>(loops, 1);
        return waveOutPrepareHeader(wave_, &header_, sizeof(header_)) == MMSYSERR_NOERROR &&
               waveOutWrite(wave_, &header_, sizeof(header_)) == MMSYSERR_NOERROR;
    }

    void Pause() override { waveOutPause(wave_); }
    void Reset() override { waveOutReset(wave_); }

private:
    // winmm calls this for opening and closing too; only WOM_DONE matters. The `instance` value is
    // the `this` pointer that Open passed.
    static void CALLBACK Callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
        auto* self = reinterpret_cast<CSystemWaveOutput*>(instance);
        if (message == WOM_DONE && !self->closing_ && self->done_)
            self->done_();
    }

    std::function<void()> done_;
    HWAVEOUT wave_ = nullptr;
    WAVEHDR header_{};
    std::vector<uint8_t> data_;
    volatile bool closing_ = false;
};

// Plays one buffer on a card output at the pace of its sample rate: each piece goes when
// its time has come (a piece ahead), and done follows once the last piece's time is over.
class CCardPlayer : public fw::CWorkerThread {
public:
    // Keeps only a reference to the connection, so the client must outlive the player.
    CCardPlayer(card::CCardDeviceClient& client, uint32_t output, const WaveFormat& format,
                std::vector<int16_t> samples, uint32_t loops, std::function<void()> done)
        : client_(client), output_(output), format_(format), samples_(std::move(samples)),
          loops_(std::max<uint32_t>(loops, 1)), done_(std::move(done)) {}
    ~CCardPlayer() override { Stop(); }
    void SetPaused(bool paused) { paused_ = paused; }
    // Whether the end was reached or the player was stopped (done then follows or came).
    bool Finished() const { return finished_; }

protected:
    DWORD Run() override {
        // At 44100 Hz a piece is 44100 * 50 / 1000 = 2205 frames, or 4410 samples in stereo.
        // Multiplying by the channels last keeps the frames whole, and the lower limit of one
        // frame keeps the loop moving at very low rates.
        const size_t piece = std::max<size_t>(format_.channels, format_.rate * CWaveOutput::kWavePieceMs / 1000 *
                                                                    format_.channels);
        const double samplesPerMs = format_.rate * format_.channels / 1000.0;
        const DWORD start = GetTickCount();
        double sentMs = 0;
        for (uint32_t loop = 0; loop < loops_ && !StopRequested(); ++loop) {
            for (size_t at = 0; at < samples_.size() && !StopRequested();) {
                // How far the sound sent runs ahead of the clock. At the start two 50 ms pieces go
                // out at once, as 50 is not more than 50; the third waits until about 50 ms have
                // passed. The unsigned tick difference stays right when GetTickCount wraps.
                const double ahead = sentMs - (GetTickCount() - start);
                if (paused_ || ahead > CWaveOutput::kWavePieceMs) {
                    // Waits 10 ms at a time on the stop event, so a stop is noticed at once even
                    // while paused.
                    WaitForSingleObject(GetStopEvent(), CWaveOutput::kWavePieceMs / 5);
                    continue;
                }
                // The last piece of the buffer may be shorter, and sentMs then grows by its real
                // length.
                const size_t n = std::min(piece, samples_.size() - at);
                if (client_.WavePlay(output_, format_.channels,
                                     std::vector<int16_t>(samples_.begin() + at, samples_.begin() + at + n)) != 0)
                    return Finish(1);
                at += n;
                sentMs += n / samplesPerMs;
            }
        }
        // The last piece sounds until its time is over.
        while (!StopRequested() && (GetTickCount() - start) < sentMs)
            WaitForSingleObject(GetStopEvent(), 5);
        return Finish(0);
    }

private:
    // The end reached (or the card gone): done. A stop is told by whoever stopped.
    DWORD Finish(DWORD code) {
        // Set before done is called, so an opener that hears done finds Finished() true and may
        // play again.
        finished_ = true;
        if (!StopRequested() && done_)
            done_();
        return code;
    }

    card::CCardDeviceClient& client_;
    uint32_t output_;
    WaveFormat format_;
    std::vector<int16_t> samples_;
    uint32_t loops_;
    std::function<void()> done_;
    volatile bool paused_ = false;
    volatile bool finished_ = false;
};

class CCardWaveOutput : public CWaveOutput {
public:
    CCardWaveOutput(uint32_t output, const WaveFormat& format, std::function<void()> done)
        : output_(output), format_(format), done_(std::move(done)) {}
    // The player goes first, as its thread uses the same connection that ClosePort needs. The port
    // is closed only if this object opened it, never one held by someone else.
    ~CCardWaveOutput() override {
        StopPlayer(false);
        if (opened_)
            client_.ClosePort(DeviceKind::WaveOut, output_);
    }

    uint32_t Open() {
        // Checked before connecting, so an unsuitable format does not touch the card.
        if (format_.rate != 44100 || format_.channels < 1 || format_.channels > 2)
            return kErrorBadFormat;
        if (!client_.Open(pendrel::CardPipeName()))
            return kErrorFailed;
        const uint32_t status = client_.OpenPort(DeviceKind::WaveOut, output_);
        opened_ = status == 0;
        return status == 0 ? 0 : status == card::kErrorBusy ? kErrorAllocated : kErrorFailed;
    }

    bool Play(std::vector<uint8_t> data, uint32_t loops) override {
        if (player_ && !player_->Finished())
            return false;
        StopPlayer(false);
        // An odd last byte is dropped: 5 bytes make 2 samples.
        std::vector<int16_t> samples(data.size() / 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(data[2 * i] | data[2 * i + 1] << 8);
        player_ = std::make_unique<CCardPlayer>(client_, output_, format_, std::move(samples), loops, done_);
        return player_->Create() && player_->Resume();
    }

    void Pause() override {
        if (player_)
            player_->SetPaused(true);
    }

    void Reset() override { StopPlayer(true); }

private:
    // Stops a player still running; `tell` gives done for what it was playing.
    void StopPlayer(bool tell) {
        if (!player_)
            return;
        // Read before the reset, since the player is gone afterwards.
        const bool running = !player_->Finished();
        player_.reset();
        if (tell && running && done_)
            done_();
    }

    uint32_t output_;
    WaveFormat format_;
    std::function<void()> done_;
    // The player's thread uses the connection while it plays, the opener only when
    // nothing plays (opening, closing).
    card::CCardDeviceClient client_;
    // Declared after client_, so it is destroyed before the connection it refers to.
    std::unique_ptr<CCardPlayer> player_;
    bool opened_ = false;
};

} // namespace

std::unique_ptr<CWaveOutput> CWaveOutput::Open(const Device& device, const WaveFormat& format,
                                               std::function<void()> done, uint32_t& error) {
    error = kErrorFailed;
    if (device.kind != DeviceKind::WaveOut)
        return nullptr;
    if (device.source == DeviceSource::System) {
        auto output = std::make_unique<CSystemWaveOutput>(std::move(done));
        error = output->Open(device.id, format);
        return error == 0 ? std::move(output) : nullptr;
    }
    if (device.source == DeviceSource::Card) {
        auto output = std::make_unique<CCardWaveOutput>(device.id, format, std::move(done));
        error = output->Open();
        return error == 0 ? std::move(output) : nullptr;
    }
    return nullptr;
}

} // namespace devices
