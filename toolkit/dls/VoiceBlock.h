// The ".94i" instrument made from DLS regions: "SLIS" with one wave reference per region,
// "KLIS" with the keyboard scaling tables, and "MINS" with the split table and one
// algorithm-11 voice block per region, laid out word by word as the chip reads it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dls/Articulation.h"
#include "dls/Conversions.h"
#include "dls/DlsCollection.h"
#include "common/ByteOrder.h"

namespace toolkit::dls {

constexpr std::uint16_t kVoiceAlgorithm = 11;
constexpr std::size_t kSplitEntryWords = 3;
constexpr std::size_t kRoutingWords = 12;
constexpr std::size_t kEnvelopeWords = 4;
constexpr std::size_t kLfoWords = 2;
constexpr std::size_t kEnvelopeCount = 3;
constexpr std::size_t kFixedVoiceWords = 47;  // every block: 32 + 5 × 3 envelopes

// One region as it goes into an instrument.
struct VoiceRegion {
    const Region* region = nullptr;
    Articulation articulation;
    const WaveRecord* wave = nullptr;
    std::uint32_t waveNumber = 0;  // the "wav%d" name of its wave
};

// The chip's values of one region.
struct VoiceParameters {
    std::uint8_t keyLow = 0, keyHigh = 127, velocityLow = 0, velocityHigh = 127;
    struct Envelope {
        std::uint8_t attack = 0, decay = 0, sustain = 0, release = 0;
        bool keyScaled = false;
        KeyScaling scaling;
    };
    Envelope eg1, eg2;
    bool lfo = false;  // one LFO entry
    std::uint8_t lfoRate = 0, lfoDelay = 0;
    bool tremolo = false;
    std::uint16_t tremoloLevel = 0;
    std::uint8_t vibratoDepth = 0;
    bool boost = false;
    std::uint8_t boostLevel = 0, attenuation = 0;
    bool hasPan = false;
    PanLevels pan;
    RootPitch root;
    bool eightBit = false;
    std::uint32_t loopStart = 0, loopEnd = 0;

    std::size_t KeyboardTables() const { return (eg1.keyScaled ? 1 : 0) + (eg2.keyScaled ? 1 : 0); }
    std::size_t LfoEntries() const { return lfo ? 1 : 0; }
    // One entry per group of four keys the region spans.
    std::size_t KeyboardEntries() const { return keyHigh / 4u - keyLow / 4u + 1; }
    // (entries + 1) × tables + 3 × LFO entries + 47, plus 1 with tremolo.
    std::size_t Words() const {
        return (KeyboardEntries() + 1) * KeyboardTables() + 3 * LfoEntries() + kFixedVoiceWords + (tremolo ? 1 : 0);
    }
};

// How a region plays its wave: its own "wsmp", else the wave's, else the defaults.
const SampleInfo& RegionSample(const Region& region, const WaveRecord& wave);

VoiceParameters ComputeVoice(const VoiceRegion& region);

// Appends the block of `voice` whose first word (the routing-table pointer) is word
// `start` of the section; the split table points at start + 1, the layout word.
void PutVoiceBlock(common::Bytes& section, std::size_t start, const VoiceParameters& voice);

// The whole ".94i" file: ".94I", its length, "SLIS", "KLIS" and "MINS". False, with
// `error`, when there is no region or more than the compiler's 100.
bool BuildDlsInstrument(const std::vector<VoiceRegion>& regions, common::Bytes& file, std::string& error);

// The wave index name "wav%d" of wave `number`, blank padded to 13 + "wav".
std::string WaveIndexName(std::uint32_t number);

} // namespace toolkit::dls
