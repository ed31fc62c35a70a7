// The card's effect state as its effect controls set it: the card keeps the latest value
// of every control number (core/VirtualCard.h), and this is what those values mean to
// the effects processor. A control never received leaves its value unknown (-1).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "card/VirtualCard.h"

namespace card {

struct EqualizerBand {
    int leftGain = -1, rightGain = -1, frequency = -1;  // controls 16+b, 20+b, 24+b
};

struct EffectState {
    EqualizerBand bands[4];
    int surroundVolume = -1, surroundDelay = -1;  // 48, 49
    int boost = -1, fourOutputs = -1;             // 50, 51: 1 on, 0 off
    int reverbType = -1, reverbLevel = -1, reverbTime = -1, reverbFeedback = -1;  // 105, 58 (doubled), 120, 121
    int chorusType = -1, chorusRate = -1, chorusDelay = -1, chorusFeedback = -1, chorusLevel = -1,
        chorusDepth = -1;  // 106, 118, 116, 117, 59 (doubled), 119
    int echoLevel = -1, echoTime = -1, echoFeedback = -1;  // 40, 41, 42
    int pitchFactor = -1;      // 13: the factor x 16384
    int inputsReverb = -1, inputsChorus = -1;  // 14/15 through the pitch shifter, else 39/36
    int midiReverb = -1, midiChorus = -1;      // 37, 38 less their 127 offset
    int pitchShifter = -1;     // 11: 1 on (8), 0 off
    int surround = -1;         // 110: the surround processing, 1 on (127)
    int fourSpeakerWaves = -1;  // 96: the wave outputs assigned to four speakers
};

EffectState DecodeEffects(const std::map<uint16_t, ControlValue>& controls);

// One line per part of the state, "-" for what is unknown.
std::string FormatEffects(const EffectState& state);

} // namespace card
