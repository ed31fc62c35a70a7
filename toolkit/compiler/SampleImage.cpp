#include "compiler/SampleImage.h"

#include <algorithm>
#include <cstdio>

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
        if (wave.span.last < wave.span.first) {
            output.Error(Format("Error : last sample before first sample (%s)\n", wave.fileName.c_str()));
            return false;
        }
        if (clip && wave.span.Length() > kLongWaveLength)
            wave.span.last = wave.span.first + kClippedSpan;
        (entry.width == 8 ? lists.bytes : lists.words).push_back(wave);
        if (!output.Progress(Format(progress, static_cast<int>(100 * (i + 1) / index.size()))))
            return false;
    }
    return true;
}

std::vector<WaveSpan> Spans(const std::vector<WaveEntry>& list) {
    std::vector<WaveSpan> spans;
    spans.reserve(list.size());
    for (const WaveEntry& wave : list)
        spans.push_back(wave.span);
    return spans;
}

SampleImageWriter::SampleImageWriter(ByteSource& bank, WorkFile* image, TextFile& map, std::string laneDirectory,
                                     const CompileOutput& output)
    : bank_(bank), image_(image), map_(map), laneDirectory_(std::move(laneDirectory)), output_(output) {}

SampleImageWriter::~SampleImageWriter() { End(); }

void SampleImageWriter::Begin(const std::vector<WaveEntry>& list, const char* progressFormat) {
    list_ = &list;
    progressFormat_ = progressFormat;
    placed_ = 0;
}

// The lane files only carry bytes between Store and MergeLanes: nothing of them is
// needed any more.
void SampleImageWriter::End() {
    for (WorkFile& lane : lanes_) {
        if (lane.IsOpen()) {
            static_cast<void>(lane.Close());
            static_cast<void>(std::remove(lane.Path().c_str()));
        }
    }
}

bool SampleImageWriter::Fail(const std::string& text) {
    output_.Error(text);
    return false;
}

bool SampleImageWriter::Write(const std::string& line) {
    return map_.Write(line) || Fail("error in opening map.ini");
}

bool SampleImageWriter::OpenLanes() {
    if (lanes_[kLowLane].IsOpen())
        return true;
    return (lanes_[kLowLane].Create(laneDirectory_ + kLowLaneFile) &&
            lanes_[kHighLane].Create(laneDirectory_ + kHighLaneFile)) ||
           Fail(Format("Can't create the lane files %s%s", laneDirectory_.c_str(), kLowLaneFile));
}

bool SampleImageWriter::Zeros(std::uint64_t words) {
    if (image_ == nullptr || words == 0)
        return true;
    return image_->AppendZeros(2 * words) || Fail("Error in writing pcm.tmp");
}

bool SampleImageWriter::Store(std::size_t index, int lane) {
    const WaveEntry& wave = (*list_)[index];
    const MessageSink errors = output_.Errors();
    WaveData data;
    if (!ReadWaveChunk(bank_, wave.offset, wave.fileName, data, errors))
        return false;
    StoredRange range;
    if (ComputeStoredRange(data, wave.span.first, wave.span.last, range) != RangeStatus::Ok)
        return Fail(Format("Error : required size > file size (%s)\n", wave.fileName.c_str()));
    if (image_ == nullptr)
        return true;
    if (lane == kWordLane) {
        if (CopyBytes(bank_, data.SampleOffset(wave.span.first), 2ull * range.stored, *image_, kCopyBlock) !=
                CopyStatus::Ok ||
            !image_->AppendZeros(2ull * range.pad))
            return Fail("Error in writing pcm.tmp");
        return true;
    }
    if (!OpenLanes())
        return false;
    // An 8-bit wave is held as 16-bit samples: its lane keeps their high bytes.
    WorkFile& file = lanes_[lane];
    Bytes block;
    Bytes bytes;
    std::uint64_t at = data.SampleOffset(wave.span.first);
    for (std::uint32_t left = range.stored; left != 0;) {
        const std::uint32_t n = std::min<std::uint32_t>(left, kCopyBlock / 2);
        block.resize(2ull * n);
        if (!bank_.ReadExact(at, block.data(), block.size()))
            return Fail(Format("Problem in reading  %s chunk ", wave.fileName.c_str()));
        bytes.resize(n);
        for (std::uint32_t i = 0; i < n; ++i)
            bytes[i] = block[2 * i + 1];
        if (!file.Append(bytes.data(), bytes.size()))
            return Fail("Error in writing pcm.tmp");
        at += block.size();
        left -= n;
    }
    return file.AppendZeros(range.pad) || Fail("Error in writing pcm.tmp");
}

bool SampleImageWriter::MergeLanes(std::uint64_t address, std::uint32_t lowBytes, std::uint32_t highBytes) {
    if (image_ == nullptr)
        return true;
    const std::uint32_t words = std::max(lowBytes, highBytes);
    const std::uint32_t count[2] = {lowBytes, highBytes};
    Bytes lane[2];
    Bytes merged;
    for (std::uint32_t done = 0; done < words;) {
        const std::uint32_t n = std::min<std::uint32_t>(words - done, kCopyBlock / 2);
        for (int l = 0; l < 2; ++l) {
            lane[l].assign(n, 0);
            const std::uint32_t have = count[l] > done ? std::min(count[l] - done, n) : 0;
            if (have != 0 && !lanes_[l].ReadAt(done, lane[l].data(), have))
                return Fail("Error in writing pcm.tmp");
        }
        merged.resize(2ull * n);
        for (std::uint32_t i = 0; i < n; ++i) {
            merged[2 * i] = lane[kLowLane][i];
            merged[2 * i + 1] = lane[kHighLane][i];
        }
        if (!image_->WriteAt(2 * (address + done), merged.data(), merged.size()))
            return Fail("Error in writing pcm.tmp");
        done += n;
    }
    for (WorkFile& file : lanes_)
        if (!file.Create(file.Path()))
            return Fail(Format("Can't create the lane files %s%s", laneDirectory_.c_str(), kLowLaneFile));
    return true;
}

bool SampleImageWriter::Placed(std::size_t index, const WavePlace& place) {
    const WaveEntry& wave = (*list_)[index];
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
    if (!output_.Progress(Format(progressFormat_, percent)))
        return !(stopped_ = true);
    return true;
}

} // namespace toolkit
