// The card's synthesizer: plays MIDI on the voices it finds in card memory
// (synth/VoiceTable.h) and renders 16-bit stereo at 44,100 frames a second. Events come
// in from any thread (the card's MIDI Out, a played file); rendering reads card memory,
// so the card calls Render under its own lock.
//
// Interpreted: program change, bank select (controller 0, as the variation), channel 10
// (index 9) as the drum channel, note on and off with velocity, volume (7), pan (10),
// expression (11), sustain (64), all sound off (120), reset all controllers (121), all
// notes off (123), pitch bend (two semitones). Not interpreted: the LFO entries
// (vibrato, tremolo), the second envelope, key-scaled decay tables, exclusive groups,
// algorithms other than 11, and the effect state (equalizer, reverb, chorus, surround).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "events/MidiMessages.h"
#include "synth/VoiceTable.h"

namespace card::synth {

constexpr uint32_t kSampleRate = 44100;
constexpr size_t kMaxVoices = 32;
constexpr uint8_t kDrumChannel = 9;

class Synth {
public:
    Synth();

    // Acts on `event` at the start of the next block rendered.
    void Post(const midi::Event& event);
    // Acts on `event` when the clock reaches `frame` (a frame already passed: at once).
    void Schedule(uint64_t frame, const midi::Event& event);
    // Every sounding note ends through its release (at the next block).
    void Reset();

    // Renders `frames` interleaved stereo frames into `out` and moves the clock on.
    void Render(const CardMemory& memory, uint32_t mapAddress, const SampleSources& sources, size_t frames,
                int16_t* out);

    uint64_t Clock() const;
    size_t ActiveVoices() const;

private:
    struct Channel {
        uint8_t program = 0, bank = 0, volume = 100, expression = 127, pan = 64;
        bool sustain = false;
        int bend = 0;  // -8192..8191
    };
    enum class Stage { Attack, Decay, Sustain, Release, Off };
    struct Voice {
        VoiceSetup setup;
        uint8_t channel = 0, key = 0;
        double velocityGain = 1.0;
        double position = 0.0;
        double level = 0.0;  // amplitude 0..1
        double attackStep = 1.0, decayFactor = 1.0, releaseFactor = 0.0;  // per frame
        Stage stage = Stage::Off;
        bool held = false;  // note off came while the sustain pedal was down
        uint64_t started = 0;
    };

    void Apply(const CardMemory& memory, uint32_t mapAddress, const SampleSources& sources, const midi::Event& e);
    void NoteOn(const CardMemory& memory, uint32_t mapAddress, const SampleSources& sources, uint8_t channel,
                uint8_t key, uint8_t velocity);
    void NoteOff(uint8_t channel, uint8_t key);
    void Control(uint8_t channel, uint8_t controller, uint8_t value);
    Voice& FreeVoice();
    void Mix(const uint16_t* words, uint32_t size, size_t frames, float* mix);
    static double Step(Voice& v);

    mutable std::mutex queueLock_;  // guards what comes in from other threads
    std::multimap<uint64_t, midi::Event> pending_;
    bool resetPending_ = false;
    uint64_t clock_ = 0;  // frames rendered; written under queueLock_ too

    std::array<Channel, 16> channels_{};
    std::array<Voice, kMaxVoices> voices_{};
};

} // namespace card::synth
