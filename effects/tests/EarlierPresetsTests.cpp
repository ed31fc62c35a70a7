// The earlier software's "Qdrl.dat": tag, records, and every field of the conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/EarlierPresets.h"

namespace {

using namespace ravelo;

// Builds a zero-filled file of the tag, `records` whole records and `extra` trailing bytes, then
// copies the tag over the start. The literal holds eight characters and its terminator, so the
// copy stays inside it only while kEarlierTagSize is at most nine.
std::vector<uint8_t> Tagged(size_t records, size_t extra = 0) {
    std::vector<uint8_t> file(kEarlierTagSize + records * kEarlierRecordSize + extra, 0);
    std::memcpy(file.data(), "QDRLDATA", kEarlierTagSize);
    return file;
}

TEST(EarlierPresets, TagAndRecordCount) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool tagged;
        size_t records;
    };
    // Only the first byte differs from an accepted file, so a rejection can come from the letter's
    // case alone.
    std::vector<uint8_t> lower = Tagged(1);
    lower[0] = 'q';
    const Case cases[] = {
        {Tagged(0), true, 0},        // only the tag
        {Tagged(2), true, 2},
        {Tagged(2, 97), true, 2},    // a partial last record is ignored
        {lower, false, 0},           // compared case-sensitively
        {{'Q', 'D', 'R', 'L'}, false, 0},
        {{}, false, 0},
    };
    // The cases have no names, so a failure prints the file's size to tell them apart. The empty
    // vector may hand over a null pointer with size 0, which the parser has to cope with.
    for (const Case& c : cases) {
        const EarlierFile file = ParseEarlierFile(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(file.tagged, c.tagged) << c.bytes.size();
        EXPECT_EQ(file.records.size(), c.records) << c.bytes.size();
    }
}

TEST(EarlierPresets, EveryFieldOfTheConversion) {
    uint8_t old[kEarlierRecordSize] = {};
    std::memcpy(old, "Fourteen chars+X", 16);  // 14 kept, the 15th is the terminator whatever it holds
    struct Byte {
        size_t offset;
        uint8_t value;
    };
    // Each value sits in the low byte of its field and the byte above stays zero, so a
    // little-endian 16-bit read gives the same number.
    const Byte bytes[] = {{16, 3},  {22, 200}, {24, 90}, {26, 12}, {30, 5},  {34, 101}, {36, 13}, {38, 14},
                          {40, 15}, {42, 16},  {46, 4},  {48, 100}, {50, 30}, {52, 31}, {54, 60}, {56, 61},
                          {58, 90}, {60, 91},  {62, 1},  {68, 1},  {72, 250}, {74, 100}, {76, 1}, {78, 1},
                          {84, 180}, {86, 70}, {88, 71}, {90, 72}, {92, 254}, {96, 120}};
    for (const Byte& b : bytes)
        old[b.offset] = b.value;

    // The base supplies what the old record has no field for. Its name must give way to the
    // record's own.
    EffectsPreset base;
    base.SetName("Default");
    base.Set(field::kEqMode, kEqModeRight);
    base.Set(field::ChorusSend(0), 44);
    base.Set(field::Pitch(1), 64);
    base.Set(field::Pan(0), 63);
    base.Set(field::ReverbSend(3), 9);
    const EffectsPreset p = ConvertEarlierRecord(old, base);

    EXPECT_EQ(p.Name(), "Fourteen chars");
    struct Expect {
        PresetField field;
        int value;
    };
    // Four old values come out halved: 200 as 100, 101 as 50 with the half dropped, 180 as 90 and
    // 254 as 127. Surround volume keeps its 250. One old equaliser value feeds both channels, as
    // the 4 at offset 46 does for band 0.
    const Expect expected[] = {
        {field::kReverbType, 3},       {field::kReverbLevel, 100},   {field::kReverbTime, 90},
        {field::kReverbFeedback, 12},  {field::kChorusType, 5},      {field::kChorusLevel, 50},
        {field::kChorusFeedback, 13},  {field::kChorusDelay, 14},    {field::kChorusRate, 15},
        {field::kChorusDepth, 16},     {field::EqLeftFrequency(0), 4}, {field::EqRightFrequency(0), 4},
        {field::EqLeftGain(0), 100},   {field::EqRightGain(0), 100}, {field::EqLeftFrequency(1), 30},
        {field::EqLeftGain(1), 31},    {field::EqRightGain(1), 31},  {field::EqLeftFrequency(2), 60},
        {field::EqRightGain(2), 61},   {field::EqRightFrequency(3), 90}, {field::EqLeftGain(3), 91},
        {field::kOnInputs, 1},         {field::kOnMidi, 1},          {field::kSurroundVolume, 250},
        {field::kSurroundDelay, 100},  {field::kBoost, 1},           {field::kFourOutputs, 1},
        {field::Volume(1), 90},        {field::kEchoLevel, 70},      {field::kEchoTime, 71},
        {field::kEchoFeedback, 72},    {field::Volume(0), 127},      {field::ReverbSend(0), 120},
        // not in the old format: preset 000's values
        {field::kEqMode, kEqModeRight}, {field::ChorusSend(0), 44},  {field::Pitch(1), 64},
        {field::Pan(0), 63},           {field::ReverbSend(3), 9},
    };
    for (const Expect& e : expected)
        EXPECT_EQ(p.Raw(e.field), e.value) << "field at " << e.field.offset;
}

TEST(EarlierPresets, OutOfRangeValuesAreHeldToThePresetsRanges) {
    uint8_t old[kEarlierRecordSize] = {};
    old[16] = 9;      // reverb type 0..7
    old[74] = 200;    // surround delay 0..127
    old[62] = 2;      // a flag, 16-bit
    // This is the high byte of the 16-bit field at 96, so the field reads 1 * 256 = 256 and is
    // held to 127. Reading the low byte alone would give 0.
    old[97] = 1;      // reverb send 256
    old[86] = 255;    // echo level 0..127
    const EffectsPreset p = ConvertEarlierRecord(old, EffectsPreset());
    EXPECT_EQ(p.Raw(field::kReverbType), 7);
    EXPECT_EQ(p.Raw(field::kSurroundDelay), 127);
    EXPECT_EQ(p.Raw(field::kOnInputs), 1);
    EXPECT_EQ(p.Raw(field::ReverbSend(0)), 127);
    EXPECT_EQ(p.Raw(field::kEchoLevel), 127);
    // The record's name bytes are zero, and an empty name is kept as it is.
    EXPECT_EQ(p.Name(), "");
}

} // namespace
