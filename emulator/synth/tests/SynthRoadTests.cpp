// The whole road of a sound: a generated DLS collection of sine waves goes through the
// toolkit's extraction and compiler, the card places the bank, and the card's
// synthesizer plays it from card memory; the spectrum of what it renders says whether
// the right wave sounds at the right pitch on the right key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "SineBank.h"

using namespace toolkit::dls::testing;
using namespace card::testing;

namespace {

midi::Event Ev(uint8_t status, uint8_t d1, uint8_t d2 = 0) { return midi::Event{midi::kAtOnce, status, d1, d2}; }

// One channel (0 left, 1 right) of what the card renders over `seconds` with `events`
// at their frames.
std::vector<double> Render(card::VirtualCard& card, const std::vector<std::pair<double, midi::Event>>& events,
                           double seconds, int side = 0) {
    const uint64_t start = card.Synth().Clock();
    for (const auto& [at, e] : events)
        card.Synth().Schedule(start + FrameAt(at), e);
    std::vector<int16_t> stereo(2 * FrameAt(seconds));
    card.RenderAudio(stereo.size() / 2, stereo.data());
    std::vector<double> left(stereo.size() / 2);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = stereo[2 * i + side];
    return left;
}

class SynthRoad : public ::testing::Test {
protected:
    void SetUp() override {
        toolkit::testing::WriteFile(dir_.File("sines.dls"), BuildDls(SineCollection()));
        LoadDls(card_, dir_, dir_.File("sines.dls"));
    }
    toolkit::testing::TempDir dir_;
    card::VirtualCard card_{8};
};

} // namespace

TEST_F(SynthRoad, EachNoteSoundsAtItsPitch) {
    const struct {
        const char* what;
        uint8_t channel, bank, program, key;
        double hz;
    } cases[] = {
        {"root key", 0, 0, 0, 69, 440.0},
        {"an octave up", 0, 0, 0, 81, 880.0},
        {"a fifth down", 0, 0, 0, 62, 440.0 * std::exp2(-7.0 / 12)},
        {"the lower split at its root", 0, 0, 0, 57, 220.0},
        {"the lower split an octave down", 0, 0, 0, 45, 110.0},
        {"bank 2 program 1", 3, 2, 1, 64, 330.0},
        {"bank 2 program 1 a fifth up", 3, 2, 1, 71, 330.0 * std::exp2(7.0 / 12)},
        {"an 8-bit wave", 1, 0, 2, 60, 550.0},
        {"the other 8-bit lane", 2, 0, 3, 72, 1540.0},
        {"drum key 36", 9, 0, 0, 36, 330.0},
        {"drum key 38", 9, 0, 0, 38, 990.0},
    };
    for (const auto& c : cases) {
        const auto x = Render(card_,
                              {{0.0, Ev(0xB0 | c.channel, 0, c.bank)},
                               {0.0, Ev(0xC0 | c.channel, c.program)},
                               {0.01, Ev(0x90 | c.channel, c.key, 127)},
                               {0.5, Ev(0x80 | c.channel, c.key, 64)}},
                              1.6);
        ASSERT_GT(Rms(x, 0.1, 0.4), 1000.0) << c.what;
        EXPECT_LT(std::abs(Cents(PeakHz(x, 0.1), c.hz)), 3.0) << c.what << ": " << PeakHz(x, 0.1) << " Hz";
    }
}

TEST_F(SynthRoad, ALoopedWaveSoundsPastItsLength) {
    // The wave lasts 0.2 s; held for 2 s it keeps its level and pitch.
    const auto x = Render(card_, {{0.0, Ev(0x90, 69, 127)}, {2.2, Ev(0x80, 69, 64)}}, 2.3);
    const double early = Rms(x, 0.05, 0.15);
    ASSERT_GT(early, 1000.0);
    EXPECT_NEAR(Rms(x, 1.7, 2.0), early, 0.05 * early);
    EXPECT_LT(std::abs(Cents(PeakHz(x, 1.7), 440.0)), 3.0);
}

TEST_F(SynthRoad, ANoteOffEndsTheNoteThroughItsRelease) {
    const auto x = Render(card_, {{0.0, Ev(0x90, 69, 127)}, {0.5, Ev(0x80, 69, 64)}}, 2.0);
    const double held = Rms(x, 0.3, 0.5);
    ASSERT_GT(held, 1000.0);
    // A 0.3 s release falls 96 dB: after 60 ms about 19 dB down, after a second silent.
    const double fading = Rms(x, 0.55, 0.57);
    EXPECT_LT(fading, 0.5 * held);
    EXPECT_GT(fading, 0.02 * held);
    EXPECT_LT(Rms(x, 1.5, 2.0), 1.0);
    EXPECT_EQ(card_.Synth().ActiveVoices(), 0u);
}

TEST_F(SynthRoad, WhatArrivesOnTheCardsMidiOutPlays) {
    // A program holding the card's MIDI Out port sends a note; a port reset ends it.
    ASSERT_EQ(card_.Devices().Open(devices::DeviceKind::MidiOut, 0, 7), 0u);
    ASSERT_EQ(card_.Devices().MidiOut(0, 7, {Ev(0xC0, 4), Ev(0x90, 69, 127)}), 0u);
    const auto sounding = Render(card_, {}, 0.4);
    ASSERT_GT(Rms(sounding, 0.05, 0.35), 1000.0);
    EXPECT_LT(std::abs(Cents(PeakHz(sounding, 0.05), 440.0)), 3.0);
    ASSERT_EQ(card_.Devices().ResetMidiOut(0, 7), 0u);
    const auto after = Render(card_, {}, 0.6);
    EXPECT_LT(Rms(after, 0.4, 0.6), 1.0);
    EXPECT_EQ(card_.Synth().ActiveVoices(), 0u);
}

TEST_F(SynthRoad, VolumeAndPanComeFromTheVoice) {
    const auto play = [&](uint8_t program, int side) {
        return Rms(Render(card_, {{0.0, Ev(0xC0, program)}, {0.0, Ev(0x90, 69, 127)}, {0.4, Ev(0xB0, 120, 0)}}, 0.5,
                          side),
                   0.1, 0.4);
    };
    const double full = play(4, 0);
    ASSERT_GT(full, 1000.0);
    EXPECT_NEAR(play(5, 0) / full, std::pow(10.0, -12 / 20.0), 0.02);  // 12 dB down
    EXPECT_NEAR(play(4, 1) / full, 1.0, 0.06);  // centred, as near as 32 pan steps come
    EXPECT_GT(play(6, 0), full);  // full left
    EXPECT_LT(play(6, 1), 0.05 * full);
}

TEST_F(SynthRoad, ADrumKeyWithoutAWaveAndAnUnknownProgramStaySilent) {
    const auto x = Render(card_,
                          {{0.0, Ev(0x99, 37, 127)}, {0.0, Ev(0xC0, 40)}, {0.0, Ev(0x90, 60, 127)}}, 0.3);
    EXPECT_LT(Rms(x, 0.0, 0.3), 1.0);
}

// The fixture holds the GS variation sounds (programs 120-127 at banks 1 to 8) and the
// sound-effect drum set 56.
TEST(SynthFluid, APhraseOfTheRealBankIsNeitherSilentNorClipped) {
    toolkit::testing::TempDir dir;
    card::VirtualCard card(64);
    LoadDls(card, dir, QUADREL_DLS_FIXTURE);
    std::vector<std::pair<double, midi::Event>> phrase = {
        {0.0, Ev(0xB0, 0, 1)}, {0.0, Ev(0xC0, 120)}, {0.0, Ev(0xB1, 0, 2)}, {0.0, Ev(0xC1, 124)}, {0.0, Ev(0xC9, 56)}};
    for (int step = 0; step < 8; ++step) {
        const double t = 0.25 * step;
        const auto key = static_cast<uint8_t>(60 + 2 * step);
        phrase.push_back({t, Ev(0x90, key, 100)});
        phrase.push_back({t + 0.2, Ev(0x80, key, 64)});
        phrase.push_back({t, Ev(0x91, static_cast<uint8_t>(key - 12), 90)});
        phrase.push_back({t + 0.2, Ev(0x81, static_cast<uint8_t>(key - 12), 64)});
        phrase.push_back({t, Ev(0x99, static_cast<uint8_t>(40 + 5 * step), 120)});
    }
    const auto x = Render(card, phrase, 2.5);
    double peak = 0;
    for (double s : x)
        peak = std::max(peak, std::abs(s));
    EXPECT_GT(Rms(x, 0.0, 2.0), 300.0);
    EXPECT_GT(peak, 3000.0);
    EXPECT_LT(peak, 32767.0);
}
