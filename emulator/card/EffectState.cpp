/*
 * Translates the raw control values kept by the card into named effect settings, and prints those
 * settings as text. DecodeEffects reads the first byte of most controls through Byte, which yields
 * -1 when there is nothing to read. That -1 passes unchanged through Switch and the MIDI offset,
 * and FormatEffects prints it as "-". Neither function changes the controls or keeps anything
 * between calls.
 */
#include "card/EffectState.h"

#include <cstdio>

namespace card {

namespace {

// The first byte of a control, -1 when it never came or carried nothing.
int Byte(const std::map<uint16_t, ControlValue>& controls, uint16_t number) {
    const auto found = controls.find(number);
    return found == controls.end() || found->second.data.empty() ? -1 : found->second.data[0];
}

// Just the exact on value counts as on: with on = 127, a byte of 64 gives 0, the same as a byte of
// 0.
int Switch(int value, int on) { return value < 0 ? -1 : value == on ? 1 : 0; }

std::string Value(int value) { return value < 0 ? "-" : std::to_string(value); }
std::string OnOff(int value) { return value < 0 ? "-" : value ? "on" : "off"; }

const char* const kReverbTypes[8] = {"Room1", "Room2", "Room3", "Hall1", "Hall2", "Plate", "Delay", "Pan Delay"};
const char* const kChorusTypes[8] = {"Chorus1", "Chorus2", "Chorus3", "Chorus4",
                                     "FeedB. Chorus", "Flanger", "Short Delay", "FeedB. Delay"};

// A value of 8 or more has no name and would index past the table, so it prints as a bare number:
// with the reverb names, 3 gives "3 (Hall1)" and 9 gives "9".
std::string Type(int value, const char* const names[8]) {
    if (value < 0)
        return "-";
    return std::to_string(value) + (value < 8 ? std::string(" (") + names[value] + ")" : std::string());
}

} // namespace

EffectState DecodeEffects(const std::map<uint16_t, ControlValue>& controls) {
    const auto byte = [&](uint16_t number) { return Byte(controls, number); };
    EffectState s;
    // Left gain, right gain and frequency take four consecutive controls apiece, one per band, so
    // band 2 reads 18, 22 and 26.
    for (uint16_t b = 0; b < 4; ++b)
        s.bands[b] = {byte(16 + b), byte(20 + b), byte(24 + b)};
    s.surroundVolume = byte(48);
    s.surroundDelay = byte(49);
    s.boost = Switch(byte(50), 127);
    s.fourOutputs = Switch(byte(51), 127);
    s.reverbType = byte(105);
    s.reverbLevel = byte(58);
    s.reverbTime = byte(120);
    s.reverbFeedback = byte(121);
    s.chorusType = byte(106);
    s.chorusRate = byte(118);
    s.chorusDelay = byte(116);
    s.chorusFeedback = byte(117);
    s.chorusLevel = byte(59);
    s.chorusDepth = byte(119);
    s.echoLevel = byte(40);
    s.echoTime = byte(41);
    s.echoFeedback = byte(42);
    const auto pitch = controls.find(13);
    // The pitch factor needs two bytes, low byte first: 0x00 then 0x40 gives 0x4000. A shorter
    // value leaves it at -1.
    if (pitch != controls.end() && pitch->second.data.size() >= 2)
        s.pitchFactor = pitch->second.data[0] | pitch->second.data[1] << 8;
    s.pitchShifter = Switch(byte(11), 8);
    // The inputs' sends go through the pitch shifter while it is on.
    const bool shifted = s.pitchShifter == 1;
    // An unknown shifter state (-1) counts as off here, so the sends then come from controls 39
    // and 36.
    s.inputsReverb = byte(shifted ? 14 : 39);
    s.inputsChorus = byte(shifted ? 15 : 36);
    const int midiReverb = byte(37), midiChorus = byte(38);
    // The mask wraps the difference into a byte: 127 gives 0, 254 gives 127 and 0 gives 129.
    // Unknown is tested first, because the mask would turn -1 into 128, an ordinary value.
    s.midiReverb = midiReverb < 0 ? -1 : (midiReverb - 127) & 0xFF;
    s.midiChorus = midiChorus < 0 ? -1 : (midiChorus - 127) & 0xFF;
    s.surround = Switch(byte(110), 127);
    s.fourSpeakerWaves = Switch(byte(96), 127);
    return s;
}

std::string FormatEffects(const EffectState& s) {
    std::string out = "equalizer";
    for (int b = 0; b < 4; ++b)
        out += "  " + std::to_string(b) + ": left " + Value(s.bands[b].leftGain) + " right " +
               Value(s.bands[b].rightGain) + " frequency " + Value(s.bands[b].frequency);
    out += "\nsurround   processing " + OnOff(s.surround) + ", volume " + Value(s.surroundVolume) + ", delay " +
           Value(s.surroundDelay) + ", outputs " + (s.fourOutputs < 0 ? "-" : s.fourOutputs ? "4" : "2") +
           ", boost " + OnOff(s.boost) + ", 4-speaker wave assignment " + OnOff(s.fourSpeakerWaves) + "\n";
    out += "reverb bus type " + Type(s.reverbType, kReverbTypes) + ", level " + Value(s.reverbLevel) + ", time " +
           Value(s.reverbTime) + ", feedback " + Value(s.reverbFeedback) + "\n";
    out += "chorus bus type " + Type(s.chorusType, kChorusTypes) + ", rate " + Value(s.chorusRate) + ", delay " +
           Value(s.chorusDelay) + ", feedback " + Value(s.chorusFeedback) + ", level " + Value(s.chorusLevel) +
           ", depth " + Value(s.chorusDepth) + "\n";
    out += "echo       level " + Value(s.echoLevel) + ", time " + Value(s.echoTime) + ", feedback " +
           Value(s.echoFeedback) + "\n";
    std::string factor = "-";
    if (s.pitchFactor >= 0) {
        char text[16];
        // A stored 16384 is a factor of 1, so 24576 prints as 1.500. The largest two-byte value,
        // 65535, prints as 4.000, well within the buffer.
        std::snprintf(text, sizeof(text), "%.3f", s.pitchFactor / 16384.0);
        factor = text;
    }
    out += "pitch      shifter " + OnOff(s.pitchShifter) + ", factor " + factor + "\n";
    out += "inputs     reverb " + Value(s.inputsReverb) + ", chorus " + Value(s.inputsChorus) +
           (s.pitchShifter == 1 ? " (through the pitch shifter)" : "") + "\n";
    out += "midi       reverb " + Value(s.midiReverb) + ", chorus " + Value(s.midiChorus) + "\n";
    return out;
}

} // namespace card
