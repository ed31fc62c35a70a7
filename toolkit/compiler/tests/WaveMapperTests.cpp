// Wave placement: which page, word and lane each wave gets, the zero words in front of
// it, the large-wave flag, and the waves no page can take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/WaveMapper.h"

namespace toolkit {
namespace {

// Records the mapper's decisions as text, one line per call.
class RecordingSink : public MappingSink {
public:
    // Runs of no words are left out of the log, so the expected texts hold whether or not the
    // mapper makes such a call.
    bool Zeros(std::uint64_t words) override {
        if (words != 0)
            log.push_back("zeros " + std::to_string(words));
        return true;
    }
    bool Store(std::size_t index, int lane) override {
        log.push_back("store " + std::to_string(index) + " lane " + std::to_string(lane));
        return true;
    }
    bool MergeLanes(std::uint64_t address, std::uint32_t low, std::uint32_t high) override {
        log.push_back("merge " + std::to_string(address) + " " + std::to_string(low) + " " + std::to_string(high));
        return true;
    }
    bool Placed(std::size_t index, const WavePlace& place) override {
        // First fit may place waves out of index order, so the list grows to the highest index
        // seen. Map8 on the same sink starts again at index 0 and overwrites the places of Map16,
        // while the log keeps growing.
        places.resize(std::max(places.size(), index + 1));
        places[index] = place;
        // After the increment `placed` is at least 1, so the default stopAfter of 0 lets the
        // mapper run on; 1 stops it at the first wave.
        return ++placed != stopAfter;
    }

    std::vector<std::string> log;
    std::vector<WavePlace> places;
    std::size_t placed = 0;
    std::size_t stopAfter = 0;
};

// A span names its first and last word, both included: length 0x100 becomes {0, 0xFF}. Pass at
// least 1, as 0 would wrap to a last word of 0xFFFFFFFF.
std::vector<WaveSpan> Lengths(const std::vector<std::uint32_t>& lengths) {
    std::vector<WaveSpan> spans;
    for (std::uint32_t length : lengths)
        spans.push_back({0, length - 1});
    return spans;
}

void ExpectPlace(const WavePlace& place, std::uint32_t page, std::uint32_t start, std::uint32_t length, int lane) {
    EXPECT_EQ(place.page, page);
    EXPECT_EQ(place.start, start);
    EXPECT_EQ(place.end, start + length - 1);
    EXPECT_EQ(place.lane, lane);
}

TEST(Map16, TwoHalfPageWavesTakeTwoPages) {
    WaveMapper mapper;
    RecordingSink sink;
    // A page has 0x40000 words. The first wave ends before 16 + 0x20000 = 0x20010, which leaves
    // 0x1FFF0 words, 16 too few for the second.
    ASSERT_EQ(mapper.Map16(Lengths({0x20000, 0x20000}), sink).status, MapStatus::Ok);
    ExpectPlace(sink.places[0], 0, 16, 0x20000, kWordLane);
    ExpectPlace(sink.places[1], 1, 16, 0x20000, kWordLane);
    // The second run of zeros joins the unused rest of page 0 and the 16 words in front of page 1:
    // 0x1FFF0 + 16 = 0x20000. Lane 2 is kWordLane.
    const std::vector<std::string> expected = {
        "zeros 16", "store 0 lane 2",
        "zeros " + std::to_string(kSamplePageSize - 16 - 0x20000 + 16), "store 1 lane 2"};
    EXPECT_EQ(sink.log, expected);
    EXPECT_EQ(mapper.ImageWords(), kSamplePageSize + 16 + 0x20000);
    EXPECT_EQ(mapper.LargeWaveFlag(), 0u);
}

TEST(Map16, FirstFitFromTheCurrentPage) {
    WaveMapper mapper;
    RecordingSink sink;
    // After the first wave page 0 is filled to 0x30010. Neither 0x20000 nor 0x10000 words fit
    // below 0x40000, but 0x100 do. The two waves passed over go to page 1, at 16 and 0x20010.
    ASSERT_EQ(mapper.Map16(Lengths({0x30000, 0x20000, 0x10000, 0x100}), sink).status, MapStatus::Ok);
    ExpectPlace(sink.places[0], 0, 16, 0x30000, kWordLane);
    // The second wave does not fit after the first; the small last one does.
    ExpectPlace(sink.places[3], 0, 16 + 0x30000, 0x100, kWordLane);
    ExpectPlace(sink.places[1], 1, 16, 0x20000, kWordLane);
    ExpectPlace(sink.places[2], 1, 16 + 0x20000, 0x10000, kWordLane);
}

TEST(Map16, LongestThatFitsAFreshPageAndFirstThatDoesNot) {
    struct Case {
        std::uint32_t length;
        MapStatus status;
    };
    const Case cases[] = {
        {kPageFitLimit, MapStatus::Ok},               // 0x3FFEF: 16 + length ends at 0x3FFFF
        {kLongWaveLength, MapStatus::NoPageFits},     // 0x3FFF0: too long for a page, not long enough to span
    };
    for (const Case& c : cases) {
        WaveMapper mapper;
        RecordingSink sink;
        // The 0x100 wave takes the start of page 0, so the tested wave needs a fresh page. With
        // 0x3FFEF words it covers 0x10 to 0x3FFFE there.
        const MapResult result = mapper.Map16(Lengths({0x100, c.length}), sink);
        EXPECT_EQ(result.status, c.status) << c.length;
        if (c.status != MapStatus::Ok)
            EXPECT_EQ(result.wave, 1u);
        else
            ExpectPlace(sink.places[1], 1, 16, c.length, kWordLane);
    }
}

TEST(Map16, LongWavesRunAcrossPagesFromWordZero) {
    WaveMapper mapper;
    RecordingSink sink;
    // Waves above kLongWaveLength, 0x3FFF0, may span pages, and they follow one another without a
    // gap. The first has 0x40100 words and the second 0x3FFF1, so together they end before 0x800F1
    // and fill 0xF1 words of page 2.
    const std::uint32_t first = kSamplePageSize + 0x100;
    const std::uint32_t second = kLongWaveLength + 1;
    ASSERT_EQ(mapper.Map16(Lengths({first, second}), sink).status, MapStatus::Ok);
    EXPECT_TRUE(sink.places[0].longWave);
    EXPECT_EQ(sink.places[0].page, 0u);
    EXPECT_EQ(sink.places[0].start, 0u);
    EXPECT_EQ(sink.places[0].end, first - 1);
    EXPECT_EQ(sink.places[1].start, first);
    EXPECT_EQ(sink.places[1].end, first + second - 1);
    EXPECT_EQ(mapper.LargeWaveFlag(), 1u);
    EXPECT_EQ(mapper.PageFill(0), kSamplePageSize);
    EXPECT_EQ(mapper.PageFill(1), kSamplePageSize);
    EXPECT_EQ(mapper.PageFill(2), first + second - 2 * kSamplePageSize);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"store 0 lane 2", "store 1 lane 2"}));
}

TEST(Map16, AShorterWaveAfterLongOnesSetsTheFlagToTwo) {
    WaveMapper mapper;
    RecordingSink sink;
    const std::uint32_t longWave = kLongWaveLength + 0x10;
    ASSERT_EQ(mapper.Map16(Lengths({longWave, 0x100}), sink).status, MapStatus::Ok);
    // The flag is 0 without long waves, 1 with long waves alone and 2 once a shorter wave follows
    // them.
    EXPECT_EQ(mapper.LargeWaveFlag(), 2u);
    // The long wave fills page 0 exactly; the short one starts page 1 after its 16 zero words.
    ExpectPlace(sink.places[1], 1, 16, 0x100, kWordLane);
    EXPECT_EQ(sink.log.back(), "store 1 lane 2");
    EXPECT_EQ(sink.log[1], "zeros 16");
}

TEST(Map16, RunsOutOfPagesWithAClearStop) {
    WaveMapper mapper;
    RecordingSink sink;
    // Two waves of this length exceed a page, so each takes one of its own and the wave with index
    // kSamplePages finds none left. Those before it have already been reported to the sink.
    const MapResult result = mapper.Map16(Lengths(std::vector<std::uint32_t>(kSamplePages + 1, kPageFitLimit)), sink);
    EXPECT_EQ(result.status, MapStatus::OutOfPages);
    EXPECT_EQ(result.wave, kSamplePages);
    EXPECT_EQ(sink.placed, kSamplePages);
    // One word more than the pages hold together. It needs a new mapper, because the first one has
    // used up its pages.
    const MapResult spanning = WaveMapper().Map16(Lengths({kSamplePages * kSamplePageSize + 1}), sink);
    EXPECT_EQ(spanning.status, MapStatus::OutOfPages);
    EXPECT_EQ(spanning.wave, 0u);
}

TEST(Map16, ASinkThatSaysStopInterrupts) {
    WaveMapper mapper;
    RecordingSink sink;
    sink.stopAfter = 1;
    const MapResult result = mapper.Map16(Lengths({0x100, 0x100}), sink);
    EXPECT_EQ(result.status, MapStatus::Interrupted);
    EXPECT_EQ(sink.placed, 1u);
}

TEST(Map8, LanesStartAfterThe16BitWavesOfTheirPage) {
    WaveMapper mapper;
    RecordingSink sink;
    // Map16 has to run first on the same mapper: Map8 continues behind its fill, here 16 + 0x100 =
    // 272.
    ASSERT_EQ(mapper.Map16(Lengths({0x100}), sink).status, MapStatus::Ok);
    const std::uint32_t begin = 16 + 0x100;
    ASSERT_EQ(mapper.Map8(Lengths({0x80, 0x40, 0x20, 0x10}), sink).status, MapStatus::Ok);
    // Ties go to the low lane; then always the lane with the smaller fill.
    ExpectPlace(sink.places[0], 0, begin, 0x80, kLowLane);
    // The low and high fills go from 0x80/0 to 0x80/0x40, 0x80/0x60 and 0x80/0x70, so the last
    // three waves go high. The merge gets 128 and 112 words, and the page grows by the larger,
    // 0x80.
    ExpectPlace(sink.places[1], 0, begin, 0x40, kHighLane);
    ExpectPlace(sink.places[2], 0, begin + 0x40, 0x20, kHighLane);
    ExpectPlace(sink.places[3], 0, begin + 0x60, 0x10, kHighLane);
    EXPECT_EQ(sink.log.back(), "merge " + std::to_string(begin) + " 128 112");
    EXPECT_EQ(mapper.PageFill(0), begin + 0x80);
    EXPECT_EQ(mapper.ImageWords(), begin + 0x80);
}

TEST(Map8, AFreshPageGetsTheRestOfThePreviousOneAnd16ZeroWords) {
    WaveMapper mapper;
    RecordingSink sink;
    // Page 0 is filled to 0x3FF10, and the 0xF0 words left are too few for 0x200. The zeros before
    // the lanes are thus 0xF0 + 16 = 256 words, and the merge address counts from the start of the
    // image, not of the page.
    ASSERT_EQ(mapper.Map16(Lengths({0x3FF00}), sink).status, MapStatus::Ok);
    ASSERT_EQ(mapper.Map8(Lengths({0x200}), sink).status, MapStatus::Ok);
    ExpectPlace(sink.places[0], 1, 16, 0x200, kLowLane);
    const std::vector<std::string> expected = {
        "zeros 16", "store 0 lane 2", "zeros " + std::to_string(kSamplePageSize - 16 - 0x3FF00 + 16),
        "store 0 lane 0", "merge " + std::to_string(kSamplePageSize + 16) + " 512 0"};
    EXPECT_EQ(sink.log, expected);
}

TEST(Map8, LanesInsideTheImageAreMergedWithoutZeros) {
    WaveMapper mapper;
    RecordingSink sink;
    // The waves need a page each, so the image already reaches 0x70010 while page 0 has room from
    // 0x30010. The 8-bit wave goes into that gap, which the zeros before page 1 have filled, so
    // the image doesn't grow.
    ASSERT_EQ(mapper.Map16(Lengths({0x30000, 0x30000}), sink).status, MapStatus::Ok);
    sink.log.clear();
    ASSERT_EQ(mapper.Map8(Lengths({0x100}), sink).status, MapStatus::Ok);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"store 0 lane 0", "merge " + std::to_string(16 + 0x30000) + " 256 0"}));
    EXPECT_EQ(mapper.ImageWords(), kSamplePageSize + 16 + 0x30000);
}

TEST(Map8, AWaveLongerThanALaneIsRefused) {
    WaveMapper mapper;
    RecordingSink sink;
    // 262111 is 0x3FFDF, 16 words less than the longest wave Map16 fits into a page. One word more
    // is refused, although free pages remain, and the result names that wave's index.
    const MapResult fits = mapper.Map8(Lengths({262111}), sink);
    EXPECT_EQ(fits.status, MapStatus::Ok);
    const MapResult refused = WaveMapper().Map8(Lengths({0x10, 262112}), sink);
    EXPECT_EQ(refused.status, MapStatus::NoPageFits);
    EXPECT_EQ(refused.wave, 1u);
}

} // namespace
} // namespace toolkit
