/*
 * Feeds one input to the DLS extractor and checks everything it then produces. A refused scan ends
 * the run; an accepted one has its tables checked first, because the later loops rely on them, and
 * then each instrument and each wave is extracted into fresh memory buffers. Instrument output is
 * parsed again by RequireInstrumentChunks, while wave output is checked by its exact size. Seeds
 * supplies collections that get past the scan.
 */
#include "DlsTarget.h"

#include <memory>

#include "FuzzTarget.h"
#include "dls/DlsCollection.h"
#include "dls/Extraction.h"
#include "dls/WaveFile.h"
#include "dls/tests/DlsBuilder.h"
#include "format/Bank94k.h"
#include "format/Chunk.h"
#include "format/Instrument94i.h"

using namespace common;

namespace toolkit::dls::fuzz {

using fuzz_support::Check;

namespace {

// What the extraction wrote for one instrument: whole ".94I" chunks, each scanning with
// its wave references and MINS, and one index entry per chunk.
void RequireInstrumentChunks(const Bytes& bank, const Bytes& index) {
    Check(index.size() % kInsxEntrySize == 0);
    std::size_t chunks = 0;
    // Walks the chunks end to end: each one's data offset and length give the start of the next.
    // Trailing bytes that form no chunk fail the first check in the loop.
    for (std::size_t at = 0; at < bank.size(); ++chunks) {
        std::size_t offset = 0;
        std::uint32_t length = 0;
        Check(InstrumentFileData(bank.data() + at, bank.size() - at, offset, length));
        InstrumentScan scan;
        std::string error;
        Check(ScanInstrument(bank.data() + at + offset, length, "fuzz.94i", scan, error) && scan.hasMins);
        Check(!scan.waves.empty());
        at += offset + length;
    }
    Check(chunks == index.size() / kInsxEntrySize);
}

} // namespace

bool ReadCollection(const std::uint8_t* data, std::size_t size) {
    DlsExtractor extractor{ExtractionHooks{}};
    if (extractor.ScanDls(std::make_unique<MemorySource>(data, size, "fuzz.dls")) != kScanOk)
        return false;
    const Collection& collection = extractor.Tables();
    Check(collection.instruments.size() == collection.instrumentCount);
    // Cue entries are indexes into the wave pool, so each must be below its size.
    for (std::uint32_t wave : collection.cueWaves)
        Check(wave < collection.waves.size());
    for (const InstrumentRecord& record : collection.instruments)
        Check(record.listOffset < size);
    // Each instrument as the extraction writes it, then each wave.
    for (std::size_t i = 0; i < collection.instruments.size(); ++i) {
        Bytes bank, index;
        VectorSink bankSink(bank), indexSink(index);
        std::string lines;
        const int result = collection.instruments[i].IsDrum()
                               ? extractor.ReadDrumset(i, bankSink, indexSink, lines)
                               : extractor.ReadMelodicInstrument(i, bankSink, indexSink);
        // An accepted collection may still hold an instrument that cannot be built. That is
        // allowed as long as the extractor leaves an error text and does not report itself as
        // stopped; the buffers are then not examined.
        if (result != 0) {
            Check(!extractor.LastError().empty() && !extractor.Stopped());
            continue;
        }
        RequireInstrumentChunks(bank, index);
    }
    for (std::size_t i = 0; i < collection.waves.size(); ++i) {
        const WaveRecord& wave = collection.waves[i];
        Check(wave.listOffset < size);
        // The offset is compared with the size first, since size - dataOffset would wrap for an
        // offset beyond the end.
        Check(wave.dataOffset <= size && (size - wave.dataOffset) >= wave.sampleCount * (wave.bitsPerSample / 8u));
        Bytes bank, index;
        VectorSink bankSink(bank), indexSink(index);
        const std::uint32_t written = extractor.XtractWav(i, bankSink, indexSink);
        // The terms after the chunk header add up to what WaveFileSize returns, spelled out here
        // so that the check does not lean on that function. An unlooped wave of 100 samples needs
        // 112 + 216 = 328 bytes besides the header.
        Check(written == kChunkHeaderSize + 8 + 4 + 24 + 8 + 2ull * StoredLength(wave) + 8 + kSmplChunkSize);
        Check(written == bank.size() && index.size() == kPcmxEntrySize);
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
    // The region is copied before its keys are split, so both halves carry the connections.
    // Setting keyHigh to 63 first would give the copy the empty range 64 to 63.
    rich.instruments[0].regions.push_back(rich.instruments[0].regions[0]);
    rich.instruments[0].regions[1].keyLow = 64;
    rich.instruments[0].regions[0].keyHigh = 63;
    seeds.emplace_back("articulated.dls", BuildDls(rich));
    return seeds;
}

} // namespace toolkit::dls::fuzz
