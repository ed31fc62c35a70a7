/*
 * Converts the presets file to and from a vector of records and edits that vector by position. A
 * record's number is simply its index, so deleting or moving records renumbers others, while the
 * last used number stays as it was. Each edit checks its arguments before it changes anything, so
 * a false result leaves the image untouched.
 */
#include "core/PresetImage.h"

#include <algorithm>
#include <cstdio>

#include "common/ByteOrder.h"

namespace ravelo {

using common::LoadU32;
using common::PutBytes;
using common::PutU32;

PresetImage PresetImage::Parse(const uint8_t* data, size_t size) {
    PresetImage image;
    if (!data || size < 4)
        return image;
    const uint32_t declared = LoadU32(data);
    if (size >= kPresetHeaderSize)
        image.lastUsed_ = static_cast<int32_t>(LoadU32(data + 4));
    // The size test comes first because the unsigned subtraction would wrap for a file of 4 to 7
    // bytes.
    const size_t whole = size >= kPresetHeaderSize ? (size - kPresetHeaderSize) / kPresetSize : 0;
    // A 300-byte file that declares 1000 records gives (300 - 8) / 284 = 1. This also keeps the
    // reserve below within what the data can fill.
    const size_t count = std::min<size_t>(declared, whole);
    image.records_.reserve(count);
    for (size_t i = 0; i < count; ++i)
        image.records_.push_back(EffectsPreset::FromBytes(data + kPresetHeaderSize + i * kPresetSize));
    return image;
}

std::vector<uint8_t> PresetImage::Serialise() const {
    std::vector<uint8_t> out;
    out.reserve(kPresetHeaderSize + records_.size() * kPresetSize);
    PutU32(out, static_cast<uint32_t>(records_.size()));
    PutU32(out, static_cast<uint32_t>(lastUsed_));
    for (const EffectsPreset& record : records_)
        PutBytes(out, record.Bytes().data(), kPresetSize);
    return out;
}

bool PresetImage::Read(int n, EffectsPreset* preset) const {
    if (n < 0 || n >= Count())
        return false;
    *preset = records_[static_cast<size_t>(n)];
    return true;
}

bool PresetImage::Write(int n, const EffectsPreset& preset) {
    if (n < 0 || n > Count())
        return false;
    if (n == Count())
        records_.push_back(preset);
    else
        records_[static_cast<size_t>(n)] = preset;
    return true;
}

bool PresetImage::DeleteRun(int first, int count) {
    if (first < 0 || first >= Count() || count <= 0)
        return false;
    // With 10 records, first 8 and count 5, last is 10 and records 8 and 9 go.
    const int last = std::min(Count(), first + count);
    records_.erase(records_.begin() + first, records_.begin() + last);
    return true;
}

bool PresetImage::MoveBlock(int first, int count, int step, bool down) {
    if (first < 0 || count <= 0 || step <= 0 || first + count > Count())
        return false;
    const auto at = [this](int i) { return records_.begin() + i; };
    if (down) {
        if (Count() < first + count + step)
            return false;
        // Moving A B down by 1 in A B C D rotates the first three into C A B D. A step larger than
        // the block leaves the two ranges apart, as swap_ranges requires, and the records between
        // them stay in place.
        if (step <= count)
            std::rotate(at(first), at(first + count), at(first + count + step));
        else
            std::swap_ranges(at(first), at(first + count), at(first + step));
    } else {
        if (first - step < 0)
            return false;
        // Moving C D up by 1 in A B C D gives A C D B. An equal step can use the swap, since the
        // ranges then touch but do not overlap.
        if (step < count)
            std::rotate(at(first - step), at(first), at(first + count));
        else
            std::swap_ranges(at(first), at(first + count), at(first - step));
    }
    return true;
}

std::string PresetEntryText(int number, const std::string& name) {
    char prefix[16];
    // Three digits is a minimum width: 7 gives "007 : " and 1000 gives "1000 : ". Even the longest
    // int fits the buffer.
    std::snprintf(prefix, sizeof(prefix), "%03d : ", number);
    return prefix + name;
}

} // namespace ravelo
