// A SoundFont 2.01/2.04 file (RIFF form "sfbk"): its INFO version, the sample data chunk
// and the nine tables of the "pdta" list, read record by record through the checked
// little-endian helpers. Every count and index is checked against its chunk and its
// neighbours before use: whole records, the terminal record of each table, bag and
// generator indexes that never go backwards and end where the next table ends, generator
// amounts that name an existing instrument or sample, sample ranges inside "smpl".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/ByteOrder.h"
#include "format/ByteStream.h"

namespace toolkit::sf2 {

constexpr std::size_t kPresetHeaderSize = 38;
constexpr std::size_t kBagSize = 4;
constexpr std::size_t kModulatorSize = 10;
constexpr std::size_t kGeneratorSize = 4;
constexpr std::size_t kInstrumentHeaderSize = 22;
constexpr std::size_t kSampleHeaderSize = 46;
constexpr std::size_t kNameSize = 20;

// Generator operators this reader gives meaning to.
enum Generator : std::uint16_t {
    kStartAddrsOffset = 0,
    kEndAddrsOffset = 1,
    kStartloopAddrsOffset = 2,
    kEndloopAddrsOffset = 3,
    kStartAddrsCoarseOffset = 4,
    kModLfoToPitch = 5,
    kVibLfoToPitch = 6,
    kModEnvToPitch = 7,
    kEndAddrsCoarseOffset = 12,
    kModLfoToVolume = 13,
    kPan = 17,
    kDelayModLfo = 21,
    kFreqModLfo = 22,
    kDelayVibLfo = 23,
    kFreqVibLfo = 24,
    kDelayModEnv = 25,
    kAttackModEnv = 26,
    kHoldModEnv = 27,
    kDecayModEnv = 28,
    kSustainModEnv = 29,
    kReleaseModEnv = 30,
    kKeynumToModEnvDecay = 32,
    kDelayVolEnv = 33,
    kAttackVolEnv = 34,
    kHoldVolEnv = 35,
    kDecayVolEnv = 36,
    kSustainVolEnv = 37,
    kReleaseVolEnv = 38,
    kKeynumToVolEnvDecay = 40,
    kInstrument = 41,
    kKeyRange = 43,
    kVelRange = 44,
    kStartloopAddrsCoarseOffset = 45,
    kInitialAttenuation = 48,
    kEndloopAddrsCoarseOffset = 50,
    kCoarseTune = 51,
    kFineTune = 52,
    kSampleId = 53,
    kSampleModes = 54,
    kExclusiveClass = 57,
    kOverridingRootKey = 58,
    kGeneratorCount = 61,  // endOper: operators 0..60 exist
};

// Sample types (sfSampleType); ROM samples have bit 15 set.
constexpr std::uint16_t kMonoSample = 1;
constexpr std::uint16_t kRightSample = 2;
constexpr std::uint16_t kLeftSample = 4;
constexpr std::uint16_t kLinkedSample = 8;
constexpr std::uint16_t kRomSample = 0x8000;

struct GeneratorEntry {
    std::uint16_t oper = 0;
    std::uint16_t amount = 0;  // signed, unsigned or a (low, high) byte range as the operator says
    std::int16_t Signed() const { return static_cast<std::int16_t>(amount); }
    std::uint8_t Low() const { return static_cast<std::uint8_t>(amount); }
    std::uint8_t High() const { return static_cast<std::uint8_t>(amount >> 8); }
};

// One zone: its generators in file order (modulators are read and checked, not kept).
struct Zone {
    std::vector<GeneratorEntry> generators;
};

struct PresetHeader {
    std::string name;
    std::uint16_t preset = 0;  // MIDI program
    std::uint16_t bank = 0;    // 128 for percussion
    std::vector<Zone> zones;
};

struct InstrumentHeader {
    std::string name;
    std::vector<Zone> zones;
};

struct SampleHeader {
    std::string name;
    std::uint32_t start = 0, end = 0;          // sample points in "smpl", end excluded
    std::uint32_t startLoop = 0, endLoop = 0;  // endLoop is the first point after the loop
    std::uint32_t sampleRate = 0;
    std::uint8_t originalPitch = 60;
    std::int8_t pitchCorrection = 0;  // cents
    std::uint16_t sampleLink = 0;
    std::uint16_t type = kMonoSample;
    bool IsRom() const { return (type & kRomSample) != 0; }
};

struct SoundFont {
    std::uint16_t versionMajor = 0, versionMinor = 0;  // "ifil"
    std::string name;                                  // "INAM"
    std::uint64_t sampleDataOffset = 0;                // file offset of "smpl" data
    std::uint32_t samplePoints = 0;                    // 16-bit points in "smpl"
    bool has24BitSamples = false;                      // "sm24" present (its low bytes are not used)
    std::vector<PresetHeader> presets;                 // terminal record left out
    std::vector<InstrumentHeader> instruments;         // terminal record left out
    std::vector<SampleHeader> samples;                 // terminal record left out
};

// Reads the file's tables. False, with `error` naming the file, the chunk and what is
// wrong, when the file is not a RIFF "sfbk" form (`notSoundFont` set then), a chunk is
// missing or cut, a table is not whole records or lacks its terminal record, an index
// runs backwards or past its table, a generator names an instrument or sample that does
// not exist or carries a range out of order or above 127, or a sample lies outside
// "smpl" or links to a sample that does not exist.
bool ReadSoundFont(ByteSource& source, SoundFont& font, std::string& error, bool& notSoundFont);

} // namespace toolkit::sf2
