// The control catalogue, the group sends in their order, the encodings and the three
// switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlText.h"
#include "core/Controls.h"

namespace {

using namespace ravelo;

using ravelo_test::ControlText;

// Counts how often each number occurs, so a duplicate fails at its second entry. The ASSERT has to
// stand before the count, as it stops a number above 255 from indexing past the vector.
TEST(Controls, CatalogueHasOneEntryPerControl) {
    std::vector<int> seen(256, 0);
    for (const ControlEntry& entry : ControlCatalogue()) {
        ASSERT_LT(entry.number, 256);
        EXPECT_EQ(++seen[entry.number], 1) << entry.number;
        EXPECT_EQ(entry.bytes, entry.encoding == EEncoding::PitchFactor ? 2 : 1) << entry.number;
    }
    // A number the catalogue doesn't hold gives null, which callers have to test for.
    EXPECT_EQ(FindControl(12), nullptr);
}

// For band 2 the left gain goes to control 18, the right gain to 22 and the frequency to 26. The
// mode selects the gains, while the frequency comes from the left field in all three modes, so the
// 99 must not appear.
TEST(Controls, EqualizerBandFollowsTheChannelMode) {
    EffectsPreset preset;
    preset.Set(field::EqLeftGain(2), 10);
    preset.Set(field::EqRightGain(2), 20);
    preset.Set(field::EqLeftFrequency(2), 30);
    preset.Set(field::EqRightFrequency(2), 99);  // stored, never sent
    const struct {
        int mode;
        const char* sent;
    } cases[] = {{kEqModeLeft, "18:10 26:30"}, {kEqModeRight, "22:20 26:30"}, {kEqModeLocked, "18:10 22:20 26:30"}};
    for (const auto& c : cases) {
        preset.Set(field::kEqMode, c.mode);
        EXPECT_EQ(ControlText(EqualizerBandControls(preset, 2)), c.sent) << c.mode;
    }
}

// Each case sets one field in a fresh preset, so every other number in the expected text shows
// what an untouched field sends. The order of the controls is part of the comparison.
TEST(Controls, EncodingsOfTheSends) {
    struct Case {
        PresetField field;
        int value;
        int source;
        bool pitchOn;
        const char* sent;
    };
    // Control 37 carries the value plus 127, so 100 becomes 227. With pitch on, source 0's reverb
    // send of 50 moves from control 39 to 14, and 13 carries the factor low byte first: pitch 64
    // gives 0, 64, which is 0x4000.
    const Case cases[] = {
        {field::ReverbSend(1), 127, 1, false, "37:254 38:127"},
        {field::ReverbSend(1), 0, 1, false, "37:127 38:127"},
        {field::ReverbSend(1), 100, 1, false, "37:227 38:127"},
        {field::Pitch(0), 64, 0, true, "42:0 41:0 40:0 13:0,64 14:0 15:0 39:0 36:0"},
        {field::Pitch(0), 0, 0, true, "42:0 41:0 40:0 13:0,0 14:0 15:0 39:0 36:0"},
        {field::Pitch(0), 127, 0, true, "42:0 41:0 40:0 13:0,128 14:0 15:0 39:0 36:0"},
        {field::ReverbSend(0), 50, 0, true, "42:0 41:0 40:0 13:0,0 14:50 15:0 39:0 36:0"},
        {field::ReverbSend(0), 50, 0, false, "42:0 41:0 40:0 39:50 36:0 14:0 15:0"},
        {field::ChorusSend(0), 9, 0, false, "42:0 41:0 40:0 39:0 36:9 14:0 15:0"},
        {field::kEchoLevel, 77, 0, false, "42:0 41:0 40:77 39:0 36:0 14:0 15:0"},
        {field::Volume(0), 100, 0, false, "42:0 41:0 40:0 39:0 36:0 14:0 15:0"},  // the mixer's, not a control
        {field::ReverbSend(5), 100, 5, false, ""},
    };
    for (const Case& c : cases) {
        EffectsPreset preset;
        preset.Set(c.field, c.value);
        EXPECT_EQ(ControlText(SourceControls(preset, c.source, c.pitchOn)), c.sent) << c.field.offset << "=" << c.value;
    }
}

// The curve is not a straight line: 63 gives about 0.992, where 63/64 would be 0.984. The values
// 0, 64 and 127 are exact, and 64 leaves the pitch unchanged.
TEST(Controls, PitchFactor) {
    EXPECT_DOUBLE_EQ(PitchFactor(64), 1.0);
    EXPECT_DOUBLE_EQ(PitchFactor(0), 0.0);
    EXPECT_NEAR(PitchFactor(63), 0.992, 0.0005);
    EXPECT_NEAR(PitchFactor(65), 1.024, 0.0005);
    EXPECT_DOUBLE_EQ(PitchFactor(127), 2.0);
}

// One preset is carried through all the steps, so each bus preset has to overwrite what was there
// before. GmGs must turn the chorus type 5 back into 0 and the reverb level's 254 into 64.
TEST(Controls, SurroundAndBusGroupsInTheirOrder) {
    EffectsPreset preset;
    preset.Set(field::kSurroundVolume, 200);
    preset.Set(field::kSurroundDelay, 60);
    preset.Set(field::kFourOutputs, 1);
    EXPECT_EQ(ControlText(SurroundControls(preset)), "48:200 49:60 51:127 50:0");
    preset.Set(field::kReverbLevel, 127);
    preset.Set(field::kChorusType, 5);
    EXPECT_EQ(ControlText(BusControls(preset)), "105:0 106:5 58:254 120:0 121:0 118:0 116:0 117:0 59:0 119:0");
    ApplyBusPreset(preset, EBusPreset::GmGs);
    EXPECT_EQ(ControlText(BusControls(preset)), "105:0 106:0 58:64 120:64 121:0 118:3 116:80 117:8 59:64 119:19");
    ApplyBusPreset(preset, EBusPreset::AllZero);
    EXPECT_EQ(ControlText(BusControls(preset)), "105:0 106:0 58:0 120:0 121:0 118:0 116:0 117:0 59:0 119:0");
}

// Filling the record with 0xFF puts the stored values above their limits. Holding comes before
// encoding: the reverb level is first cut to 127 and then doubled, which gives 254 on control 58.
TEST(Controls, OutOfRangeStoredValuesAreHeldBeforeSending) {
    std::vector<uint8_t> bytes(kPresetSize, 0xFF);
    const EffectsPreset preset = EffectsPreset::FromBytes(bytes.data());
    EXPECT_EQ(ControlText(BusControls(preset)), "105:7 106:7 58:254 120:127 121:127 118:127 116:127 117:127 59:254 119:127");
    EXPECT_EQ(ControlText(SurroundControls(preset)), "48:255 49:127 51:127 50:127");
    EXPECT_EQ(ControlText(EqualizerBandControls(preset, 0)), "16:127 20:127 24:127");  // mode held to locked
}

// The default preset is in left mode, so each of the four bands sends a left gain and a frequency,
// and 20 to 23 are missing. Control 13 is missing too, because pitch is off.
TEST(Controls, WholePresetIsSurroundEqualizerBusThenSources) {
    const std::vector<DspControl> all = WholePresetControls(EffectsPreset(), false);
    std::vector<int> numbers;
    for (const DspControl& c : all)
        numbers.push_back(c.number);
    const std::vector<int> expected = {48, 49, 51, 50, 16, 24, 17, 25, 18, 26, 19, 27, 105, 106, 58, 120,
                                       121, 118, 116, 117, 59, 119, 42, 41, 40, 39, 36, 14, 15, 37, 38};
    EXPECT_EQ(numbers, expected);
}

// Stands in for the real port and records what the switches do with it. The lambdas in Port
// capture this, so the log has to outlive the port and stay where it is.
struct SwitchLog {
    bool portsFree = true;
    std::vector<uint16_t> failing;
    std::string sent;
    std::vector<int> errors;
    SwitchPort Port() {
        return {[this] { return portsFree; },
                [this](uint16_t control, uint8_t value) {
                    // Logged before the failure is decided, so a send that fails still shows up in
                    // the text.
                    sent += (sent.empty() ? "" : " ") + std::to_string(control) + ":" + std::to_string(value);
                    for (uint16_t f : failing)
                        if (f == control)
                            return false;
                    return true;
                },
                [this](int error) { errors.push_back(error); }};
    }
};

// The result tells only whether the guard let the switch run: failed sends still return true and
// are reported as error 3 for control 110 and 4 for 96. Without apply, 96 is left out.
TEST(Controls, SurroundSwitch) {
    struct Case {
        bool fourSpeakers, apply, portsFree;
        std::vector<uint16_t> failing;
        bool result;
        const char* sent;
        std::vector<int> errors;
    };
    const Case cases[] = {
        {false, false, true, {}, true, "110:0", {}},              // entering: only 110 with 0
        {false, true, true, {}, true, "110:0 96:127", {}},
        {true, true, true, {}, true, "110:127 96:0", {}},         // leaving
        {false, true, true, {110}, true, "110:0 96:127", {3}},   // 96 still sent
        {false, true, true, {110, 96}, true, "110:0 96:127", {3, 4}},
        {false, true, false, {}, false, "", {}},                  // guard refused: nothing sent
    };
    // Every case gets its own log, so sends and errors can't carry over.
    for (const Case& c : cases) {
        SwitchLog log;
        log.portsFree = c.portsFree;
        log.failing = c.failing;
        EXPECT_EQ(SurroundSwitch(log.Port(), c.fourSpeakers, c.apply), c.result) << c.sent;
        EXPECT_EQ(log.sent, c.sent);
        EXPECT_EQ(log.errors, c.errors) << c.sent;
    }
}

// Control 11 gets 8 for on and 0 for off. Unlike the surround switch, a failed send makes this one
// return false, along with error 5. A refused guard returns false as well, but nothing is sent.
TEST(Controls, PitchShifterSwitch) {
    SwitchLog on;
    EXPECT_TRUE(PitchShifterSwitch(on.Port(), true));
    EXPECT_EQ(on.sent, "11:8");
    SwitchLog failing;
    failing.failing = {11};
    EXPECT_FALSE(PitchShifterSwitch(failing.Port(), false));
    EXPECT_EQ(failing.sent, "11:0");
    EXPECT_EQ(failing.errors, std::vector<int>{5});
    SwitchLog refused;
    refused.portsFree = false;
    EXPECT_FALSE(PitchShifterSwitch(refused.Port(), true));
    EXPECT_EQ(refused.sent, "");
}

} // namespace
