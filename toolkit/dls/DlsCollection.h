// A Downloadable Sounds collection (RIFF form "DLS "): the tables read once for the whole
// file (instruments, waves, cues) and the regions and articulation of one instrument.
// Level 1 "rgn "/"lart"/"art1" and level 2 "rgn2"/"lar2"/"art2" are read alike. Every
// count, offset, length and index that comes from the file is checked against it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/ByteStream.h"
#include "format/Message.h"

namespace toolkit::dls {

// Negative results of ScanDls, each naming the step that failed.
enum ScanResult : int {
    kScanOk = 0,
    kScanCannotOpen = -1,
    kScanNoFirstChunk = -2,
    kScanNotDls = -3,
    kScanBadHeader = -4,          // "colh" missing or short
    kScanNoInstrumentList = -5,   // no LIST "lins", or its chunks are cut
    kScanBadInstrument = -6,      // an instrument list is cut or lacks its "insh"
    kScanBadRegionList = -7,      // a drum instrument's region list is cut or empty
    kScanBadRegionHeader = -8,    // a drum instrument's first region lacks its "rgnh"
    kScanInstrumentCount = -9,    // "colh" and the instrument list disagree
    kScanBadVersion = -10,        // "vers" short
    kScanNoWavePool = -11,        // no LIST "wvpl", or its chunks are cut
    kScanBadWave = -12,           // a wave list is cut
    kScanBadWaveFormat = -13,     // "fmt " missing or short
    kScanNoWaveData = -14,        // "data" missing
    kScanUnsupportedWave = -15,   // not mono PCM of 8 or 16 bits
    kScanEmptyWavePool = -16,     // the pool holds no wave
    kScanBadCueTable = -17,       // "ptbl" missing, short, or a cue that names no wave
};

constexpr std::uint32_t kDrumBankFlag = 0x8000;  // of the bank word shifted right by 8
constexpr std::size_t kInstrumentNameMax = 16;
constexpr std::size_t kWaveNameMax = 24;

struct InstrumentRecord {
    std::string name;  // INFO "INAM", at most 16 characters
    std::uint32_t bank = 0;  // DLS bank word >> 8: bank select MSB in bits 0-6, drum flag in bit 23
    std::uint32_t program = 0;  // bits 0-6 of the DLS instrument number
    std::uint64_t listOffset = 0;  // file offset of its LIST "ins "
    std::uint32_t regionCount = 0;
    // Drum instruments: the lowest and highest key of all their regions.
    std::uint8_t lowKey = 0, highKey = 0;
    bool IsDrum() const { return bank >= kDrumBankFlag; }
    std::uint32_t BankNumber() const { return bank & 0x7F; }
};

// A "wsmp" block: how a wave is played.
struct SampleInfo {
    std::uint16_t unityNote = 60;
    std::int16_t fineTune = 0;  // cents
    std::int32_t gain = 0;      // 0.1 dB units × 65536
    std::uint32_t options = 0;
    std::uint32_t loopCount = 0;
    std::uint32_t loopType = 0;
    std::uint32_t loopStart = 0;   // samples
    std::uint32_t loopLength = 0;  // samples
    bool HasLoop() const { return loopCount > 0; }
};

struct WaveRecord {
    std::string name;  // INFO "INAM", at most 24 characters
    std::uint64_t listOffset = 0;  // file offset of its LIST "wave"
    std::uint32_t sampleRate = 0;
    std::uint32_t sampleCount = 0;  // data bytes, halved for 16-bit waves
    std::uint16_t bitsPerSample = 0;
    std::uint64_t dataOffset = 0;  // file offset of the sample bytes
    bool hasSampleInfo = false;
    SampleInfo sampleInfo;  // the wave's own "wsmp"
};

struct Collection {
    std::uint32_t instrumentCount = 0;  // "colh"
    std::uint32_t versionHigh = 0, versionLow = 0;  // "vers", 0 when absent
    std::vector<InstrumentRecord> instruments;
    std::vector<WaveRecord> waves;          // pool order
    std::vector<std::uint32_t> cueWaves;    // wave of each "ptbl" cue
    // A collection read whole when the file was opened (a SoundFont's presets): the
    // instruments' regions and articulation, indexed by InstrumentRecord::listOffset.
    std::vector<struct Instrument> preread;
};

// Reads the collection's tables from `source`. Returns kScanOk or a ScanResult; the
// message for a failure goes to `sink` and names the file and offset.
int ScanCollection(ByteSource& source, Collection& collection, const MessageSink& sink);

// One connection block of an articulation.
struct Connection {
    std::uint16_t source = 0;
    std::uint16_t control = 0;
    std::uint16_t destination = 0;
    std::uint16_t transform = 0;
    std::int32_t scale = 0;
};

struct Region {
    std::uint16_t keyLow = 0, keyHigh = 127;
    std::uint16_t velocityLow = 0, velocityHigh = 127;
    std::uint16_t options = 0;
    std::uint16_t keyGroup = 0;  // 0 none, else exclusive group 1..15
    bool hasSampleInfo = false;
    SampleInfo sampleInfo;  // the region's "wsmp"
    std::uint16_t linkOptions = 0, phaseGroup = 0;
    std::uint32_t channel = 0;
    std::uint32_t cue = 0;  // "wlnk" wave table index, checked against the cues
    bool hasArticulation = false;
    std::vector<Connection> connections;
};

struct Instrument {
    std::string name;
    std::vector<Region> regions;
    std::vector<Connection> connections;  // the instrument's own articulation
};

// Reads the instrument whose LIST "ins " is at `listOffset`: its header, regions and
// articulations. False, with `error`, when a chunk is cut, a required chunk is missing,
// the region count disagrees with "insh", a range is out of order or beyond 127, or a
// region links to a cue the collection does not have (`cueCount`).
bool ReadInstrument(ByteSource& source, std::uint64_t listOffset, std::uint32_t cueCount, Instrument& instrument,
                    std::string& error);

} // namespace toolkit::dls
