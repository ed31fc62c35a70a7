// What the card's synthesizer finds in card memory for a key: the program's (or drum
// set's) record in the MIDI mapping table, the instrument block in its bank's parameter
// block, the splits that take the key and velocity, and per split the voice words:
// the wave (start, loop, 16-bit or 8-bit lane), root key and fine tune, volume, pan and
// the amplitude envelope. Plain C++ over the card's words.
#pragma once

#include <cstdint>
#include <vector>

#include "card/BankPlacement.h"
#include "card/CardMemory.h"

namespace card::synth {

// One split's sound, in the units the renderer uses.
struct VoiceSetup {
    uint32_t start = 0;  // card word address of the wave's first sample
    bool eightBit = false;
    bool highLane = false;
    uint32_t loopStart = 0;  // samples from the start
    uint32_t loopEnd = 0;    // the last sample of the loop, from the start
    int rootTenths = 0;      // key 60 plays the wave this many tenths of a semitone lower
    double gain = 1.0;       // the voice's own volume
    double left = 1.0, right = 1.0;
    double attackMs = 0, decayMs = 0, sustain = 1.0, releaseMs = 0;  // decayMs < 0: no decay
};

// Where a program's sound is looked up: the program (or the drum set on a drum channel),
// the bank select value as variation, the key and velocity of the note.
struct NoteRequest {
    uint8_t program = 0;
    uint8_t variation = 0;
    bool drum = false;
    uint8_t key = 60;
    uint8_t velocity = 127;
};

// The voices that sound the note: the main record of the program and variation, else
// its backups in their order, else the same for variation 0; within the record's bank,
// every split whose key and velocity range holds the note. Empty when nothing plays it
// or the card's tables cannot be read.
std::vector<VoiceSetup> FindVoices(const CardMemory& memory, uint32_t mapAddress, const SampleSources& sources,
                                   const NoteRequest& note);

} // namespace card::synth
