// The compile's side of wave mapping: the wave lists built from "PCMX", the sample image
// the mapping decides, read in place from the bank's own waves when the ".94b" is
// written, and the sink that checks each wave's data, records where it goes and writes
// the lines of "map.ini".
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

// The samples of one wave that the image stores: `stored` 16-bit samples of the bank
// from byte `offset` on, then `pad` zero samples.
struct StoredWave {
    std::uint64_t offset = 0;
    std::uint32_t stored = 0;
    std::uint32_t pad = 0;
    std::uint64_t Words() const { return static_cast<std::uint64_t>(stored) + pad; }
};

// The sample memory image as a source read in place: zero words, each 16-bit wave's
// samples read from the bank where they lie, and the 8-bit waves of a page's two byte
// lanes merged into words (the low lane's sample high byte in the low byte) as they are
// read. Nothing of it is written before the ".94b" itself; the bank must stay open.
class SampleImage : public ByteSource {
public:
    explicit SampleImage(ByteSource& bank) : bank_(bank) {}

    // A 16-bit wave at word `address`.
    void AddWords(std::uint64_t address, const StoredWave& wave);
    // The 8-bit waves of a page's lanes from word `address` on, each lane's back to back;
    // the shorter lane ends in zeros.
    void AddLanes(std::uint64_t address, std::vector<StoredWave> low, std::vector<StoredWave> high);

    // Bytes up to the end of the last wave.
    std::uint64_t Size() const override { return 2 * words_; }
    std::size_t ReadAt(std::uint64_t offset, void* dest, std::size_t count) override;
    const std::string& Name() const override { return bank_.Name(); }

private:
    // Waves or lanes from word `address` on, in address order, never overlapping.
    struct Extent {
        std::uint64_t address = 0;
        std::uint64_t words = 0;
        StoredWave wave;                   // a 16-bit wave
        std::vector<StoredWave> lanes[2];  // or the 8-bit waves of two lanes
        bool merged = false;
    };
    void Add(Extent extent);
    // Reads the stored samples of `wave` from sample `from` to `to` (exclusive); the
    // high byte of each goes to dest[2 × (sample − from)].
    bool ReadHighBytes(const StoredWave& wave, std::uint32_t from, std::uint32_t to, std::uint8_t* dest);

    ByteSource& bank_;
    std::vector<Extent> extents_;
    std::uint64_t words_ = 0;
    common::Bytes scratch_;
};

class SampleImageWriter : public MappingSink {
public:
    // `image` is null when sample compilation is off: the waves are still checked and
    // mapped, but nothing is recorded.
    SampleImageWriter(ByteSource& bank, SampleImage* image, TextFile& map, const CompileOutput& output);

    // Starts a list; `progressFormat` takes the percentage of its waves placed.
    void Begin(const std::vector<WaveEntry>& list, const char* progressFormat);

    // The image's zeros lie between the waves: nothing to do.
    bool Zeros(std::uint64_t words) override;
    bool Store(std::size_t index, int lane) override;
    bool MergeLanes(std::uint64_t address, std::uint32_t lowBytes, std::uint32_t highBytes) override;
    bool Placed(std::size_t index, const WavePlace& place) override;

    bool Stopped() const { return stopped_; }
    double TotalKB() const { return totalKB_; }

private:
    bool Fail(const std::string& text);
    bool Write(const std::string& line);

    ByteSource& bank_;
    SampleImage* image_;
    TextFile& map_;
    const CompileOutput& output_;
    const std::vector<WaveEntry>* list_ = nullptr;
    const char* progressFormat_ = nullptr;
    std::size_t placed_ = 0;
    StoredWave stored_;                 // of the wave Store checked last
    std::vector<StoredWave> lanes_[2];  // the current page's 8-bit waves
    bool stopped_ = false;
    double totalKB_ = 0;
};

} // namespace toolkit
