/*
 * Turns MIDI events into stereo 16-bit audio by playing samples out of the card's memory. Post and
 * Schedule queue events by frame; Render takes those that are due, applies them to channels and
 * voices, and mixes up to the next event. The queue, the clock and the reset flag are shared with
 * callers under queueLock_, while Apply and Mix work on channels and voices outside it. Channel
 * volume, pan and bend are read for each mixed block, so they also change notes already sounding,
 * whereas program and bank take effect at the next note.
 */
#include "synth/Synth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace card::synth {

namespace {

constexpr size_t kBlockFrames = 64;          // events act at block starts within this
constexpr double kMasterGain = 0.5;          // 6 dB of headroom for layered voices
constexpr double kSilence = 1.5848931924e-5;  // -96 dB: a voice this quiet ends

// The factor that takes a level down through 96 dB in `ms`.
double FallFactor(double ms) { return std::pow(kSilence, 1.0 / (ms * kSampleRate / 1000.0)); }

// A square curve for loudness: 127 gives 1.0, and 64 gives about 0.25, or 12 dB down.
double Squared(uint8_t value) { return (value / 127.0) * (value / 127.0); }

} // namespace

Synth::Synth() = default;

void Synth::Post(const midi::Event& event) {
    std::lock_guard<std::mutex> lock(queueLock_);
    pending_.emplace(clock_, event);
}

void Synth::Schedule(uint64_t frame, const midi::Event& event) {
    std::lock_guard<std::mutex> lock(queueLock_);
    // A frame that has already been rendered is raised to the clock, so a late event acts at the
    // next block.
    pending_.emplace(std::max(frame, clock_), event);
}

void Synth::Reset() {
    std::lock_guard<std::mutex> lock(queueLock_);
    // Only a flag is set here; Render releases the voices at its next block. Queued events and
    // channel settings stay.
    resetPending_ = true;
}

uint64_t Synth::Clock() const {
    std::lock_guard<std::mutex> lock(queueLock_);
    return clock_;
}

size_t Synth::ActiveVoices() const {
    return static_cast<size_t>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.stage != Stage::Off; }));
}

void Synth::Render(const CardMemory& memory, uint32_t mapAddress, const SampleSources& sources, size_t frames,
                   int16_t* out) {
    std::vector<float> mix(2 * kBlockFrames);
    for (size_t done = 0; done < frames;) {
        std::vector<midi::Event> due;
        uint64_t next = std::numeric_limits<uint64_t>::max();
        bool reset = false;
        {
            // The lock covers just the move out of the queue, so callers that post events do not
            // wait for the mixing.
            std::lock_guard<std::mutex> lock(queueLock_);
            // Read and cleared in one step under the lock, so each reset is acted on once.
            reset = std::exchange(resetPending_, false);
            auto it = pending_.begin();
            for (; it != pending_.end() && it->first <= clock_; ++it)
                due.push_back(it->second);
            pending_.erase(pending_.begin(), it);
            if (!pending_.empty())
                next = pending_.begin()->first;
        }
        // Done before the due events, so a note starting in this same block is not released with
        // the old ones.
        if (reset)
            for (Voice& v : voices_)
                if (v.stage != Stage::Off)
                    v.stage = Stage::Release;
        for (const midi::Event& e : due)
            Apply(memory, mapAddress, sources, e);

        // All events up to the clock have been taken out, so next lies beyond it and the chunk is
        // at least one frame. With the clock at 1000 and an event queued for 1040, the chunk is 40
        // frames and the event acts exactly on its frame.
        const size_t chunk = static_cast<size_t>(
            std::min<uint64_t>({frames - done, kBlockFrames, next - clock_}));
        std::fill(mix.begin(), mix.begin() + 2 * chunk, 0.0f);
        Mix(memory.Words(), memory.Size(), chunk, mix.data());
        // Layered voices can add up past 16 bits; a sum of 40000 is held at 32767, where a plain
        // cast would wrap to a negative value.
        for (size_t i = 0; i < 2 * chunk; ++i)
            out[2 * done + i] = static_cast<int16_t>(std::clamp(std::lround(mix[i]), -32768L, 32767L));
        done += chunk;
        // Post, Schedule and Clock read the clock under this lock, so it is advanced under it too.
        std::lock_guard<std::mutex> lock(queueLock_);
        clock_ += chunk;
    }
}

void Synth::Apply(const CardMemory& memory, uint32_t mapAddress, const SampleSources& sources, const midi::Event& e) {
    if (!midi::IsShortMessage(e.status, e.data1, e.data2))
        return;
    const uint8_t channel = e.status & 0x0F;
    Channel& c = channels_[channel];
    switch (e.status & 0xF0) {
    case 0x80:
        NoteOff(channel, e.data1);
        break;
    case 0x90:
        // In MIDI a note-on with velocity 0 is a note-off.
        if (e.data2 == 0)
            NoteOff(channel, e.data1);
        else
            NoteOn(memory, mapAddress, sources, channel, e.data1, e.data2);
        break;
    case 0xB0:
        Control(channel, e.data1, e.data2);
        break;
    case 0xC0:
        c.program = e.data1;
        break;
    case 0xE0:
        // The two 7-bit halves make a 14-bit value centred on 0x2000: data bytes 0 and 64 give 0,
        // and the range is -8192 to 8191.
        c.bend = (e.data2 << 7 | e.data1) - 0x2000;
        break;
    default:
        if (e.status == 0xFF)  // system reset
            channels_ = {};
        break;
    }
}

// Always yields a voice, if need be by taking one that still sounds, which then stops without a
// release. The caller must overwrite it.
Synth::Voice& Synth::FreeVoice() {
    const auto off = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.stage == Stage::Off; });
    if (off != voices_.end())
        return *off;
    // All sound: the oldest releasing voice goes first, else the oldest.
    const auto older = [](const Voice& a, const Voice& b) { return a.started < b.started; };
    Voice* oldest = nullptr;
    for (Voice& v : voices_)
        if (v.stage == Stage::Release && (!oldest || older(v, *oldest)))
            oldest = &v;
    return oldest ? *oldest : *std::min_element(voices_.begin(), voices_.end(), older);
}

void Synth::NoteOn(const CardMemory& memory, uint32_t mapAddress, const SampleSources& sources, uint8_t channel,
                   uint8_t key, uint8_t velocity) {
    const Channel& c = channels_[channel];
    NoteRequest note;
    note.program = c.program;
    note.variation = c.bank;
    note.drum = channel == kDrumChannel;
    note.key = key;
    note.velocity = velocity;
    // One note can start several layered voices, each with its own envelope and position.
    for (const VoiceSetup& setup : FindVoices(memory, mapAddress, sources, note)) {
        Voice& v = FreeVoice();
        // Clears what a reused voice still holds, such as its level, position and held mark.
        v = Voice{};
        v.setup = setup;
        v.channel = channel;
        v.key = key;
        v.velocityGain = Squared(velocity);
        // The attack rises linearly: 10 ms at 44100 frames a second is 441 frames, so each adds
        // 1/441.
        v.attackStep = setup.attackMs <= 0 ? 1.0 : 1000.0 / (setup.attackMs * kSampleRate);
        // The floor of 1 ms keeps FallFactor from dividing by zero. A negative decay time is not
        // used as a rate at all, since Step then goes from attack straight to sustain.
        v.decayFactor = FallFactor(std::max(setup.decayMs, 1.0));
        // A factor of 0 silences the voice on its first release frame.
        v.releaseFactor = setup.releaseMs <= 0 ? 0.0 : FallFactor(setup.releaseMs);
        v.stage = Stage::Attack;
        v.started = clock_;
    }
}

void Synth::NoteOff(uint8_t channel, uint8_t key) {
    for (Voice& v : voices_) {
        if (v.stage == Stage::Off || v.stage == Stage::Release || v.channel != channel || v.key != key)
            continue;
        // With the pedal down the voice keeps its stage and is only marked; Control releases it
        // when the pedal comes up.
        if (channels_[channel].sustain)
            v.held = true;
        else
            v.stage = Stage::Release;
    }
}

void Synth::Control(uint8_t channel, uint8_t controller, uint8_t value) {
    Channel& c = channels_[channel];
    switch (controller) {
    case 0:
        c.bank = value;
        break;
    case 7:
        c.volume = value;
        break;
    case 10:
        c.pan = value;
        break;
    case 11:
        c.expression = value;
        break;
    case 64:
        // Values from 64 up count as pedal down. On the way up only voices marked held are
        // released, so keys still pressed go on sounding.
        c.sustain = value >= 64;
        if (!c.sustain)
            for (Voice& v : voices_)
                if (v.channel == channel && v.held && v.stage != Stage::Off) {
                    v.held = false;
                    v.stage = Stage::Release;
                }
        break;
    // Cuts the channel's voices at once, with no release.
    case 120:
        for (Voice& v : voices_)
            if (v.channel == channel)
                v.stage = Stage::Off;
        break;
    case 121:
        c.volume = 100;
        c.expression = 127;
        c.pan = 64;
        c.sustain = false;
        c.bend = 0;
        break;
    case 123:
        for (Voice& v : voices_)
            if (v.channel == channel && v.stage != Stage::Off)
                v.stage = Stage::Release;
        break;
    default:
        break;
    }
}

// The envelope's level for this frame, then one frame on.
double Synth::Step(Voice& v) {
    const VoiceSetup& s = v.setup;
    switch (v.stage) {
    case Stage::Attack:
        v.level += v.attackStep;
        if (v.level >= 1.0) {
            v.level = 1.0;
            // Without a decay the voice holds at full level, and the setup's sustain level is not
            // applied.
            v.stage = s.decayMs < 0 ? Stage::Sustain : Stage::Decay;
        }
        break;
    case Stage::Decay:
        v.level *= v.decayFactor;
        if (v.level <= s.sustain) {
            v.level = s.sustain;
            v.stage = Stage::Sustain;
        }
        // Checked after the clamp, so a voice whose sustain level is below kSilence ends here
        // instead of occupying a slot unheard.
        if (v.level < kSilence)
            v.stage = Stage::Off;
        break;
    case Stage::Release:
        v.level *= v.releaseFactor;
        if (v.level < kSilence)
            v.stage = Stage::Off;
        break;
    default:
        break;
    }
    return v.stage == Stage::Off ? 0.0 : v.level;
}

void Synth::Mix(const uint16_t* words, uint32_t size, size_t frames, float* mix) {
    for (Voice& v : voices_) {
        if (v.stage == Stage::Off)
            continue;
        const VoiceSetup& s = v.setup;
        const Channel& c = channels_[v.channel];
        // Pitch is counted from key 60, less the root offset in tenths of a semitone; a full bend
        // is two semitones. Key 72 with no offset or bend is 1200 cents, so step is 2 and the
        // sample plays an octave up.
        const double cents = (v.key - 60) * 100.0 - s.rootTenths * 10.0 + c.bend * 200.0 / 8192.0;
        const double step = std::exp2(cents / 1200.0);
        // At 64 both sides keep their full gain. Moving off centre lowers only the opposite side:
        // 127 gives an offset of 1 and a left gain of 0.
        const double panOffset = (c.pan - 64) / 63.0;
        const double gain = kMasterGain * s.gain * v.velocityGain * Squared(c.volume) * Squared(c.expression);
        const double left = gain * s.left * std::min(1.0, 1.0 - panOffset);
        const double right = gain * s.right * std::min(1.0, 1.0 + panOffset);
        // loopEnd is the last frame of the loop, hence the + 1: a loop from 100 to 199 has 100
        // frames.
        const uint32_t loopLength = s.loopEnd - s.loopStart + 1;
        const auto sample = [&](uint32_t i) -> double {
            const uint32_t address = s.start + i;
            // A setup that points past the end of the memory gives silence there instead of a read
            // out of bounds.
            if (address >= size)
                return 0.0;
            const uint16_t w = words[address];
            if (!s.eightBit)
                return static_cast<int16_t>(w);
            // Two 8-bit samples can share a word, one in each byte. Scaling by 256 brings them to
            // 16-bit range: for 0x80FF the high lane gives -32768 and the low lane -256.
            return static_cast<int8_t>(s.highLane ? w >> 8 : w & 0xFF) * 256.0;
        };
        for (size_t f = 0; f < frames; ++f) {
            const double level = Step(v);
            if (v.stage == Stage::Off)
                break;
            const uint32_t i = static_cast<uint32_t>(v.position);
            const double frac = v.position - i;
            const double a = sample(i);
            // The neighbour of the loop's last frame is its first, so interpolation runs smoothly
            // across the seam.
            const double b = sample(i >= s.loopEnd ? s.loopStart : i + 1);
            const double value = (a + (b - a) * frac) * level;
            mix[2 * f] += static_cast<float>(value * left);
            mix[2 * f + 1] += static_cast<float>(value * right);
            v.position += step;
            // Subtracting the length keeps the fraction: in a loop from 100 to 199, position 200.5
            // becomes 100.5. It repeats because at high pitch one step can be longer than a short
            // loop.
            while (v.position >= s.loopEnd + 1.0)
                v.position -= loopLength;
        }
    }
}

} // namespace card::synth
