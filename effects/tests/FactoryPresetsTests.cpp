// The factory presets source: its errors, and the committed Default.sfx being exactly
// what the committed source makes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/Controls.h"
#include "core/Equalizer.h"
#include "core/FactoryPresets.h"
#include "core/PresetImage.h"

namespace {

using namespace ravelo;

// Binary mode keeps line ends and other bytes as they are on disk, which the byte comparison
// needs. A file that can't be opened gives an empty string, which the parser rejects with "no
// preset" when it is the source.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(FactoryPresets, SourceErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "no preset: [Default] expected"},
        {"[Hall]\n", "line 1: the first preset must be [Default]"},
        {"boost = 1\n", "line 1: [Default] expected first"},
        {"[Default]\n\n# note\nwidth = 3\n", "line 4: unknown key \"width\""},
        {"[Default]\nboost = 2\n", "line 2: boost 2 is above 1"},
        {"[Default]\neq.gain = 1 2 3\n", "line 2: eq.gain takes 4 value(s)"},
        {"[Default]\nreverb.type = Cave\n", "line 2: \"Cave\" is not a value of reverb.type"},
        {"[Default]\nreverb.level = -4\n", "line 2: \"-4\" is not a value of reverb.level"},
        {"[Default]\n[A name of sixteen]\n", "line 2: a preset name of 1 to 15 characters in [ ] expected"},
        {"[Default]\nboost 1\n", "line 2: key = value expected"},
    };
    for (const Case& c : cases) {
        std::vector<EffectsPreset> presets;
        std::string error;
        EXPECT_FALSE(ParseFactoryPresets(c.text, presets, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// A preset after [Default] begins as a copy of it and changes only the keys it lists. The setting
// eq.gain fills both channels and eq.left.gain only the left, so band 0 ends at 100 left and 64
// right, and the reverb type is inherited.
TEST(FactoryPresets, LaterPresetsStartFromDefault) {
    std::vector<EffectsPreset> presets;
    std::string error;
    ASSERT_TRUE(ParseFactoryPresets("[Default]\neq.gain = 64 64 64 64\nreverb.type = Pan Delay\n"
                                    "[Bass]  # more bass\neq.left.gain = 100 64 64 64\n",
                                    presets, error))
        << error;
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[1].Name(), "Bass");
    EXPECT_EQ(presets[1].Raw(field::EqLeftGain(0)), 100);
    EXPECT_EQ(presets[1].Raw(field::EqRightGain(0)), 64);
    EXPECT_EQ(presets[1].Raw(field::kReverbType), 7);
}

TEST(FactoryPresets, CommittedFileIsWhatTheSourceMakes) {
    std::vector<EffectsPreset> presets;
    std::string error;
    ASSERT_TRUE(ParseFactoryPresets(ReadText(FACTORY_SOURCE), presets, error)) << error;
    // The presets take slots from 0 in source order. Slots without a preset keep what a new
    // PresetImage holds, and those bytes are compared as well.
    PresetImage image;
    for (size_t i = 0; i < presets.size(); ++i)
        image.Write(static_cast<int>(i), presets[i]);
    const std::string committed = ReadText(FACTORY_FILE);
    const std::vector<uint8_t> made = image.Serialise();
    // This check doesn't stop the test, so a stale file still lets the presets be checked below;
    // they come from the source, not from the committed file.
    EXPECT_EQ(std::vector<uint8_t>(committed.begin(), committed.end()), made)
        << "Default.sfx is stale: run resources/Ravelo/presets/make-presets.sh";

    const std::vector<std::string> names = {"Default", "Concert Hall", "Small Room", "Stage",
                                            "Karaoke echo", "Bass boost", "Surround movie"};
    // A wrong count must stop the test here, since the loop indexes `presets` by the expected
    // names.
    ASSERT_EQ(presets.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(presets[i].Name(), names[i]);
    // Default is flat and sends the GM/GS buses.
    const EffectsPreset& flat = presets[0];
    for (int b = 0; b < kBands; ++b)
        EXPECT_EQ(flat.Raw(field::EqLeftGain(b)), 63) << b;  // 0 dB
    // The equalizer page places each handle and stores what it stands for: every band of
    // every factory preset lies on a pixel of the scale, so showing it changes nothing.
    for (const EffectsPreset& p : presets)
        for (int b = 0; b < kBands; ++b)
            for (const auto& [gain, frequency] : {std::pair{field::EqLeftGain(b), field::EqLeftFrequency(b)},
                                                  std::pair{field::EqRightGain(b), field::EqRightFrequency(b)}}) {
                // Gains 0 to 127 share a scale 76 pixels tall, so some gains fall between pixels
                // and would come back changed. A new factory value has to survive this trip from
                // value to pixel and back. The same origin, 0,0, is used both ways.
                const Point at = HandleFor(b, p.Raw(gain), p.Raw(frequency), 0, 0);
                const EqualizerValue back = ValueAt(b, at.x, at.y, 0, 0);
                EXPECT_EQ(back.gain, p.Raw(gain)) << p.Name() << " band " << b;
                EXPECT_EQ(back.frequency, p.Raw(frequency)) << p.Name() << " band " << b;
            }
    EffectsPreset gm = flat;
    ApplyBusPreset(gm, EBusPreset::GmGs);
    // The GM/GS values are applied to a copy and the resulting bus controls compared, so the test
    // fails if Default's own bus values drift from that preset.
    EXPECT_EQ(BusControls(gm), BusControls(flat));
}

} // namespace
