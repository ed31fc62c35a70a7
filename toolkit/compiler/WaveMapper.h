// Placement of a bank's waves in the card's sample pages of 0x40000 words. 16-bit waves
// take whole words: waves longer than 0x3FFF0 samples first, back to back from word 0
// across page boundaries, then first-fit from the current page on, each normal page
// starting with 16 zero words. 8-bit waves then go two to a word, on a low and a high
// byte lane, after what the 16-bit waves left of each page. The mapper only decides; a
// sink writes the image and the map.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace toolkit {

constexpr std::uint32_t kSamplePages = 128;          // size of the page fill table
constexpr std::uint32_t kSamplePageSize = 0x40000;   // words per sample page
constexpr std::uint32_t kLongWaveLength = 0x3FFF0;   // longer waves run across pages
constexpr std::uint32_t kPageFitLimit = 262127;      // fill + (last - first) must stay below it
constexpr std::uint32_t kReservedWords = 16;         // zero words at the start of every normal page
constexpr std::uint32_t kClippedSpan = 262122;       // last - first of a clipped long wave

// The samples of a wave that are stored: first to last used, both included.
struct WaveSpan {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t Length() const { return last - first + 1; }
};

enum WaveLane : int { kLowLane = 0, kHighLane = 1, kWordLane = 2 };

struct WavePlace {
    std::uint32_t page = 0;   // 0 for a long wave
    std::uint32_t start = 0;  // word address in the page; absolute for a long wave
    std::uint32_t end = 0;    // last word address
    int lane = kWordLane;
    bool longWave = false;
};

// Receives the mapper's decisions in image order. Any false interrupts the mapping.
class MappingSink {
public:
    virtual ~MappingSink() = default;
    // Appends `words` zero words to the sample image.
    virtual bool Zeros(std::uint64_t words) = 0;
    // Wave `index` of the list being mapped: appended to the image (kWordLane) or to the
    // byte file of a lane of the current page.
    virtual bool Store(std::size_t index, int lane) = 0;
    // Writes the page's two lane files into the image from word `address` on, one word
    // per position, low lane in the low byte; the shorter lane is completed with zeros.
    // Both files are then emptied.
    virtual bool MergeLanes(std::uint64_t address, std::uint32_t lowBytes, std::uint32_t highBytes) = 0;
    // Wave `index` lies at `place`.
    virtual bool Placed(std::size_t index, const WavePlace& place) = 0;
};

enum class MapStatus {
    Ok,
    Interrupted,  // the sink returned false
    NoPageFits,   // the wave fits no fresh page
    OutOfPages,   // the wave would need a page beyond the page fill table
};

struct MapResult {
    MapStatus status = MapStatus::Ok;
    std::size_t wave = 0;  // index of the wave the mapping stopped at
};

class WaveMapper {
public:
    // fillmap16: the 16-bit list, longest first as the bank stores it.
    MapResult Map16(const std::vector<WaveSpan>& waves, MappingSink& sink);
    // fillmap8: the 8-bit list, after Map16, from page 0 on.
    MapResult Map8(const std::vector<WaveSpan>& waves, MappingSink& sink);

    // 0 without long waves, 1 when the long waves were the last mapped, 2 when shorter
    // 16-bit waves followed them.
    std::uint32_t LargeWaveFlag() const { return largeWaveFlag_; }
    // Words of sample image written so far.
    std::uint64_t ImageWords() const { return imageEnd_; }
    std::uint32_t PageFill(std::uint32_t page) const { return fill_[page]; }

private:
    MapResult Refuse(const std::vector<WaveSpan>& waves, const std::vector<bool>& placed, std::uint32_t freshFill) const;

    std::array<std::uint32_t, kSamplePages> fill_{};
    std::uint32_t page_ = 0;
    std::uint64_t imageEnd_ = 0;
    std::uint32_t largeWaveFlag_ = 0;
};

} // namespace toolkit
