/*
 * Reads preset files of an earlier layout: one step checks the tag and cuts the data into
 * fixed-size records, the other maps a record's fields onto a current preset. The records are
 * pointers into the caller's buffer, which must outlive them.
 */
#include "core/EarlierPresets.h"

#include <cstring>
#include <string>

#include "common/ByteOrder.h"

namespace ravelo {

namespace {

constexpr size_t kOldNameMax = 14;

// An old field: its offset, whether it is 16-bit, whether it was stored doubled.
struct OldField {
    uint8_t offset;
    bool word;
    bool halved;
    PresetField target;
};

const OldField kOldFields[] = {
    {16, false, false, field::kReverbType},     {22, false, true, field::kReverbLevel},
    {24, false, false, field::kReverbTime},     {26, false, false, field::kReverbFeedback},
    {30, false, false, field::kChorusType},     {34, false, true, field::kChorusLevel},
    {36, false, false, field::kChorusFeedback}, {38, false, false, field::kChorusDelay},
    {40, false, false, field::kChorusRate},     {42, false, false, field::kChorusDepth},
    {62, true, false, field::kOnInputs},        {68, true, false, field::kOnMidi},
    {72, false, false, field::kSurroundVolume}, {74, false, false, field::kSurroundDelay},
    {76, true, false, field::kBoost},           {78, true, false, field::kFourOutputs},
    {84, false, true, field::Volume(1)},        {86, false, false, field::kEchoLevel},
    {88, false, false, field::kEchoTime},       {90, false, false, field::kEchoFeedback},
    {92, false, true, field::Volume(0)},        {96, true, false, field::ReverbSend(0)},
};

} // namespace

EarlierFile ParseEarlierFile(const uint8_t* data, size_t size) {
    EarlierFile file;
    if (!data || size < kEarlierTagSize || std::memcmp(data, kEarlierTag, kEarlierTagSize) != 0)
        return file;
    file.tagged = true;
    // Integer division drops an incomplete record at the end; a bare tag gives a tagged file with
    // no records.
    const size_t count = (size - kEarlierTagSize) / kEarlierRecordSize;
    for (size_t k = 0; k < count; ++k)
        file.records.push_back(data + kEarlierTagSize + k * kEarlierRecordSize);
    return file;
}

EffectsPreset ConvertEarlierRecord(const uint8_t* record, const EffectsPreset& base) {
    // Settings the old record lacks keep the base preset's values. The record must be readable up
    // to byte 97, as the last table entry is a word at 96.
    EffectsPreset preset = base;
    size_t length = 0;
    // A name that fills all 14 bytes has no terminator, hence the bound.
    while (length < kOldNameMax && record[length] != 0)
        ++length;
    preset.SetName(std::string(reinterpret_cast<const char*>(record), length));
    for (const OldField& old : kOldFields) {
        int value = old.word ? common::LoadU16(record + old.offset) : record[old.offset];
        // A stored reverb level of 64 becomes 32, which Encode doubles again for sending.
        if (old.halved)
            value >>= 1;
        preset.Set(old.target, value);
    }
    // Bands lie 4 bytes apart, frequency first: band 1 is at 50 and 52. The record holds one
    // curve, so both channels get it.
    for (int b = 0; b < kBands; ++b) {
        const int frequency = record[46 + 4 * b], gain = record[48 + 4 * b];
        preset.Set(field::EqLeftFrequency(b), frequency);
        preset.Set(field::EqRightFrequency(b), frequency);
        preset.Set(field::EqLeftGain(b), gain);
        preset.Set(field::EqRightGain(b), gain);
    }
    return preset;
}

} // namespace ravelo
