/*
 * Translates DLS regions into the voice blocks of a bank instrument and assembles the instrument
 * file. BuildDlsInstrument has ComputeVoice reduce each region, with its articulation and wave, to
 * chip levels and rates, then writes a table of splits followed by one block per voice through
 * PutVoiceBlock. Pointers inside the data are word positions worked out before their targets are
 * written. The sizes reported by VoiceParameters must therefore match exactly what the Put
 * functions append.
 */
#include "dls/VoiceBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "compiler/InstrumentPacker.h"
#include "dls/WaveFile.h"
#include "format/Bank94k.h"
#include "format/Instrument94i.h"
#include "format/Message.h"

using namespace common;

namespace toolkit::dls {

namespace {

constexpr std::uint16_t kVoiceMarker = 0xB5EC;
constexpr std::uint32_t kVoiceConstant = 0x7F000814;
constexpr std::uint32_t kAttackInstantBits = 0x7F7F00;
constexpr std::uint32_t kEnvelopeFirstFixed = 0x1F800000;
constexpr std::uint32_t kEnvelopeSecondFixed = 0x6000C000;
constexpr std::uint32_t kFixedEnvelopeFirst = 0x1FFF0000;
constexpr std::uint32_t kFixedEnvelopeSecond = 0x605A5FBF;
// Shares a byte with the split's high key, which needs the lower seven bits only.
constexpr std::uint32_t kLastSplit = 0x80;

// Sustain in 0.1 % × 65536 as the chip's 6-bit level (63 = full).
std::uint8_t SustainLevel(std::int32_t value) {
    // Half level, 500 in tenths of a percent, gives 31.5 and rounds to 32. Values outside 0-100 %
    // are clamped first, so the result fits six bits.
    const double tenths = std::clamp(value / 65536.0, 0.0, 1000.0);
    return static_cast<std::uint8_t>(std::lround(tenths * 63.0 / 1000.0));
}

// Attack and release go through the same rate conversion. Decay has two paths: with key scaling,
// the rate comes from the scaling computed for key 60, so that it agrees with the keyboard table
// written later.
VoiceParameters::Envelope MakeEnvelope(const Articulation::Envelope& eg) {
    VoiceParameters::Envelope out;
    out.attack = AttackRate(TimeToMilliseconds(eg.attack));
    out.release = AttackRate(TimeToMilliseconds(eg.release));
    out.sustain = SustainLevel(eg.sustain);
    out.keyScaled = eg.keyToDecay != 0;
    if (out.keyScaled) {
        out.scaling = DecayKeyScaling(eg.decay, eg.keyToDecay);
        out.decay = out.scaling.rateAt60;
    } else {
        out.decay = DecayRate(TimeToMilliseconds(eg.decay));
    }
    return out;
}

// A chip long: two little-endian words, the low word first (the order in which the
// compiler adds sample addresses to the start and loop-end fields).
void PutLong(Bytes& out, std::uint32_t value) {
    // 0x12345678 is written as the words 0x5678 and 0x1234.
    PutU16(out, static_cast<std::uint16_t>(value));
    PutU16(out, static_cast<std::uint16_t>(value >> 16));
}

// The loop start as an 18-bit word address in the byte order the chip reads it from:
// (v >> 2), (v >> 10), 1, (v << 6). It is relative to the wave and not relocated.
void PutLoopStart(Bytes& out, std::uint32_t v) {
    // The address 0x12345 gives the bytes 0xD1, 0x48, 0x01 and 0x40.
    out.push_back(static_cast<std::uint8_t>(v >> 2));
    out.push_back(static_cast<std::uint8_t>(v >> 10));
    out.push_back(1);
    out.push_back(static_cast<std::uint8_t>(v << 6));
}

// Writes two longs. In the second, decay takes bits 0-6, sustain bits 7-12 and release starts at
// bit 16, so a decay above 127 would run into the sustain. Decay 10, sustain 63 and release 20
// give 0x6014DF8A. Attack rates from 100 up use the instant pattern instead of the shifted rate.
void PutEnvelope(Bytes& out, const VoiceParameters::Envelope& eg) {
    const std::uint32_t attack = eg.attack >= 100 ? kAttackInstantBits : static_cast<std::uint32_t>(eg.attack) << 16;
    PutLong(out, kEnvelopeFirstFixed | attack | (eg.keyScaled ? 0x4u : 0u));
    PutLong(out, kEnvelopeSecondFixed | eg.decay | static_cast<std::uint32_t>(eg.sustain) << 7 |
                     static_cast<std::uint32_t>(eg.release) << 16);
}

// An 18-bit word address in bits 14-31 of a chip long, with bit 0 set.
std::uint32_t AddressLong(std::uint32_t address) { return address << 14 | 1u; }

// The routing pointer's target: 0x11, 0x16 (0x13, 0x18 with tremolo), then the
// modulation sources 1 to 4 (and 5 for tremolo), one to a word.
void PutRouting(Bytes& out, bool tremolo) {
    const std::uint8_t head[2] = {static_cast<std::uint8_t>(tremolo ? 0x13 : 0x11),
                                  static_cast<std::uint8_t>(tremolo ? 0x18 : 0x16)};
    out.insert(out.end(), head, head + 2);
    for (std::uint8_t source = 1; source <= 5; ++source) {
        out.push_back(source == 5 && !tremolo ? 0 : source);
        out.push_back(0);
    }
    // The head and the five sources take 12 bytes; the rest of the fixed-size area is filled with
    // zeros. Without tremolo the fifth source is a zero word, so the layout keeps its length.
    out.resize(out.size() + 2 * kRoutingWords - 12, 0);
}

// Entry of group g: the scaling at its first key in the low byte, at its last key in the
// high byte.
std::vector<std::uint16_t> KeyboardEntries(const VoiceParameters& voice, const KeyScaling& scaling) {
    // Four keys share a group. Keys 36-50 need groups 9 to 12, four entries, and the last one also
    // holds the scaling of key 51, outside the range. The number of entries must equal
    // VoiceParameters::KeyboardEntries, from which the pointers are computed.
    std::vector<std::uint16_t> table;
    for (unsigned g = voice.keyLow / 4u; g <= voice.keyHigh / 4u; ++g) {
        const auto low = static_cast<std::uint8_t>(scaling.table[4 * g]);
        const auto high = static_cast<std::uint8_t>(scaling.table[std::min(127u, 4 * g + 3)]);
        table.push_back(static_cast<std::uint16_t>(low | high << 8));
    }
    return table;
}

} // namespace

const SampleInfo& RegionSample(const Region& region, const WaveRecord& wave) {
    // Static because a reference to it is returned. The region's own settings come before the
    // wave's, and the defaults apply when neither has any.
    static const SampleInfo none;
    if (region.hasSampleInfo)
        return region.sampleInfo;
    return wave.hasSampleInfo ? wave.sampleInfo : none;
}

VoiceParameters ComputeVoice(const VoiceRegion& r) {
    // Both the region and the wave pointer must be set; they are read without a test.
    const Region& region = *r.region;
    const Articulation& a = r.articulation;
    const SampleInfo& sample = RegionSample(*r.region, *r.wave);
    VoiceParameters v;
    v.keyLow = static_cast<std::uint8_t>(region.keyLow);
    v.keyHigh = static_cast<std::uint8_t>(region.keyHigh);
    v.velocityLow = static_cast<std::uint8_t>(region.velocityLow);
    v.velocityHigh = static_cast<std::uint8_t>(region.velocityHigh);
    v.eg1 = MakeEnvelope(a.eg1);
    v.eg2 = MakeEnvelope(a.eg2);
    v.tremolo = a.HasTremolo();
    v.lfo = v.tremolo || a.HasVibrato();
    v.lfoRate = LfoRate(a.lfoFrequency);
    v.lfoDelay = LfoDelay(TimeToMilliseconds(a.lfoDelay));
    // The sign of the depth is dropped and the index stops at 49, the same limit as for the
    // attenuation below.
    v.tremoloLevel = AttenuationTable()[std::min(49, std::abs(GainLevel(a.tremoloDepth)))];
    v.vibratoDepth = static_cast<std::uint8_t>(std::min(255.0, std::abs(a.vibratoDepth / 65536.0)));
    // A negative level is a boost: -1 selects entry 0 of the boost table, and -6 or lower selects
    // entry 5. The attenuation index is then clamped to 0.
    const int level = GainLevel(sample.gain);
    v.boost = level < 0;
    v.boostLevel = v.boost ? BoostTable()[std::min(6, -level) - 1] : 0;
    v.attenuation = AttenuationTable()[std::clamp(level, 0, 49)];
    v.hasPan = a.hasPan;
    v.pan = PanToLevels(a.pan);
    v.root = RootKeyPitch(sample.unityNote, sample.fineTune, r.wave->sampleRate);
    // PutVoiceBlock stores the octaves as seven bits and a separate sign, so the magnitude must
    // not exceed 127.
    v.root.octaves = std::clamp(v.root.octaves, -127, 127);
    v.eightBit = r.wave->bitsPerSample == 8;
    const std::uint32_t last = LastPlayable(*r.wave);
    // loopEnd is the last sample inside the loop: start 1000 and length 2000 end at 2999. Without
    // a usable loop the voice loops over the silent tail instead, which begins right after the
    // wave's last sample.
    if (LoopInside(sample, r.wave->sampleCount)) {
        v.loopStart = sample.loopStart;
        v.loopEnd = sample.loopStart + sample.loopLength - 1;
    } else {
        v.loopStart = r.wave->sampleCount;
        v.loopEnd = r.wave->sampleCount + kSilentTail - 1;
    }
    // A wave cut to what an instrument may play keeps its loop inside.
    v.loopEnd = std::min(v.loopEnd, last);
    // Must follow the limit on the end, because a shortened loop may now end before its old start.
    v.loopStart = std::min(v.loopStart, v.loopEnd);
    return v;
}

// The start is the block's word position within the data that also holds the split table, and must
// match where the output stands. Optional tables, LFOs and the tremolo word change the block's
// length, which is why the positions are counted back from Words().
void PutVoiceBlock(Bytes& out, std::size_t start, const VoiceParameters& v) {
    const std::size_t tables = v.KeyboardTables();
    const std::size_t lfos = v.LfoEntries();
    const std::size_t entries = v.KeyboardEntries();
    // Word positions of the tables at the end of the block.
    const std::size_t lfoAt = start + v.Words() - kRoutingWords - entries * tables - kEnvelopeCount * kEnvelopeWords -
                              lfos * kLfoWords;
    const std::size_t envelopeAt = lfoAt + lfos * kLfoWords;
    const std::size_t keyboardAt = envelopeAt + kEnvelopeCount * kEnvelopeWords;
    const std::size_t routingAt = keyboardAt + entries * tables;

    PutU16(out, static_cast<std::uint16_t>(routingAt));
    // The fields hold the unused slots, out of four tables and two LFOs. One table and one LFO put
    // 3 in the low bits and 1 at bit 3.
    PutU16(out, static_cast<std::uint16_t>((4 - tables) | (2 - lfos) << 3 | 1u << 5 | kVoiceAlgorithm << 8));
    for (std::size_t t = 0; t < tables; ++t)
        PutU16(out, static_cast<std::uint16_t>(keyboardAt + t * entries));
    for (std::size_t e = 0; e < kEnvelopeCount; ++e)
        PutU16(out, static_cast<std::uint16_t>(envelopeAt + e * kEnvelopeWords));
    for (std::size_t l = 0; l < lfos; ++l)
        PutU16(out, static_cast<std::uint16_t>(lfoAt + l * kLfoWords));
    PutU16(out, kVoiceMarker);
    PutLong(out, kVoiceConstant);

    std::uint32_t flags = 0x32 | 0x100 | (v.tremolo ? 0x40u : 0u) | (v.boost ? 0x1000u : 0u) |
                          static_cast<std::uint32_t>(v.boostLevel) << 16 |
                          static_cast<std::uint32_t>(v.attenuation & 0x7F) << 24;
    PutLong(out, flags);
    // This word exists for tremolo voices alone and moves all that follows it by one word.
    if (v.tremolo)
        PutU16(out, v.tremoloLevel);

    // Magnitude in bits 24-30, sign in bit 31: two octaves down sets 0x82000000.
    const std::uint32_t octaves = static_cast<std::uint32_t>(std::abs(v.root.octaves)) & 0x7F;
    const std::uint32_t pitch = 0x2 | (v.hasPan ? 0x10u : 0u) | 0x80 | static_cast<std::uint32_t>(v.vibratoDepth) << 8 |
                                static_cast<std::uint32_t>(v.root.tenths & 0x7F) << 17 | octaves << 24 |
                                (v.root.octaves < 0 ? 0x80000000u : 0u);
    PutLong(out, pitch);
    PutU16(out, static_cast<std::uint16_t>((v.pan.index & 0x3F) | (v.eightBit ? 3u : 0u) << 13));

    // The mean of both sides goes into two five-bit fields below the loop-end address, which
    // begins at bit 14. Left 10 and right 21 give 15.
    const std::uint32_t meanPan = ((v.pan.left + v.pan.right) / 2u) & 0x1F;
    PutLoopStart(out, v.loopStart);
    PutLong(out, 0);  // the wave's start: the compiler adds its sample address
    PutLong(out, AddressLong(v.loopEnd) | meanPan << 9 | meanPan << 4);
    PutU16(out, 4);
    PutU16(out, 0x7F0E);
    PutU16(out, 0x5006);
    PutU16(out, static_cast<std::uint16_t>(((v.pan.right & 0x1Fu) << 5 | (v.pan.left & 0x1Fu)) << 4 | 1));

    for (std::size_t l = 0; l < lfos; ++l)
        PutLong(out, 1u | static_cast<std::uint32_t>(v.lfoDelay & 0x7F) << 16 |
                         static_cast<std::uint32_t>(v.lfoRate & 0x7F) << 24);
    // Three envelopes in the order of the pointers above: the first generator, a fixed one, then
    // the second generator.
    PutEnvelope(out, v.eg1);
    PutLong(out, kFixedEnvelopeFirst);
    PutLong(out, kFixedEnvelopeSecond);
    PutEnvelope(out, v.eg2);
    // The same order as the table numbers handed out in BuildDlsInstrument. An envelope without
    // key scaling has no table here and no pointer in the header.
    for (const VoiceParameters::Envelope* eg : {&v.eg1, &v.eg2})
        if (eg->keyScaled)
            for (std::uint16_t entry : KeyboardEntries(v, eg->scaling))
                PutU16(out, entry);
    PutRouting(out, v.tremolo);
}

std::string WaveIndexName(std::uint32_t number) {
    std::string name;
    MakeIndexName(Format("wav%lu", static_cast<unsigned long>(number)), "wav", name);
    return name;
}

// Returns false with a message in error, leaving file untouched, when there are no regions or too
// many.
bool BuildDlsInstrument(const std::vector<VoiceRegion>& regions, Bytes& file, std::string& error) {
    if (regions.empty()) {
        error = "instrument without regions";
        return false;
    }
    // Split i plays wave number i, and the compiler knows wave numbers 0-99 only.
    if (regions.size() > kInstrumentWaves) {
        error = Format("instrument of %lu regions; a bank instrument has at most %lu",
                       static_cast<unsigned long>(regions.size()), static_cast<unsigned long>(kInstrumentWaves));
        return false;
    }
    std::vector<VoiceParameters> voices;
    std::vector<WaveReference> waves;
    std::vector<KeyboardTable> tables;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        voices.push_back(ComputeVoice(regions[i]));
        const VoiceParameters& v = voices.back();
        WaveReference wave;
        wave.name = WaveIndexName(regions[i].waveNumber);
        wave.first = 0;
        wave.last = LastPlayable(*regions[i].wave);
        wave.width = regions[i].wave->bitsPerSample;
        wave.number = static_cast<std::uint16_t>(i);
        waves.push_back(wave);
        // Counts within the split, so the second envelope's table is number 1 if the first is
        // scaled too and number 0 otherwise.
        std::uint16_t number = 0;
        for (const VoiceParameters::Envelope* eg : {&v.eg1, &v.eg2}) {
            if (!eg->keyScaled)
                continue;
            KeyboardTable table;
            table.split = static_cast<std::uint16_t>(i);
            table.table = number++;
            std::vector<std::uint8_t> keys = {static_cast<std::uint8_t>(v.keyLow == 0 ? 1 : v.keyLow)};
            // Adds key 60, the reference key of the decay scaling, when the range extends to both
            // sides of it: keys 36-72 are sampled at 36, 60 and 72.
            if (v.keyLow < 60 && v.keyHigh > 61)
                keys.push_back(60);
            keys.push_back(v.keyHigh);
            for (std::uint8_t key : keys)
                table.keys.emplace_back(key, static_cast<std::uint8_t>(eg->scaling.table[key]));
            tables.push_back(table);
        }
    }
    Bytes mins;
    // The blocks follow the whole split table, so the first one begins after the entries of all
    // regions.
    std::size_t block = kSplitEntryWords * regions.size();
    for (std::size_t i = 0; i < voices.size(); ++i) {
        const VoiceParameters& v = voices[i];
        // Lower limits are stored one below the first value that plays, except that 0 stays 0.
        // Keys 48-60 are written as 47 and 60.
        mins.push_back(static_cast<std::uint8_t>(v.velocityLow == 0 ? 0 : v.velocityLow - 1));
        mins.push_back(static_cast<std::uint8_t>(v.keyLow == 0 ? 0 : v.keyLow - 1));
        mins.push_back(v.velocityHigh);
        mins.push_back(static_cast<std::uint8_t>(v.keyHigh | (i + 1 == voices.size() ? kLastSplit : 0)));
        // Points one word into the block, past the routing pointer that PutVoiceBlock writes
        // first.
        PutU16(mins, static_cast<std::uint16_t>(block + 1));
        block += v.Words();
    }
    // The second pass must advance exactly as the first did, or the split entries and the pointers
    // inside the blocks would miss their targets.
    block = kSplitEntryWords * regions.size();
    for (const VoiceParameters& v : voices) {
        PutVoiceBlock(mins, block, v);
        block += v.Words();
    }
    file = BuildInstrumentFile(waves, tables, mins);
    return true;
}

} // namespace toolkit::dls
