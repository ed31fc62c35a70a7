/*
 * Turns the wave index into lists for the mapping, takes down where each wave is placed, and
 * serves the resulting sample memory as a readable source without building it. For each wave the
 * writer's Store checks the data and keeps its stored range; Placed then records a 16-bit wave and
 * writes the map line, while 8-bit waves wait in lanes_ until MergeLanes. The image keeps these
 * records as extents sorted by address, and ReadAt composes any byte range from them and the bank.
 * The writer's Begin must come first, since Store and Placed look waves up in its list.
 */
#include "compiler/SampleImage.h"

#include <algorithm>
#include <cstring>

#include "compiler/WorkFiles.h"
#include "format/MapIni.h"
#include "format/Wave.h"

using namespace common;

namespace toolkit {

namespace {

constexpr std::size_t kCopyBlock = 131072;  // waves are copied 128 KB at a time

} // namespace

bool BuildWaveLists(const std::vector<WaveIndexEntry>& index, bool clip, WaveLists& lists,
                    const CompileOutput& output) {
    lists = WaveLists();
    const char* const progress = "Compiling waves:\t%d %%\n";
    if (!output.Progress(Format(progress, 0)))
        return false;
    for (std::size_t i = 0; i < index.size(); ++i) {
        const WaveIndexEntry& entry = index[i];
        WaveEntry wave;
        wave.fileName = WaveFileName(entry.name);
        wave.span = {entry.first, entry.last};
        wave.offset = entry.offset;
        // A wave of one sample has first equal to last and passes. A reversed span ends the build,
        // leaving the lists filled up to the wave before it.
        if (wave.span.last < wave.span.first) {
            output.Error(Format("Error : last sample before first sample (%s)\n", wave.fileName.c_str()));
            return false;
        }
        // Clipping moves only the end of the span, so the first sample used, which Placed writes
        // to the map as removed, is unchanged.
        if (clip && wave.span.Length() > kLongWaveLength)
            wave.span.last = wave.span.first + kClippedSpan;
        (entry.width == 8 ? lists.bytes : lists.words).push_back(wave);
        if (!output.Progress(Format(progress, static_cast<int>(100 * (i + 1) / index.size()))))
            return false;
    }
    return true;
}

// Keeps the list's order, so an index into the spans names the same wave in the list.
std::vector<WaveSpan> Spans(const std::vector<WaveEntry>& list) {
    std::vector<WaveSpan> spans;
    spans.reserve(list.size());
    for (const WaveEntry& wave : list)
        spans.push_back(wave.span);
    return spans;
}

void SampleImage::Add(Extent extent) {
    // The size follows the furthest end, not the extent added last, because extents may arrive out
    // of address order.
    words_ = std::max(words_, extent.address + extent.words);
    // A page's lanes come after the 16-bit waves of later pages.
    const auto at = std::upper_bound(extents_.begin(), extents_.end(), extent.address,
                                     [](std::uint64_t address, const Extent& e) { return address < e.address; });
    extents_.insert(at, std::move(extent));
}

void SampleImage::AddWords(std::uint64_t address, const StoredWave& wave) {
    Extent extent;
    extent.address = address;
    extent.words = wave.Words();
    extent.wave = wave;
    Add(std::move(extent));
}

void SampleImage::AddLanes(std::uint64_t address, std::vector<StoredWave> low, std::vector<StoredWave> high) {
    Extent extent;
    extent.address = address;
    extent.merged = true;
    extent.lanes[kLowLane] = std::move(low);
    extent.lanes[kHighLane] = std::move(high);
    for (const std::vector<StoredWave>& lane : extent.lanes) {
        std::uint64_t words = 0;
        for (const StoredWave& wave : lane)
            words += wave.Words();
        // The longer lane sets the length: lanes of 300 and 200 words make an extent of 300, and
        // ReadAt leaves the last 100 bytes of the shorter lane zero.
        extent.words = std::max(extent.words, words);
    }
    Add(std::move(extent));
}

bool SampleImage::ReadHighBytes(const StoredWave& wave, std::uint32_t from, std::uint32_t to, std::uint8_t* dest) {
    while (from < to) {
        // A block holds kCopyBlock / 2 = 65536 samples of two bytes, so 100000 samples take two
        // reads, of 65536 and 34464.
        const std::uint32_t n = std::min<std::uint32_t>(to - from, kCopyBlock / 2);
        scratch_.resize(2ull * n);
        if (!bank_.ReadExact(wave.offset + 2ull * from, scratch_.data(), scratch_.size()))
            return false;
        // Takes the second byte of each sample and writes every other byte of dest, so the bytes
        // between, which belong to the other lane, are left alone.
        for (std::uint32_t i = 0; i < n; ++i)
            dest[2ull * i] = scratch_[2ull * i + 1];
        dest += 2ull * n;
        from += n;
    }
    return true;
}

// Walks the extents that touch the request, filling the gaps between them with zeros. The count is
// cut at the end of the image, and a failed bank read returns only the bytes before the extent
// being read.
std::size_t SampleImage::ReadAt(std::uint64_t offset, void* dest, std::size_t count) {
    if (offset >= Size())
        return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, Size() - offset));
    auto* out = static_cast<std::uint8_t*>(dest);
    const std::uint64_t end = offset + n;
    // Zeros from `at` to `to`, both inside the request.
    const auto zeros = [&](std::uint64_t at, std::uint64_t to) {
        if (at < to)
            std::memset(out + (at - offset), 0, static_cast<std::size_t>(to - at));
    };
    // The first extent that ends after `offset`: extents are in address order and do not
    // overlap, so their ends are too.
    auto extent = std::upper_bound(extents_.begin(), extents_.end(), offset, [](std::uint64_t at, const Extent& e) {
        return at < 2 * (e.address + e.words);
    });
    std::uint64_t done = offset;
    // `done` marks how far the output is filled, so each pass first zeros the gap between the
    // previous extent and this one.
    for (; extent != extents_.end() && 2 * extent->address < end; ++extent) {
        const std::uint64_t base = 2 * extent->address;
        const std::uint64_t from = std::max(offset, base), to = std::min(end, base + 2 * extent->words);
        zeros(done, from);
        done = to;
        if (!extent->merged) {
            // The stored samples, then the pad words.
            const std::uint64_t stored = std::min<std::uint64_t>(to, base + 2ull * extent->wave.stored);
            if (from < stored &&
                !bank_.ReadExact(extent->wave.offset + (from - base), out + (from - offset),
                                 static_cast<std::size_t>(stored - from)))
                return static_cast<std::size_t>(from - offset);
            // The request may begin inside the pad, where `from` already lies beyond the stored
            // samples; the larger of the two keeps the zeros inside the output buffer.
            zeros(std::max(from, stored), to);
            continue;
        }
        // The lanes write only their stored samples, so zeroing first covers the pads and the end
        // of the shorter lane.
        zeros(from, to);
        for (int lane = 0; lane < 2; ++lane) {
            // Word w of the extent holds this lane's sample w in byte first + 2w.
            const std::uint64_t first = base + static_cast<std::uint64_t>(lane);
            if (end <= first)
                continue;
            // Rounds up to the first word whose byte for this lane is in the request. From base +
            // 5, the low lane starts at word 3 (byte base + 6) and the high lane at word 2 (byte
            // base + 5).
            const std::uint64_t firstWord = offset > first ? (offset - first + 1) / 2 : 0;
            // Exclusive, and again rounded up: a request ending at base + 9 takes words 0 to 4 of
            // the low lane but only 0 to 3 of the high lane.
            const std::uint64_t lastWord = std::min((end - first + 1) / 2, extent->words);
            std::uint64_t start = 0;
            for (const StoredWave& wave : extent->lanes[lane]) {
                if (start >= lastWord)
                    break;
                const std::uint64_t begin = std::max(firstWord, start);
                // Stops at the stored samples while `start` moves on by the pad as well, so the
                // pad keeps its zeros and the next wave begins after it.
                const std::uint64_t stop = std::min(lastWord, start + wave.stored);
                if (begin < stop && !ReadHighBytes(wave, static_cast<std::uint32_t>(begin - start),
                                                   static_cast<std::uint32_t>(stop - start),
                                                   out + (first + 2 * begin - offset)))
                    return static_cast<std::size_t>(from - offset);
                start += wave.Words();
            }
        }
    }
    // Fills what remains when the request ends in a gap before the next extent.
    zeros(done, end);
    return n;
}

SampleImageWriter::SampleImageWriter(ByteSource& bank, SampleImage* image, TextFile& map, const CompileOutput& output)
    : bank_(bank), image_(image), map_(map), output_(output) {}

// Keeps a pointer to the list, which must stay alive until its last wave is placed. The count
// restarts for each list, but the KB total runs on over all of them.
void SampleImageWriter::Begin(const std::vector<WaveEntry>& list, const char* progressFormat) {
    list_ = &list;
    progressFormat_ = progressFormat;
    placed_ = 0;
}

bool SampleImageWriter::Fail(const std::string& text) {
    output_.Error(text);
    return false;
}

bool SampleImageWriter::Write(const std::string& line) {
    return map_.Write(line) || Fail("error in opening map.ini");
}

// ReadAt returns zeros wherever no extent lies, so gaps need no record.
bool SampleImageWriter::Zeros(std::uint64_t) { return true; }

bool SampleImageWriter::Store(std::size_t index, int lane) {
    const WaveEntry& wave = (*list_)[index];
    WaveData data;
    if (!ReadWaveChunk(bank_, wave.offset, wave.fileName, data, output_.Errors()))
        return false;
    StoredRange range;
    if (ComputeStoredRange(data, wave.span.first, wave.span.last, range) != RangeStatus::Ok)
        return Fail(Format("Error : required size > file size (%s)\n", wave.fileName.c_str()));
    // The next Store overwrites this, so a 16-bit wave must be placed before another wave is
    // stored.
    stored_ = {data.SampleOffset(wave.span.first), range.stored, range.pad};
    // Waves join their lane in the order they are stored, which is the order AddLanes lays them
    // out in.
    if (image_ != nullptr && lane != kWordLane)
        lanes_[lane].push_back(stored_);
    return true;
}

bool SampleImageWriter::MergeLanes(std::uint64_t address, std::uint32_t, std::uint32_t) {
    if (image_ != nullptr)
        image_->AddLanes(address, std::move(lanes_[kLowLane]), std::move(lanes_[kHighLane]));
    // A moved-from vector has no guaranteed content; clearing makes sure the next page's lanes
    // start empty, and empties them too when there is no image.
    for (std::vector<StoredWave>& lane : lanes_)
        lane.clear();
    return true;
}

bool SampleImageWriter::Placed(std::size_t index, const WavePlace& place) {
    const WaveEntry& wave = (*list_)[index];
    // A long wave's start is already a word address in the whole image; any other start counts
    // from its page, so page 2 adds twice kSamplePageSize. Waves in a byte lane are left to
    // MergeLanes.
    if (image_ != nullptr && place.lane == kWordLane)
        image_->AddWords(place.longWave ? place.start : static_cast<std::uint64_t>(place.page) * kSamplePageSize + place.start,
                         stored_);
    MapEntry entry;
    entry.fileName = wave.fileName;
    entry.page = place.page;
    entry.start = place.start;
    entry.end = place.end;
    entry.removed = wave.span.first;
    entry.lane = place.lane;
    entry.longWave = place.longWave;
    totalKB_ += entry.SizeKB();
    if (!Write(FormatMapLine(entry)))
        return false;
    ++placed_;
    const int percent = static_cast<int>(100 * placed_ / list_->size());
    // The assignment sets stopped_ and the negation returns false, so Stopped() lets the caller
    // tell a stop from an error.
    if (!output_.Progress(Format(progressFormat_, percent)))
        return !(stopped_ = true);
    return true;
}

} // namespace toolkit
