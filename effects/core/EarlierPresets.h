// The earlier effects software's data file "Qdrl.dat": the 8-byte tag "QDRLDATA", then
// 98-byte preset records (a trailing partial record is ignored). Each record becomes an
// EffectsPreset that takes the old record's values where the old format has them and
// preset 000's for everything else; values are held to the preset's ranges.
#pragma once

#include <cstdint>
#include <vector>

#include "core/EffectsPreset.h"

namespace ravelo {

constexpr size_t kEarlierTagSize = 8;
constexpr size_t kEarlierRecordSize = 98;
constexpr const char* kEarlierTag = "QDRLDATA";
constexpr const char* kEarlierFileName = "Qdrl.dat";

struct EarlierFile {
    bool tagged = false;                 // the first 8 bytes are the tag
    std::vector<const uint8_t*> records;  // into the parsed buffer, kEarlierRecordSize each
};

EarlierFile ParseEarlierFile(const uint8_t* data, size_t size);

// One old record converted over the template (preset 000).
EffectsPreset ConvertEarlierRecord(const uint8_t* record, const EffectsPreset& base);

} // namespace ravelo
