// The card's effect state decoded from the latest value of each control.
#include <gtest/gtest.h>

#include "card/EffectState.h"

namespace card {
namespace {

// Builds the map that DecodeEffects takes, one entry per control number holding the bytes last
// sent to it. Only the data field is set; a number listed twice would keep the later bytes,
// because the assignment replaces the earlier ones.
std::map<uint16_t, ControlValue> Controls(std::initializer_list<std::pair<uint16_t, std::vector<uint8_t>>> sent) {
    std::map<uint16_t, ControlValue> controls;
    for (const auto& [number, data] : sent)
        controls[number].data = data;
    return controls;
}

TEST(EffectState, NothingSentIsUnknown) {
    // Without input the fields checked below read -1, which stays distinct from 0, a value that
    // controls really send.
    const EffectState s = DecodeEffects({});
    EXPECT_EQ(s.bands[0].leftGain, -1);
    EXPECT_EQ(s.pitchShifter, -1);
    EXPECT_EQ(s.midiReverb, -1);
    EXPECT_EQ(FormatEffects(s).find("reverb bus type -, level -"), FormatEffects(s).find("reverb bus"));
}

TEST(EffectState, ControlsDecodeToTheirMeaning) {
    // Band 2 takes its left gain, right gain and frequency from controls 18, 22 and 26, so three
    // different values show a mix-up between them.
    const EffectState s = DecodeEffects(Controls({{18, {90}}, {22, {80}}, {26, {70}}, {48, {200}}, {49, {60}},
                                                   {50, {0}}, {51, {127}}, {105, {3}}, {58, {254}}, {106, {5}},
                                                   {59, {64}}, {37, {227}}, {38, {127}}, {13, {0, 0x40}},
                                                   {11, {0}}, {39, {50}}, {36, {9}}, {14, {0}}, {15, {0}},
                                                   {110, {0}}, {96, {127}}}));
    EXPECT_EQ(s.bands[2].leftGain, 90);
    EXPECT_EQ(s.bands[2].rightGain, 80);
    EXPECT_EQ(s.bands[2].frequency, 70);
    EXPECT_EQ(s.surroundVolume, 200);
    // Switches sent as 127 decode to 1 and not to the raw byte.
    EXPECT_EQ(s.fourOutputs, 1);
    EXPECT_EQ(s.boost, 0);
    EXPECT_EQ(s.reverbType, 3);
    EXPECT_EQ(s.reverbLevel, 254);
    // The 227 on control 37 comes out as 100 and the 127 on control 38 as 0, so both lie 127 below
    // the byte sent.
    EXPECT_EQ(s.midiReverb, 100);
    EXPECT_EQ(s.midiChorus, 0);
    // The two bytes {0, 0x40} are read low byte first, giving 0x4000, which the report prints as a
    // factor of 1.000.
    EXPECT_EQ(s.pitchFactor, 0x4000);
    EXPECT_EQ(s.pitchShifter, 0);
    // With the shifter off (control 11 is 0), the sends come from controls 39 and 36, not from the
    // zeros on 14 and 15.
    EXPECT_EQ(s.inputsReverb, 50);
    EXPECT_EQ(s.inputsChorus, 9);
    EXPECT_EQ(s.surround, 0);
    EXPECT_EQ(s.fourSpeakerWaves, 1);
    const std::string report = FormatEffects(s);
    EXPECT_NE(report.find("2: left 90 right 80 frequency 70"), std::string::npos) << report;
    EXPECT_NE(report.find("surround   processing off, volume 200, delay 60, outputs 4, boost off, "
                          "4-speaker wave assignment on"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("reverb bus type 3 (Hall1), level 254"), std::string::npos) << report;
    EXPECT_NE(report.find("chorus bus type 5 (Flanger)"), std::string::npos) << report;
    EXPECT_NE(report.find("pitch      shifter off, factor 1.000"), std::string::npos) << report;
    EXPECT_NE(report.find("midi       reverb 100, chorus 0"), std::string::npos) << report;
}

TEST(EffectState, InputsSendsFollowThePitchShifter) {
    // The reverse case: a nonzero control 11 turns the shifter on, so 14 and 15 supply the sends
    // and the zeros on 39 and 36 must be ignored. The 8 itself decodes to 1.
    const auto sent = Controls({{11, {8}}, {14, {33}}, {15, {44}}, {39, {0}}, {36, {0}}});
    const EffectState s = DecodeEffects(sent);
    EXPECT_EQ(s.pitchShifter, 1);
    EXPECT_EQ(s.inputsReverb, 33);
    EXPECT_EQ(s.inputsChorus, 44);
    EXPECT_NE(FormatEffects(s).find("inputs     reverb 33, chorus 44 (through the pitch shifter)"), std::string::npos);
}

} // namespace
} // namespace card
