/*
 * Takes one input through the SoundFont road up to finished instruments, checking each stage
 * before the next relies on it. ReadSoundFont fills the tables, ConvertSoundFont turns them into
 * the collection and instruments of the DLS code, and from there waves are built with
 * BuildWaveFile and regions with ReduceRegions, RegionArticulation and BuildDlsInstrument.
 * Refusing the file is allowed only with an error text; after that, a failed build is a broken
 * promise.
 */
#include "SoundFontTarget.h"

#include "FuzzTarget.h"
#include "dls/Articulation.h"
#include "dls/RegionReduction.h"
#include "dls/SoundFontConversion.h"
#include "dls/VoiceBlock.h"
#include "dls/WaveFile.h"
#include "dls/tests/SoundFontBuilder.h"
#include "compiler/InstrumentPacker.h"

using namespace common;

namespace toolkit::sf2::fuzz {

using fuzz_support::Check;

namespace {

} // namespace

bool ReadFont(const std::uint8_t* data, std::size_t size) {
    MemorySource source(data, size, "fuzz.sf2");
    SoundFont font;
    std::string error;
    bool notSoundFont = false;
    if (!ReadSoundFont(source, font, error, notSoundFont)) {
        Check(!error.empty());
        return false;
    }
    dls::Collection collection;
    std::vector<dls::Instrument> instruments;
    ConvertSoundFont(font, collection, instruments, nullptr);
    // One wave per sample and one cue per wave: the equal sizes let the region check below cover
    // the lookup in cueWaves as well.
    Check(collection.waves.size() == font.samples.size() && collection.cueWaves.size() == collection.waves.size());
    Check(instruments.size() == collection.instruments.size());
    for (const dls::WaveRecord& wave : collection.waves) {
        // Halving the remaining bytes, rather than doubling the sample count, keeps the comparison
        // free of overflow. The first test guards the subtraction.
        Check(wave.dataOffset <= size && (size - wave.dataOffset) / 2 >= wave.sampleCount);
        if (wave.sampleCount > 4096)
            continue;  // the long ones were checked for room; building them costs time only
        Bytes file;
        Check(dls::BuildWaveFile(source, wave, file, error));
    }
    for (const dls::InstrumentRecord& record : collection.instruments) {
        // After this conversion listOffset is an index into `instruments`, not a position in the
        // file as it is for a DLS collection.
        Check(record.listOffset < instruments.size());
        const dls::Instrument& instrument = instruments[record.listOffset];
        Check(!instrument.regions.empty());
        // Lists every region index, so the reduction works on the whole instrument.
        std::vector<std::size_t> all(instrument.regions.size());
        for (std::size_t r = 0; r < all.size(); ++r) {
            const dls::Region& region = instrument.regions[r];
            Check(region.cue < collection.waves.size() && region.keyLow <= region.keyHigh &&
                    region.keyHigh <= 127 && region.velocityLow <= region.velocityHigh);
            all[r] = r;
        }
        const dls::RegionReduction reduction = dls::ReduceRegions(instrument, all, kInstrumentWaves);
        // An instrument that cannot be brought within the wave limit is skipped; only those that
        // fit must build.
        if (!reduction.fits)
            continue;
        std::vector<dls::VoiceRegion> voices;
        // The loop variable has to be a reference: each voice keeps a pointer to its region, which
        // must stay valid until BuildDlsInstrument has run. `reduction` therefore outlives
        // `voices`.
        for (const dls::Region& region : reduction.regions) {
            dls::VoiceRegion voice;
            voice.region = &region;
            voice.articulation = dls::RegionArticulation(instrument, region);
            voice.waveNumber = collection.cueWaves[region.cue];
            voice.wave = &collection.waves[voice.waveNumber];
            voices.push_back(voice);
        }
        Bytes file;
        Check(dls::BuildDlsInstrument(voices, file, error));
    }
    return true;
}

std::vector<std::pair<std::string, Bytes>> Seeds() {
    using namespace testing;
    TestFont font;
    font.samples = {Saw(64, "low"), Saw(48, "high")};
    font.samples[0].loopStart = 8;
    font.samples[0].loopEnd = 60;
    TestInstrumentHeader piano;
    // The first zone names no sample, which makes it the global zone whose generators apply to the
    // others. Its attack of -1200 timecents is 2^-1 = 0.5 seconds. The other two split the
    // keyboard at key 60, one sample each.
    piano.zones = {{{Gen(kInitialAttenuation, 30), Gen(kSampleModes, 1), Gen(kAttackVolEnv, -1200)}},
                   {{Range(kKeyRange, 0, 59), Gen(kPan, -200), Gen(kSampleId, 0)}},
                   {{Range(kKeyRange, 60, 127), Gen(kVibLfoToPitch, 50), Gen(kKeynumToVolEnvDecay, 20),
                     Gen(kOverridingRootKey, 70), Gen(kSampleId, 1)}}};
    TestInstrumentHeader kick;
    kick.zones = {{{Range(kKeyRange, 35, 38), Gen(kExclusiveClass, 1), Gen(kSampleId, 1)}}};
    font.instruments = {piano, kick};
    TestPreset grand;
    grand.preset = 1;
    // Again a global zone first, here without an instrument. The second zone stops at velocity
    // 100, so the preset does not cover the full range.
    grand.zones = {{{Gen(kCoarseTune, 1)}}, {{Range(kVelRange, 0, 100), Gen(kInstrument, 0)}}};
    TestPreset kit;
    // Bank 128 is where SoundFont files keep percussion, so this preset takes the drum path.
    kit.bank = 128;
    kit.zones = {{{Gen(kModLfoToVolume, 30), Gen(kInstrument, 1)}}};
    font.presets = {grand, kit};
    // Copied only once the font is complete, so the two seeds differ in nothing but the withSm24
    // setting.
    TestFont deep = font;
    deep.withSm24 = true;
    return {{"small.sf2", BuildSoundFont(font)}, {"sm24.sf2", BuildSoundFont(deep)}};
}

} // namespace toolkit::sf2::fuzz
