// The compile's side of wave mapping: the wave lists built from "PCMX", and the sink
// that checks each wave's data, writes the sample image "pcm.tmp" (8-bit waves through
// the lane files "pcm.low" and "pcm.hi") and the lines of "map.ini".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/CompileOutput.h"
#include "compiler/WaveMapper.h"
#include "compiler/WorkFile.h"
#include "format/Bank94k.h"
#include "format/ByteStream.h"

namespace toolkit {

struct WaveEntry {
    std::string fileName;  // short name, '.', type: the name in "map.ini"
    WaveSpan span;
    std::uint64_t offset = 0;  // the wave's chunk in the source ".94k"
};

struct WaveLists {
    std::vector<WaveEntry> words;  // 16-bit waves, in "PCMX" order
    std::vector<WaveEntry> bytes;  // 8-bit waves, in "PCMX" order
};

// Splits the index by width (8 goes to the byte list), showing the percentage done.
// With `clip`, a wave longer than 0x3FFF0 samples keeps its first 262,123. False when
// stopped, or after an error for a wave whose last sample used comes before its first.
bool BuildWaveLists(const std::vector<WaveIndexEntry>& index, bool clip, WaveLists& lists,
                    const CompileOutput& output);

std::vector<WaveSpan> Spans(const std::vector<WaveEntry>& list);

class SampleImageWriter : public MappingSink {
public:
    // `image` is null when sample compilation is off: the waves are still checked and
    // mapped, but no data is written. `laneDirectory` holds "pcm.low" and "pcm.hi".
    SampleImageWriter(ByteSource& bank, WorkFile* image, TextFile& map, std::string laneDirectory,
                      const CompileOutput& output);
    ~SampleImageWriter() override;

    // Starts a list; `progressFormat` takes the percentage of its waves placed.
    void Begin(const std::vector<WaveEntry>& list, const char* progressFormat);
    // Removes the lane files.
    void End();

    bool Zeros(std::uint64_t words) override;
    bool Store(std::size_t index, int lane) override;
    bool MergeLanes(std::uint64_t address, std::uint32_t lowBytes, std::uint32_t highBytes) override;
    bool Placed(std::size_t index, const WavePlace& place) override;

    bool Stopped() const { return stopped_; }
    double TotalKB() const { return totalKB_; }

private:
    bool Fail(const std::string& text);
    bool Write(const std::string& line);
    bool OpenLanes();

    ByteSource& bank_;
    WorkFile* image_;
    TextFile& map_;
    std::string laneDirectory_;
    const CompileOutput& output_;
    const std::vector<WaveEntry>* list_ = nullptr;
    const char* progressFormat_ = nullptr;
    std::size_t placed_ = 0;
    WorkFile lanes_[2];
    bool stopped_ = false;
    double totalKB_ = 0;
};

} // namespace toolkit
