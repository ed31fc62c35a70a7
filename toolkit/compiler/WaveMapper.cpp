/*
 * Decides where each wave lies and tells the sink, in image order, which zeros, waves and merged
 * lanes to write. Map16 and Map8 share the fill level of each page and the end of the image, so
 * Map8 must run after Map16 to use the room left over. Both take the first wave in list order that
 * fits, and stop at the first sink call that returns false.
 */
#include "compiler/WaveMapper.h"

#include <algorithm>

namespace toolkit {

namespace {

constexpr std::uint64_t kImageLimit = static_cast<std::uint64_t>(kSamplePages) * kSamplePageSize;

// The limit is 17 words short of a page. A wave tested at fill 0 is still placed at word 16, and
// the longest one accepted, with last - first = 262126, then ends at word 262142 of 262143.
bool FitsAt(std::uint32_t fill, const WaveSpan& wave) {
    return static_cast<std::uint64_t>(fill) + (wave.last - wave.first) < kPageFitLimit;
}

// The first unplaced wave that fits at `fill`, or the list size.
std::size_t FirstFit(const std::vector<WaveSpan>& waves, const std::vector<bool>& placed, std::uint32_t fill) {
    for (std::size_t i = 0; i < waves.size(); ++i)
        if (!placed[i] && FitsAt(fill, waves[i]))
            return i;
    return waves.size();
}

} // namespace

// Names the first unplaced wave: out of pages when a fresh page would still take it.
MapResult WaveMapper::Refuse(const std::vector<WaveSpan>& waves, const std::vector<bool>& placed,
                             std::uint32_t freshFill) const {
    // At least one wave must be unplaced, or `first` would index past the list; callers ask only
    // while `left` is not zero.
    const std::size_t first = static_cast<std::size_t>(std::find(placed.begin(), placed.end(), false) - placed.begin());
    return {FitsAt(freshFill, waves[first]) ? MapStatus::OutOfPages : MapStatus::NoPageFits, first};
}

MapResult WaveMapper::Map16(const std::vector<WaveSpan>& waves, MappingSink& sink) {
    std::vector<bool> placed(waves.size(), false);
    std::size_t left = waves.size();

    // Long waves at the head of the list: back to back, across page boundaries.
    for (std::size_t i = 0; i < waves.size() && waves[i].Length() > kLongWaveLength; ++i) {
        const std::uint64_t start = static_cast<std::uint64_t>(page_) * kSamplePageSize + fill_[page_];
        const std::uint64_t end = start + waves[i].Length();
        // An end exactly at the limit is accepted, which is why endPage can reach kSamplePages
        // below.
        if (end > kImageLimit)
            return {MapStatus::OutOfPages, i};
        largeWaveFlag_ = 1;
        if (!sink.Store(i, kWordLane))
            return {MapStatus::Interrupted, i};
        imageEnd_ = end;
        // A first wave of 0x50000 words gives endPage 1: page 0 is marked full, page 1 gets fill
        // 0x10000, and the next long wave starts there.
        const std::uint32_t endPage = static_cast<std::uint32_t>(end / kSamplePageSize);
        for (std::uint32_t page = page_; page < endPage; ++page)
            fill_[page] = kSamplePageSize;
        if (endPage < kSamplePages) {
            page_ = endPage;
            fill_[page_] = static_cast<std::uint32_t>(end % kSamplePageSize);
        } else {
            // Keeps page_ a valid index; the last page is now full, so nothing more fits on it.
            page_ = kSamplePages - 1;
        }
        placed[i] = true;
        --left;
        const WavePlace place{0, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - 1), kWordLane, true};
        if (!sink.Placed(i, place))
            return {MapStatus::Interrupted, i};
    }

    // The others: first fit in list order, never returning to an earlier page.
    while (left != 0) {
        const std::size_t i = FirstFit(waves, placed, fill_[page_]);
        if (i == waves.size()) {
            // If nothing fits an empty page, later pages, just as empty, would not help either.
            if (fill_[page_] == 0 || page_ + 1 == kSamplePages)
                return Refuse(waves, placed, 0);
            ++page_;
            continue;
        }
        const std::uint32_t start = std::max(fill_[page_], kReservedWords);
        const std::uint64_t address = static_cast<std::uint64_t>(page_) * kSamplePageSize + start;
        // The zeros cover the unused rest of earlier pages and the reserved words. With page 0
        // filled to 0x30000, a wave going to page 1 has address 0x40010 and needs 0x10010 zeros;
        // on a page already in use past word 16 the count is 0.
        if (!sink.Zeros(address - imageEnd_) || !sink.Store(i, kWordLane))
            return {MapStatus::Interrupted, i};
        imageEnd_ = address + waves[i].Length();
        if (largeWaveFlag_ == 1)
            largeWaveFlag_ = 2;
        fill_[page_] = start + waves[i].Length();
        placed[i] = true;
        --left;
        if (!sink.Placed(i, WavePlace{page_, start, start + (waves[i].last - waves[i].first), kWordLane, false}))
            return {MapStatus::Interrupted, i};
    }
    return {};
}

MapResult WaveMapper::Map8(const std::vector<WaveSpan>& waves, MappingSink& sink) {
    std::vector<bool> placed(waves.size(), false);
    std::size_t left = waves.size();
    for (std::uint32_t page = 0; left != 0; ++page) {
        if (page == kSamplePages)
            return Refuse(waves, placed, kReservedWords);
        const std::uint32_t begin = std::max(fill_[page], kReservedWords);
        const std::uint64_t address = static_cast<std::uint64_t>(page) * kSamplePageSize + begin;
        std::uint32_t laneFill[2] = {begin, begin};
        bool any = false;
        for (;;) {
            // The emptier lane goes next, the low one on a tie; when nothing fits there, nothing
            // fits the fuller lane, so the page is done. From word 16, lengths 100, 60 and 30 go
            // low, high, high, leaving the lanes at 116 and 106.
            const int lane = laneFill[kLowLane] <= laneFill[kHighLane] ? kLowLane : kHighLane;
            const std::size_t i = FirstFit(waves, placed, laneFill[lane]);
            if (i == waves.size())
                break;
            // The zero words in front of the page's lanes go out before its first wave.
            if (!any && address > imageEnd_) {
                // Pages before the image end need no padding, and the unsigned difference would
                // wrap for them.
                if (!sink.Zeros(address - imageEnd_))
                    return {MapStatus::Interrupted, i};
                imageEnd_ = address;
            }
            any = true;
            if (!sink.Store(i, lane))
                return {MapStatus::Interrupted, i};
            const WavePlace place{page, laneFill[lane], laneFill[lane] + (waves[i].last - waves[i].first), lane, false};
            laneFill[lane] += waves[i].Length();
            placed[i] = true;
            --left;
            if (!sink.Placed(i, place))
                return {MapStatus::Interrupted, i};
        }
        if (!any) {
            // A page partly used by 16-bit waves may just be too full, so the search moves on; an
            // untouched page that takes nothing ends it.
            if (fill_[page] == 0)
                return Refuse(waves, placed, kReservedWords);
            continue;
        }
        if (!sink.MergeLanes(address, laneFill[kLowLane] - begin, laneFill[kHighLane] - begin))
            return {MapStatus::Interrupted, 0};
        fill_[page] = std::max(laneFill[kLowLane], laneFill[kHighLane]);
        // The page may lie before the end of the 16-bit waves, so the image end must not move
        // back.
        imageEnd_ = std::max<std::uint64_t>(imageEnd_, static_cast<std::uint64_t>(page) * kSamplePageSize + fill_[page]);
    }
    return {};
}

} // namespace toolkit
