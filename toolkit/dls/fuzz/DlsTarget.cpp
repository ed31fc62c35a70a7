#include "DlsTarget.h"

#include <cstdlib>

#include "dls/Articulation.h"
#include "dls/DlsCollection.h"
#include "dls/Extraction.h"
#include "dls/VoiceBlock.h"
#include "dls/WaveFile.h"
#include "dls/tests/DlsBuilder.h"
#include "format/Instrument94i.h"

using namespace common;

namespace toolkit::dls::fuzz {

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

bool ReadCollection(const std::uint8_t* data, std::size_t size) {
    MemorySource source(data, size, "fuzz.dls");
    Collection collection;
    if (ScanCollection(source, collection, nullptr) != kScanOk)
        return false;
    Require(collection.instruments.size() == collection.instrumentCount);
    for (std::uint32_t wave : collection.cueWaves)
        Require(wave < collection.waves.size());
    for (const WaveRecord& wave : collection.waves) {
        Require(wave.listOffset < size);
        Require(wave.dataOffset <= size && (size - wave.dataOffset) >= wave.sampleCount * (wave.bitsPerSample / 8u));
        Bytes file;
        std::string error;
        Require(BuildWaveFile(source, wave, file, error));
        Require(file.size() == 8 + 4 + 24 + 8 + 2ull * StoredLength(wave) + 8 + kSmplChunkSize);
    }
    const std::uint32_t cues = static_cast<std::uint32_t>(collection.cueWaves.size());
    for (const InstrumentRecord& record : collection.instruments) {
        Require(record.listOffset < size);
        Instrument instrument;
        std::string error;
        if (!ReadInstrument(source, record.listOffset, cues, instrument, error)) {
            Require(!error.empty());
            continue;
        }
        std::vector<VoiceRegion> voices;
        for (const Region& region : instrument.regions) {
            Require(region.cue < cues && region.keyLow <= region.keyHigh && region.keyHigh <= 127);
            VoiceRegion voice;
            voice.region = &region;
            voice.articulation = RegionArticulation(instrument, region);
            voice.waveNumber = collection.cueWaves[region.cue];
            voice.wave = &collection.waves[voice.waveNumber];
            voices.push_back(voice);
        }
        if (record.IsDrum()) {
            for (const DrumKey& key : SplitDrumKeys(instrument, record.lowKey, record.highKey))
                for (std::size_t r : key.regions)
                    Require(r < instrument.regions.size());
        }
        Bytes file;
        if (BuildDlsInstrument(voices, file, error)) {
            std::size_t offset = 0;
            std::uint32_t length = 0;
            Require(InstrumentFileData(file.data(), file.size(), offset, length));
            InstrumentScan scan;
            Require(ScanInstrument(file.data() + offset, length, "fuzz.94i", scan, error) && scan.hasMins);
            Require(scan.waves.size() == voices.size());
        }
    }
    return true;
}

std::vector<std::pair<std::string, Bytes>> Seeds() {
    using namespace testing;
    std::vector<std::pair<std::string, Bytes>> seeds = {
        {"level1.dls", BuildDls(SmallCollection(false))},
        {"level2.dls", BuildDls(SmallCollection(true))},
    };
    TestCollection rich = SmallCollection(true);
    rich.instruments[0].regions[0].connections = {
        {0, 0, 0x104, 0, 1 << 20}, {1, 0, 0x001, 0, -655360 * 3}, {1, 0x81, 0x003, 0, 50 << 16},
        {0, 0, 0x004, 0, 200 << 16}, {3, 0, 0x207, 0, 1200 << 16}, {0, 0, 0x30B, 0, 300 << 16},
        {3, 0, 0x30B, 0, -600 * 65536}};
    rich.instruments[0].regions.push_back(rich.instruments[0].regions[0]);
    rich.instruments[0].regions[1].keyLow = 64;
    rich.instruments[0].regions[0].keyHigh = 63;
    seeds.emplace_back("articulated.dls", BuildDls(rich));
    return seeds;
}

} // namespace toolkit::dls::fuzz
