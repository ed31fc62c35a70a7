// The growing instrument and wave tables a list converter builds before it writes a
// ".94k": records of 28 and 44 bytes, a name lookup that appends, and the wave order.
// Templates, so that the library's exported records and the portable ones share them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "format/Bank94k.h"
#include "format/Message.h"

namespace toolkit {

constexpr std::size_t kRecordNameSize = 20;
constexpr std::uint32_t kInstrumentTableGrowth = 100;
constexpr std::uint32_t kWaveTableGrowth = 200;

struct InstrumentRecord {
    char name[kRecordNameSize];  // index form, NUL terminated
    std::uint32_t checkSum;
    std::uint32_t offset;
};
static_assert(sizeof(InstrumentRecord) == 28, "instrument record is 28 bytes");

struct WaveRecord {
    char name[kRecordNameSize];  // index form, NUL terminated
    std::uint32_t first;
    std::uint32_t last;
    std::uint32_t checkSum;
    std::uint32_t refCount;
    std::uint32_t width;
    std::uint32_t offset;
};
static_assert(sizeof(WaveRecord) == 44, "wave record is 44 bytes");

enum IndexResult : int {
    kIndexBadName = -1,   // no name, or one too long for its record
    kIndexAdded = 0,      // appended
    kIndexSame = 1,       // already there with the same check sum (waves: range widened)
    kIndexDiffers = 2,    // already there with another check sum
    kIndexAddedGrow = 3,  // appended, and the table is full: grow it before the next call
};

namespace detail {

// Length of a C string, or `limit` when it is not terminated within `limit` characters.
inline std::size_t BoundedLength(const char* text, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && text[n] != '\0')
        ++n;
    return n;
}

inline bool SameName(const char* a, const char* b) { return std::strncmp(a, b, kRecordNameSize) == 0; }

inline void StoreName(char (&dest)[kRecordNameSize], const std::string& name) {
    std::memset(dest, 0, sizeof dest);
    std::memcpy(dest, name.data(), name.size());
}

} // namespace detail

// Looks `name` up by its index form (blank padded to 13 + "94i"). Found: kIndexSame when
// the stored check sum equals `checkSum`, else kIndexDiffers. Not found: appends it with
// both values and returns kIndexAddedGrow when the new count is a multiple of 100, else
// kIndexAdded. The table must have room for one more record.
template <class Record, class Count>
int AddInstrumentName(const char* name, std::uint32_t checkSum, Record* table, Count* count, std::uint32_t offset) {
    if (name == nullptr || table == nullptr || count == nullptr)
        return kIndexBadName;
    std::string indexName;
    if (!MakeIndexName(std::string(name, detail::BoundedLength(name, kShortNameMax + 1)), "94i", indexName))
        return kIndexBadName;
    for (Count i = 0; i < *count; ++i)
        if (detail::SameName(table[i].name, indexName.c_str()))
            return table[i].checkSum == checkSum ? kIndexSame : kIndexDiffers;
    Record& record = table[*count];
    detail::StoreName(record.name, indexName);
    record.checkSum = checkSum;
    record.offset = offset;
    ++*count;
    return *count % kInstrumentTableGrowth == 0 ? kIndexAddedGrow : kIndexAdded;
}

// Looks the wave `name` (index form) up among records of the same width. Found:
// kIndexDiffers when the check sums differ, else the range is widened to [first, last],
// the reference count goes up and kIndexSame is returned. Found only with the other
// width: the message "Pcm %s is used with 8 bits wide and 16 bits wide. You 'd better
// use it 16 bits only!" and a second record. A new record has reference count 1;
// kIndexAddedGrow when the new count is a multiple of 200, else kIndexAdded.
template <class Record, class Count>
int AddWave(const char* name, std::uint32_t first, std::uint32_t last, std::uint32_t width, std::uint32_t checkSum,
            Record* table, Count* count, std::uint32_t offset, const MessageSink& sink) {
    if (name == nullptr || table == nullptr || count == nullptr)
        return kIndexBadName;
    const std::size_t length = detail::BoundedLength(name, kRecordNameSize);
    if (length == 0 || length == kRecordNameSize)
        return kIndexBadName;
    const std::string waveName(name, length);
    bool otherWidth = false;
    for (Count i = 0; i < *count; ++i) {
        Record& record = table[i];
        if (!detail::SameName(record.name, waveName.c_str()))
            continue;
        if (record.width != width) {
            otherWidth = true;
            continue;
        }
        if (record.checkSum != checkSum)
            return kIndexDiffers;
        if (first < record.first)
            record.first = first;
        if (last > record.last)
            record.last = last;
        ++record.refCount;
        return kIndexSame;
    }
    if (otherWidth)
        Report(sink, Format("Pcm %s is used with 8 bits wide and 16 bits wide. You 'd better use it 16 bits only!",
                            waveName.c_str()));
    Record& record = table[*count];
    detail::StoreName(record.name, waveName);
    record.first = first;
    record.last = last;
    record.checkSum = checkSum;
    record.refCount = 1;
    record.width = width;
    record.offset = offset;
    ++*count;
    return *count % kWaveTableGrowth == 0 ? kIndexAddedGrow : kIndexAdded;
}

// Sort order of waves: longer (last - first) first; equal lengths compare equal.
template <class Record>
int CompareWaveLength(const Record& a, const Record& b) {
    const std::int64_t lengthA = static_cast<std::int64_t>(a.last) - static_cast<std::int64_t>(a.first);
    const std::int64_t lengthB = static_cast<std::int64_t>(b.last) - static_cast<std::int64_t>(b.first);
    return lengthA > lengthB ? -1 : lengthA < lengthB ? 1 : 0;
}

} // namespace toolkit
