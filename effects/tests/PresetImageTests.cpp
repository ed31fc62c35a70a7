// The presets file image: what a file of any length holds, the record writes, the delete
// run and the block moves of the Preset Manager page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ByteOrder.h"
#include "core/PresetImage.h"

namespace {

using ravelo::EffectsPreset;
using ravelo::PresetImage;

// A preset with default fields and the given name, so the tests can recognise a record by its name
// wherever it ends up.
EffectsPreset Named(const std::string& name) {
    EffectsPreset preset;
    preset.SetName(name);
    return preset;
}

// Presets named "000" to "nnn".
PresetImage Numbered(int count) {
    PresetImage image;
    for (int i = 0; i < count; ++i) {
        char name[16];
        snprintf(name, sizeof(name), "%03d", i);
        // Writing at the current count appends, so going up from 0 builds the image one record at
        // a time. Starting higher would write nothing.
        image.Write(i, Named(name));
    }
    return image;
}

// The names in file order with a single space between them, which lets a test check the count and
// the whole order in one comparison.
std::string Order(const PresetImage& image) {
    std::string out;
    for (int i = 0; i < image.Count(); ++i) {
        EffectsPreset p;
        image.Read(i, &p);
        out += (i ? " " : "") + p.Name();
    }
    return out;
}

// The eight bytes in front of the records: the count, then the last used number. A negative number
// is stored as its 32-bit pattern, -1 as FF FF FF FF.
std::vector<uint8_t> Header(uint32_t count, int32_t lastUsed) {
    std::vector<uint8_t> bytes;
    common::PutU32(bytes, count);
    common::PutU32(bytes, static_cast<uint32_t>(lastUsed));
    return bytes;
}

TEST(PresetImage, WhatAFileOfAnyLengthHolds) {
    struct Case {
        std::vector<uint8_t> bytes;
        int count;
        int32_t lastUsed;
    };
    std::vector<uint8_t> two = Header(2, 1);
    two.resize(8 + 2 * ravelo::kPresetSize, 0x41);
    std::vector<uint8_t> overstated = Header(0xFFFFFFFF, 7);  // a count far beyond the file
    // Room for one whole record and 100 bytes of a second. The claimed count must come down to 1,
    // while the last used number 7 is kept although no such preset exists.
    overstated.resize(8 + ravelo::kPresetSize + 100, 0x42);
    std::vector<uint8_t> understated = Header(1, 0);
    // Three records fit here but the count says 1, so the file's length can lower the count and
    // never raise it.
    understated.resize(8 + 3 * ravelo::kPresetSize, 0x43);
    const Case cases[] = {
        {{}, 0, 0},
        {{5}, 0, 0},
        {{5, 0, 0}, 0, 0},         // shorter than the count field: nothing
        {{2, 0, 0, 0}, 0, 0},      // a count but no room for a record
        {{2, 0, 0, 0, 9, 0}, 0, 0},
        {two, 2, 1},
        {overstated, 1, 7},        // only the whole record counts
        {understated, 1, 0},       // the count field rules
    };
    for (const Case& c : cases) {
        const PresetImage image = PresetImage::Parse(c.bytes);
        // The byte count in the message tells which case failed.
        EXPECT_EQ(image.Count(), c.count) << c.bytes.size();
        EXPECT_EQ(image.LastUsed(), c.lastUsed) << c.bytes.size();
    }
}

TEST(PresetImage, AWellFormedFileSerialisesByteForByte) {
    // The count agrees with the length, so nothing has to be corrected, and a last used number of
    // -1 must survive the round trip too.
    std::vector<uint8_t> bytes = Header(2, -1);
    for (size_t i = 0; i < 2 * ravelo::kPresetSize; ++i)
        bytes.push_back(static_cast<uint8_t>(i * 7 + 3));  // reserved bytes and upper slot bytes too
    EXPECT_EQ(PresetImage::Parse(bytes).Serialise(), bytes);
}

TEST(PresetImage, NameWithoutTerminatorShowsFifteenCharacters) {
    std::vector<uint8_t> bytes = Header(1, 0);
    bytes.resize(8 + ravelo::kPresetSize, 0);
    // Fills all 16 bytes of the name with A to P and leaves no zero. The reader must stop after 15
    // characters, at O, and not run on into the fields.
    for (int i = 0; i < 16; ++i)
        bytes[8 + i] = static_cast<uint8_t>('A' + i);
    EffectsPreset preset;
    ASSERT_TRUE(PresetImage::Parse(bytes).Read(0, &preset));
    EXPECT_EQ(preset.Name(), "ABCDEFGHIJKLMNO");
}

TEST(PresetImage, WritingAtTheCountAppendsAndPastItDoesNothing) {
    PresetImage image = Numbered(3);
    EXPECT_TRUE(image.Write(1, Named("one")));
    EXPECT_TRUE(image.Write(3, Named("new")));
    // The append above made the count 4, so 4 would be the next free place and 5 would leave a
    // gap.
    EXPECT_FALSE(image.Write(5, Named("far")));
    EXPECT_FALSE(image.Write(-1, Named("neg")));
    EXPECT_EQ(Order(image), "000 one 002 new");
    // A failed Read must leave the caller's preset as it was, which the name shows. Number 4 is
    // the first past the end.
    EffectsPreset kept = Named("kept");
    EXPECT_FALSE(image.Read(4, &kept));
    EXPECT_EQ(kept.Name(), "kept");
    EXPECT_EQ(common::LoadU32(image.Serialise().data()), 4u);
}

TEST(PresetImage, DeleteRunKeepsTheLastUsedValue) {
    PresetImage image = Numbered(7);
    image.SetLastUsed(5);
    // Removes 004, 005 and 006. The last used number stays 5 although only four presets remain, so
    // the caller must set a valid one itself.
    EXPECT_TRUE(image.DeleteRun(4, 3));
    EXPECT_EQ(Order(image), "000 001 002 003");
    EXPECT_EQ(image.LastUsed(), 5);
    EXPECT_TRUE(image.DeleteRun(2, 10));  // as many as exist
    EXPECT_EQ(Order(image), "000 001");
    // With two presets left, 2 is already past the end. An empty run is refused as well, so true
    // means that something was deleted.
    EXPECT_FALSE(image.DeleteRun(2, 1));
    EXPECT_FALSE(image.DeleteRun(0, 0));
}

TEST(PresetImage, BlockMoves) {
    struct Case {
        int count, first, selected, step;
        bool down, moved;
        const char* order;
    };
    // In the first row 005 to 007 go down by one and 008 passes in front of them. In the second
    // the step is larger than the block, so 005 and 010 change places and 006 to 009 stay. A move
    // that doesn't fit whole is refused: 005 by five needs place 10, so eleven presets.
    const Case cases[] = {
        {10, 5, 3, 1, true, true, "000 001 002 003 004 008 005 006 007 009"},  // rotate
        {11, 5, 1, 5, true, true, "000 001 002 003 004 010 006 007 008 009 005"},  // swap 005 and 010
        {10, 5, 1, 5, true, false, "000 001 002 003 004 005 006 007 008 009"},  // needs N >= 11
        {10, 6, 1, 5, false, true, "000 006 002 003 004 005 001 007 008 009"},  // swap 006 and 001
        {10, 2, 3, 1, false, true, "000 002 003 004 001 005 006 007 008 009"},  // rotate up
        {10, 3, 2, 2, false, true, "000 003 004 001 002 005 006 007 008 009"},  // step = block up: swap
        {10, 2, 3, 5, false, false, "000 001 002 003 004 005 006 007 008 009"},  // past the top
        {10, 8, 2, 1, true, false, "000 001 002 003 004 005 006 007 008 009"},  // past the end
    };
    for (const Case& c : cases) {
        PresetImage image = Numbered(c.count);
        EXPECT_EQ(image.MoveBlock(c.first, c.selected, c.step, c.down), c.moved) << c.first << " by " << c.step;
        // Checked for refused moves too, which must leave the order as it was.
        EXPECT_EQ(Order(image), c.order) << c.first << " by " << c.step << (c.down ? " down" : " up");
    }
}

TEST(EffectsPreset, FieldsSetTheFirstByteAndClearTheirSlot) {
    // Every byte starts as 0xFF, so a slot byte that isn't cleared and a neighbour that is
    // overwritten both show up.
    EffectsPreset preset = EffectsPreset::FromBytes(std::vector<uint8_t>(ravelo::kPresetSize, 0xFF).data());
    preset.Set(ravelo::field::Volume(1), 100);
    preset.Set(ravelo::field::kReverbType, 12);  // held to 0..7
    EXPECT_EQ(preset.Bytes()[242], 100);
    EXPECT_EQ(preset.Bytes()[243], 0);
    EXPECT_EQ(preset.Raw(ravelo::field::kReverbType), 7);
    EXPECT_EQ(preset.Bytes()[244], 0xFF);  // the neighbour stays
    // Value holds what it reads to the field's range, while Raw gives the stored number. Set holds
    // its input too, which is why Raw gives 7 for the 12 written above.
    EXPECT_EQ(preset.Value(ravelo::field::Pitch(0)), 127);  // 0xFF read back held to the range
    preset.SetName("A name longer than fifteen");
    EXPECT_EQ(preset.Name(), "A name longer t");
    // The last byte of the name was 0xFF before, so SetName must have written the terminator
    // itself.
    EXPECT_EQ(preset.Bytes()[15], 0);
}

} // namespace
