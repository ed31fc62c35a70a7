/*
 * Resolves the zones of a SoundFont into flat sets of generator values and turns the merged sets
 * into DLS regions, articulations and waves. ConvertSoundFont runs a Converter over the caller's
 * two output containers, which are emptied first and then filled: waves and cues, then the
 * presets. For a preset, ConvertPreset settles the preset zones and AddInstrument merges them with
 * the instrument's zones, after which RegionSample and Connections translate the result into DLS
 * units. Two index rules tie the output together: a region's cue is its sample's index, and a
 * record's listOffset is its instrument's index.
 */
#include "dls/SoundFontConversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

using namespace common;

namespace toolkit::sf2 {

namespace {

constexpr std::uint16_t kPercussionBank = 128;
constexpr std::uint32_t kDrumBank = 0x800000;  // the DLS bank word's drum flag, shifted right by 8
constexpr int kDefaultTime = -12000;           // time cents of about 1 ms: "no time"
constexpr std::int32_t kUnit = 65536;          // DLS connection scales are 16.16 fixed point

// DLS level 1 sources and destinations the extraction keeps.
constexpr std::uint16_t kSrcNone = 0x0000, kSrcLfo = 0x0001, kSrcKey = 0x0003, kSrcEg2 = 0x0005;
constexpr std::uint16_t kDstAttenuation = 0x0001, kDstPitch = 0x0003, kDstPan = 0x0004;
constexpr std::uint16_t kDstLfoFrequency = 0x0104, kDstLfoDelay = 0x0105;
constexpr std::uint16_t kDstEg1Attack = 0x0206, kDstEg1Decay = 0x0207, kDstEg1Release = 0x0209,
                        kDstEg1Sustain = 0x020A;
constexpr std::uint16_t kDstEg2Attack = 0x030A, kDstEg2Decay = 0x030B, kDstEg2Release = 0x030D,
                        kDstEg2Sustain = 0x030E;

// The generators of one zone after the SoundFont's rules: values and whether set.
struct Generators {
    // Zero is the neutral value on the preset level, where values are offsets added to the
    // instrument's. Instrument zones start from InstrumentDefaults instead.
    std::array<std::int32_t, kGeneratorCount> value{};
    std::array<bool, kGeneratorCount> set{};
    std::uint8_t keyLow = 0, keyHigh = 127, velocityLow = 0, velocityHigh = 127;

    // Overwrites what is already there, ranges included, so applying a global zone first and a
    // local zone to a copy of it lets the local zone win. Intersecting the ranges of the two
    // levels is left to AddInstrument.
    void Apply(const Zone& zone, Generator last) {
        for (const GeneratorEntry& g : zone.generators) {
            if (g.oper == kKeyRange) {
                keyLow = g.Low();
                keyHigh = g.High();
            } else if (g.oper == kVelRange) {
                velocityLow = g.Low();
                velocityHigh = g.High();
            } else if (g.oper < kGeneratorCount) {
                // Indices and the mode bits are taken unsigned: sample index 40000 read as a
                // signed 16-bit number would be -25536.
                value[g.oper] = g.oper == kSampleId || g.oper == kInstrument || g.oper == kSampleModes
                                    ? g.amount
                                    : g.Signed();
                set[g.oper] = true;
            }
            // Generators after the instrument or sample generator are ignored.
            if (g.oper == last)
                break;
        }
    }
    bool Has(Generator g) const { return set[g]; }
    std::int32_t operator[](Generator g) const { return value[g]; }
};

// The instrument-level defaults.
Generators InstrumentDefaults() {
    // Used for instrument zones alone. Were preset zones to start from these values too, adding
    // the levels would count an untouched time twice, -24000 instead of -12000.
    Generators g;
    for (Generator time : {kDelayModLfo, kDelayVibLfo, kDelayModEnv, kAttackModEnv, kHoldModEnv, kDecayModEnv,
                           kReleaseModEnv, kDelayVolEnv, kAttackVolEnv, kHoldVolEnv, kDecayVolEnv, kReleaseVolEnv})
        g.value[time] = kDefaultTime;
    // -1 lies outside the key range, so RegionSample keeps the sample's own pitch unless a zone
    // sets a root key.
    g.value[kOverridingRootKey] = -1;
    return g;
}

// A zone is global when it is the first of its list and lacks the closing generator.
bool IsGlobal(const std::vector<Zone>& zones, std::size_t z, Generator last) {
    // A zone that stands alone is not global even without its closing generator; the callers then
    // drop it through Closes.
    if (z != 0 || zones.size() < 2)
        return false;
    return std::none_of(zones[0].generators.begin(), zones[0].generators.end(),
                        [last](const GeneratorEntry& g) { return g.oper == last; });
}

bool Closes(const Zone& zone, Generator last) {
    return std::any_of(zone.generators.begin(), zone.generators.end(),
                       [last](const GeneratorEntry& g) { return g.oper == last; });
}

// Generators that a preset zone adds to its instrument's.
constexpr Generator kAdditive[] = {
    kModLfoToPitch,   kVibLfoToPitch, kModEnvToPitch,  kModLfoToVolume, kPan,
    kDelayModLfo,     kFreqModLfo,    kDelayVibLfo,    kFreqVibLfo,     kDelayModEnv,
    kAttackModEnv,    kHoldModEnv,    kDecayModEnv,    kSustainModEnv,  kReleaseModEnv,
    kKeynumToModEnvDecay, kDelayVolEnv, kAttackVolEnv, kHoldVolEnv,     kDecayVolEnv,
    kSustainVolEnv,   kReleaseVolEnv, kKeynumToVolEnvDecay, kInitialAttenuation, kCoarseTune,
    kFineTune,
};

// Serves one conversion. It keeps references to the font, both outputs and the message sink, so
// all four must outlive it.
class Converter {
public:
    Converter(const SoundFont& font, dls::Collection& collection, std::vector<dls::Instrument>& instruments,
              const MessageSink& messages)
        : font_(font), collection_(collection), instruments_(instruments), messages_(messages) {}

    void Run() {
        collection_ = dls::Collection();
        instruments_.clear();
        // ROM samples get a wave and a cue as well. Leaving them out would shift the later
        // entries, and a region's cue, which is the sample index, would then select the wrong
        // wave.
        for (std::size_t s = 0; s < font_.samples.size(); ++s) {
            collection_.waves.push_back(Wave(font_.samples[s]));
            collection_.cueWaves.push_back(static_cast<std::uint32_t>(s));
        }
        for (const PresetHeader& preset : font_.presets)
            ConvertPreset(preset);
        // Set last, since skipped presets must not be counted.
        collection_.instrumentCount = static_cast<std::uint32_t>(collection_.instruments.size());
    }

private:
    static dls::SampleInfo SampleOf(const SampleHeader& s) {
        dls::SampleInfo info;
        // A pitch above 127 is not a MIDI key, so middle C, 60, takes its place.
        info.unityNote = s.originalPitch <= 127 ? s.originalPitch : 60;
        info.fineTune = s.pitchCorrection;
        // Header positions count from the start of the font's sample data, while DLS loops count
        // from the start of the wave. With start 1000, end 5000 and loop 2000 to 4000, the loop
        // starts at 1000 and is 2000 long. Empty loops and loops reaching outside the sample are
        // not carried over.
        if (s.startLoop >= s.start && s.startLoop < s.endLoop && s.endLoop <= s.end) {
            info.loopCount = 1;
            info.loopStart = s.startLoop - s.start;
            info.loopLength = s.endLoop - s.startLoop;
        }
        return info;
    }

    dls::WaveRecord Wave(const SampleHeader& s) const {
        dls::WaveRecord wave;
        wave.name = s.name.substr(0, dls::kWaveNameMax);
        wave.bitsPerSample = 16;
        wave.sampleRate = s.sampleRate;
        // A ROM sample has no data in the font, so its wave keeps the default count and offset.
        // Otherwise the offset counts bytes, two per sample: start 1000 lies 2000 bytes into the
        // sample data.
        if (!s.IsRom()) {
            wave.sampleCount = s.end - s.start;
            wave.dataOffset = font_.sampleDataOffset + 2ull * s.start;
        }
        wave.hasSampleInfo = true;
        wave.sampleInfo = SampleOf(s);
        return wave;
    }

    void ConvertPreset(const PresetHeader& preset) {
        const bool drum = preset.bank == kPercussionBank;
        if (preset.preset > 127 || (preset.bank > 127 && !drum)) {
            Report(messages_, Format("SoundFont preset \"%s\" (bank %u, program %u) is outside banks 0-128 and "
                                     "programs 0-127; it is skipped",
                                     preset.name.c_str(), preset.bank, preset.preset));
            return;
        }
        dls::Instrument instrument;
        instrument.name = preset.name.substr(0, dls::kInstrumentNameMax);
        // Starts with zero offsets and full ranges, so a preset without a global zone changes
        // nothing by default.
        Generators presetGlobal;
        for (std::size_t z = 0; z < preset.zones.size(); ++z) {
            if (IsGlobal(preset.zones, z, kInstrument)) {
                presetGlobal.Apply(preset.zones[z], kInstrument);
                continue;
            }
            if (!Closes(preset.zones[z], kInstrument))
                continue;  // a zone without an instrument, not first: ignored
            // A fresh copy for the zone, so that its own generators do not leak into the zones
            // after it. The instrument index it ends up with must lie within font_.instruments.
            Generators zone = presetGlobal;
            zone.Apply(preset.zones[z], kInstrument);
            AddInstrument(zone, font_.instruments[static_cast<std::size_t>(zone[kInstrument])], instrument);
        }
        // Happens when no zone names an instrument, when the ranges never meet, or when the zones
        // that remain play ROM samples.
        if (instrument.regions.empty()) {
            Report(messages_, Format("SoundFont preset \"%s\" (bank %u, program %u) plays no sample; it is skipped",
                                     preset.name.c_str(), preset.bank, preset.preset));
            return;
        }
        dls::InstrumentRecord record;
        record.name = instrument.name;
        record.bank = drum ? kDrumBank : preset.bank;
        record.program = preset.preset;
        // Taken before the push below, so it equals the index the instrument is about to get. The
        // record and the instrument must be pushed together to keep the two lists in step.
        record.listOffset = instruments_.size();
        record.regionCount = static_cast<std::uint32_t>(instrument.regions.size());
        // Drum sets span their regions' keys (as the DLS scan finds them).
        record.lowKey = drum ? 127 : 0;
        // lowKey starts at 127 for drums so that the minimum can pull it down: regions on keys
        // 36-40 and 42-46 give 36. Melodic instruments leave the loop at once and keep 0.
        for (const dls::Region& r : instrument.regions) {
            if (!drum)
                break;
            record.lowKey = std::min<std::uint8_t>(record.lowKey, static_cast<std::uint8_t>(r.keyLow));
            record.highKey = std::max<std::uint8_t>(record.highKey, static_cast<std::uint8_t>(r.keyHigh));
        }
        collection_.instruments.push_back(record);
        instruments_.push_back(std::move(instrument));
    }

    // Appends to the instrument, so several preset zones can add their regions to the same one.
    // The preset zone must already include its global zone.
    void AddInstrument(const Generators& presetZone, const InstrumentHeader& header, dls::Instrument& instrument) {
        Generators global = InstrumentDefaults();
        for (std::size_t z = 0; z < header.zones.size(); ++z) {
            if (IsGlobal(header.zones, z, kSampleId)) {
                global.Apply(header.zones[z], kSampleId);
                continue;
            }
            if (!Closes(header.zones[z], kSampleId))
                continue;
            Generators zone = global;
            zone.Apply(header.zones[z], kSampleId);
            // The levels intersect: preset keys 0-60 with instrument keys 48-127 leave 48-60. If
            // either the key or the velocity range comes out empty, the pair gives no region.
            const std::uint8_t keyLow = std::max(zone.keyLow, presetZone.keyLow);
            const std::uint8_t keyHigh = std::min(zone.keyHigh, presetZone.keyHigh);
            const std::uint8_t velocityLow = std::max(zone.velocityLow, presetZone.velocityLow);
            const std::uint8_t velocityHigh = std::min(zone.velocityHigh, presetZone.velocityHigh);
            if (keyLow > keyHigh || velocityLow > velocityHigh)
                continue;
            const std::size_t sample = static_cast<std::size_t>(zone[kSampleId]);
            if (font_.samples[sample].IsRom()) {
                // The insertion succeeds the first time a sample is met, so many zones on one ROM
                // sample give a single message.
                if (refusedRom_.insert(sample).second)
                    Report(messages_, Format("SoundFont sample \"%s\" lies in the sound card ROM of the SoundFont's "
                                             "own hardware, which this bank cannot reach; its zones are left out",
                                             font_.samples[sample].name.c_str()));
                continue;
            }
            // An instrument attack of -12000 and a preset offset of 1200 give -10800. Loop
            // offsets, sample modes, root key and exclusive class are not in the list, so the
            // instrument's values stand. The sums must be made before RegionSample and Connections
            // read the zone.
            for (Generator g : kAdditive)
                zone.value[g] += presetZone[g];
            dls::Region region;
            region.keyLow = keyLow;
            region.keyHigh = keyHigh;
            region.velocityLow = velocityLow;
            region.velocityHigh = velocityHigh;
            region.keyGroup = static_cast<std::uint16_t>(std::clamp(zone[kExclusiveClass], 0, 127));
            region.cue = static_cast<std::uint32_t>(sample);
            region.hasSampleInfo = true;
            region.sampleInfo = RegionSample(font_.samples[sample], zone);
            region.hasArticulation = true;
            region.connections = Connections(zone);
            instrument.regions.push_back(std::move(region));
        }
    }

    // Root key, tuning, attenuation and loop of a zone.
    static dls::SampleInfo RegionSample(const SampleHeader& s, const Generators& zone) {
        // Begins with the header's values, which the zone then replaces or adjusts.
        dls::SampleInfo info = SampleOf(s);
        if (zone[kOverridingRootKey] >= 0 && zone[kOverridingRootKey] <= 127)
            info.unityNote = static_cast<std::uint16_t>(zone[kOverridingRootKey]);
        // In cents, with coarse tuning in semitones: a correction of -5, fine 10 and coarse 2 give
        // 205. The clamp also keeps the sum within 16 bits.
        info.fineTune = static_cast<std::int16_t>(
            std::clamp(s.pitchCorrection + zone[kFineTune] + 100 * zone[kCoarseTune], -12700, 12700));
        // Attenuation in centibels, a gain of −0.1 dB each.
        info.gain = -std::clamp(zone[kInitialAttenuation], 0, 1440) * kUnit;
        // Discards the loop SampleOf may have found in the header, because the zone's sample modes
        // decide whether the region loops.
        info.loopCount = 0;
        // Coarse offsets step by 32768 samples. With start 1000, startLoop 2000, fine -100 and
        // coarse 1, the loop starts at 33668. Signed 64-bit sums let a point before the sample
        // come out negative, where the test below rejects it, instead of wrapping.
        const std::int64_t loopStart = static_cast<std::int64_t>(s.startLoop) + zone[kStartloopAddrsOffset] +
                                       32768ll * zone[kStartloopAddrsCoarseOffset] - s.start;
        const std::int64_t loopEnd = static_cast<std::int64_t>(s.endLoop) + zone[kEndloopAddrsOffset] +
                                     32768ll * zone[kEndloopAddrsCoarseOffset] - s.start;
        const bool loops = (zone[kSampleModes] & 1) != 0;
        if (loops && loopStart >= 0 && loopStart < loopEnd && loopEnd <= static_cast<std::int64_t>(s.end - s.start)) {
            info.loopCount = 1;
            info.loopStart = static_cast<std::uint32_t>(loopStart);
            info.loopLength = static_cast<std::uint32_t>(loopEnd - loopStart);
        }
        return info;
    }

    // Callers multiply in 64 bits because a scale can outgrow 32: 40000 × 65536 is 2621440000,
    // above INT32_MAX. Such values saturate here, and INT32_MIN itself is never produced.
    static dls::Connection Set(std::uint16_t destination, std::int64_t scale, std::uint16_t source = kSrcNone) {
        dls::Connection c;
        c.source = source;
        c.destination = destination;
        c.scale = static_cast<std::int32_t>(std::clamp<std::int64_t>(scale, INT32_MIN + 1, INT32_MAX));
        return c;
    }

    // The articulation: both envelopes, the vibrato LFO (the modulation LFO when only it
    // moves the pitch) and the tremolo of the modulation LFO, pan.
    static std::vector<dls::Connection> Connections(const Generators& z) {
        std::vector<dls::Connection> out;
        // A sustain of attenuation a centibels is the level 10^(−a / 200), in 0.1 %.
        const auto volumeSustain = [](std::int32_t centibels) {
            // 60 centibels give about 501, or 50.1 %. Zero gives the full 1000, and values beyond
            // 1440 count as 1440.
            return static_cast<std::int64_t>(1000.0 * std::pow(10.0, -std::clamp(centibels, 0, 1440) / 200.0) * kUnit);
        };
        out.push_back(Set(kDstEg1Attack, std::int64_t{z[kAttackVolEnv]} * kUnit));
        out.push_back(Set(kDstEg1Release, std::int64_t{z[kReleaseVolEnv]} * kUnit));
        out.push_back(Set(kDstEg1Sustain, volumeSustain(z[kSustainVolEnv])));
        // Decay at key n: d + (60 − n) × k time cents; the DLS form is d' + k' × n / 128.
        const std::int32_t keyDecay = z[kKeynumToVolEnvDecay];
        // Collecting the terms in n gives d' = d + 60k and k' = -128k. For d = -1200 and k = 10
        // these are -600 and -1280; at key 72 both forms yield -1320.
        out.push_back(Set(kDstEg1Decay, (std::int64_t{z[kDecayVolEnv]} + 60ll * keyDecay) * kUnit));
        if (keyDecay != 0)
            out.push_back(Set(kDstEg1Decay, -128ll * keyDecay * kUnit, kSrcKey));
        out.push_back(Set(kDstEg2Attack, std::int64_t{z[kAttackModEnv]} * kUnit));
        out.push_back(Set(kDstEg2Release, std::int64_t{z[kReleaseModEnv]} * kUnit));
        // The modulation envelope's sustain is a decrease in 0.1 % units.
        out.push_back(Set(kDstEg2Sustain, (1000ll - std::clamp(z[kSustainModEnv], 0, 1000)) * kUnit));
        // Split into a constant and a key-sourced part in the same way as the volume decay.
        const std::int32_t modKeyDecay = z[kKeynumToModEnvDecay];
        out.push_back(Set(kDstEg2Decay, (std::int64_t{z[kDecayModEnv]} + 60ll * modKeyDecay) * kUnit));
        if (modKeyDecay != 0)
            out.push_back(Set(kDstEg2Decay, -128ll * modKeyDecay * kUnit, kSrcKey));
        if (z[kModEnvToPitch] != 0)
            out.push_back(Set(kDstPitch, std::int64_t{z[kModEnvToPitch]} * kUnit, kSrcEg2));
        // One LFO has to serve both uses. If both LFOs move the pitch, the vibrato LFO wins and
        // the other's pitch depth is dropped. The flag is also true when neither does; depth is
        // then 0, and the tests below pick the modulation LFO for a tremolo alone.
        const bool vibrato = z[kVibLfoToPitch] != 0 || z[kModLfoToPitch] == 0;
        const std::int32_t depth = vibrato ? z[kVibLfoToPitch] : z[kModLfoToPitch];
        if (depth != 0 || z[kModLfoToVolume] != 0) {
            // With vibrato and tremolo together, the tremolo runs at the vibrato LFO's frequency
            // and delay.
            out.push_back(Set(kDstLfoFrequency, std::int64_t{vibrato && depth != 0 ? z[kFreqVibLfo] : z[kFreqModLfo]} *
                                                    kUnit));
            out.push_back(Set(kDstLfoDelay, std::int64_t{vibrato && depth != 0 ? z[kDelayVibLfo] : z[kDelayModLfo]} *
                                                kUnit));
        }
        if (depth != 0)
            out.push_back(Set(kDstPitch, std::int64_t{depth} * kUnit, kSrcLfo));
        if (z[kModLfoToVolume] != 0)
            out.push_back(Set(kDstAttenuation, std::int64_t{z[kModLfoToVolume]} * kUnit, kSrcLfo));
        if (z[kPan] != 0)
            out.push_back(Set(kDstPan, std::int64_t{std::clamp(z[kPan], -500, 500)} * kUnit));
        return out;
    }

    const SoundFont& font_;
    dls::Collection& collection_;
    std::vector<dls::Instrument>& instruments_;
    const MessageSink& messages_;
    // Indices of the ROM samples already reported.
    std::set<std::size_t> refusedRom_;
};

} // namespace

void ConvertSoundFont(const SoundFont& font, dls::Collection& collection, std::vector<dls::Instrument>& instruments,
                      const MessageSink& messages) {
    Converter(font, collection, instruments, messages).Run();
}

} // namespace toolkit::sf2
