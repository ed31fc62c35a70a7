// Hand-made banks for the compiler's tests and benchmark: "MINS" sections laid out as
// the DLS extraction writes them, waves of chosen lengths, whole ".94k" files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/ByteOrder.h"
#include "format/Instrument94i.h"

namespace toolkit::testing {

// One split's voice, laid out as the DLS extraction writes it: pointers, 18 voice words
// (19 with the tremolo word), then its LFO entries, envelopes, keyboard tables and
// split-pointer table.
struct Voice {
    std::vector<std::vector<std::uint16_t>> keyboards;
    std::vector<std::vector<std::uint16_t>> envelopes = {{0x0100, 0x0200, 0x0300, 0x0400},
                                                         {0x0000, 0x1FFF, 0x5FBF, 0x605A},
                                                         {0x0500, 0x0600, 0x0700, 0x0800}};
    std::vector<std::vector<std::uint16_t>> lfos;
    std::vector<std::uint16_t> routing = {0x11, 0x16, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0};
    std::uint32_t algorithm = 11;
    bool tremolo = false;
    // Sample offsets in the wave held by the start and loop-end fields before mapping.
    std::uint32_t start = 0;
    std::uint32_t loopEnd = 0;
};

struct Split {
    std::uint16_t start = 0;
    std::uint16_t stop = 0x7F7F;
    bool dropped = false;  // written with pointer 0 and no block
    Voice voice;
};

std::uint16_t LayoutWord(const Voice& voice);
std::vector<std::uint16_t> BuildMins(const std::vector<Split>& splits);
common::Bytes WordBytes(const std::vector<std::uint16_t>& words);

struct WaveFile {
    std::string name;
    std::string type = "wav";
    std::uint16_t width = 16;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::vector<std::int16_t> samples;
};

WaveReference ReferenceTo(const WaveFile& wave, std::uint16_t number);

// A wave of `length` samples (value i + 1000 × seed at sample i), all of it used.
WaveFile MakeWave(const std::string& name, std::uint32_t length, int seed, std::uint16_t width = 16,
                  const std::string& type = "wav");

struct InstrumentFile {
    std::string name;
    std::vector<WaveReference> waves;
    std::vector<std::uint16_t> mins;
    common::Bytes raw;  // the whole file instead, when not empty
};

// An instrument whose split i plays waves[i], each voice's fields set to the whole wave.
InstrumentFile MakeInstrument(const std::string& name, const std::vector<const WaveFile*>& waves,
                              std::vector<Split> splits = {});

// The whole ".94k"; empty when it cannot be written.
common::Bytes BuildUserBank(const std::vector<InstrumentFile>& instruments, const std::vector<WaveFile>& waves,
                    const std::string& list);

} // namespace toolkit::testing
