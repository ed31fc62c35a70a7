// The conversions of DLS articulation values into the synthesizer chip's parameters:
// times into rate indexes, decay key scaling, LFO rate, gains, pan levels, root key and
// sample-rate correction, and the numeric tables they use.
#pragma once

#include <array>
#include <cstdint>

namespace toolkit::dls {

constexpr std::int32_t kNoTime = INT32_MIN;  // time cents of an absent or zero time

// Milliseconds of a DLS time: 1000 × 2^((tc + k × n / 128) / (1200 × 65536)), rounded by
// adding 0.5, with `scale` k the key or velocity scaling and `n` the key or velocity.
// Times beyond 32 bits are held at 0xFFFFFFFF.
std::uint32_t TimeToMilliseconds(std::int32_t timeCents, std::int32_t scale = 0, int n = 0);

// The 8193-entry decay rate table and the 100-entry attack and release table.
const std::array<std::uint8_t, 8193>& DecayRateTable();
const std::array<std::uint32_t, 100>& AttackRateTable();

constexpr std::uint8_t kDecayForever = 99;   // decay rate of an endless decay
constexpr std::uint8_t kAttackInstant = 127; // attack or release rate beyond the table

// Decay rate of a time in milliseconds: i = (1 − 108.86622323249999 / x) × 8192 + 0.5
// indexes the decay table (i below 0 takes entry 0).
std::uint8_t DecayRate(std::uint32_t milliseconds);

// Attack or release rate: a = 5.11532122917 / x × 32768 + 0.5; the first entry of the
// attack table not below a, 127 when none.
std::uint8_t AttackRate(std::uint32_t milliseconds);

// The 128-entry per-key scaling table of a key-scaled decay: the decay time at keys 36,
// 60 and 84 turned into rates; slope = ((v − m) × 128) / m − 0.5 when v < m, else
// ((v − m) × 128) / (127 − m) + 0.5, with m the rate at key 60 and v at key 36 or 84.
// Entries are signed bytes: 0 at key 60, growing linearly to the low slope at key 36 (and
// on below it) and to the high slope at key 84 (and on above it), held within −128..127.
struct KeyScaling {
    std::uint8_t rateAt60 = 0;
    int lowSlope = 0, highSlope = 0;
    std::array<std::int8_t, 128> table{};
};
KeyScaling DecayKeyScaling(std::int32_t decayTimeCents, std::int32_t keyScale);

// LFO rate of an absolute pitch p: 2^(p / 655360 × 0.048) × 0.518 + 0.5, at most 63.
std::uint8_t LfoRate(std::int32_t absolutePitch);

// LFO delay of a time in milliseconds in the chip's 20 ms steps, at most 127.
std::uint8_t LfoDelay(std::uint32_t milliseconds);

// Level of a gain in 1/655360 dB: −(value / 655360), rounded to the nearest integer.
int GainLevel(std::int32_t value);

// The chip's attenuation of a level of 0..49 dB (the 50-step table), and the small boost
// table of levels −1..−6 dB (gains above unity).
const std::array<std::uint8_t, 50>& AttenuationTable();
const std::array<std::uint8_t, 6>& BoostTable();

// The 32-step pan table: the level (0..31) of one side for pan index 0..31.
const std::array<std::uint8_t, 32>& PanTable();

struct PanLevels {
    std::uint8_t index = 16;  // 0 = full left, 31 = full right
    std::uint8_t left = 0, right = 0;
};
// Pan in 0.1 % × 65536, −50 % .. +50 % (held there).
PanLevels PanToLevels(std::int32_t pan);

// The pitch of a region relative to key 60 at 44,100 Hz, in cents: the wave's root key,
// its fine tune and the correction for its sample rate. `octaves` is signed, `tenths`
// the rest of the octave in tenths of a semitone (0..119).
struct RootPitch {
    int octaves = 0;
    int tenths = 0;
};
RootPitch RootKeyPitch(int unityNote, int fineTune, std::uint32_t sampleRate);

} // namespace toolkit::dls
