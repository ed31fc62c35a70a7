/*
 * Checks the texts and choices behind the slot list, the memory gauge and the routing of bank
 * files, from plain values to finished strings. The formatting tests pin exact padding and units,
 * and the routing tests pin which part of a path decides where it goes. Nothing is kept between
 * tests.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "core/BankSlots.h"

namespace {

TEST(SlotRows, FreeAndLoadedSlots) {
    tessaly::SSlotRecord loaded{"GMBANK", 7, 1234567, 3};
    const auto row = tessaly::FormatSlotRow(3, loaded);
    // The number in brackets is the slot index passed in, not a field of the record. The size
    // counts 1000 bytes to the Kb: 1234567 gives 1234.6.
    EXPECT_EQ(row.name, "GMBANK (3)");
    EXPECT_EQ(row.priority, "7");
    EXPECT_EQ(row.size, "1234.6 Kb");
    const auto freeRow = tessaly::FormatSlotRow(6, tessaly::SSlotRecord());
    EXPECT_EQ(freeRow.name, "- Free Slot (6) -");
    EXPECT_EQ(freeRow.priority, "--");
    EXPECT_EQ(freeRow.size, "--- ---");
    // The figure is padded on the left to six characters, so 0.9 lines up with 1234.6.
    EXPECT_EQ(tessaly::FormatSlotRow(0, tessaly::SSlotRecord{"x", 0, 900, 0}).size, "   0.9 Kb");
}

TEST(SlotRows, ColumnWidthsMakeRoomForTheirHeaders) {
    struct Case {
        int width;
        std::array<int, 3> needed;
        std::array<int, 3> widths;
    };
    // The columns add up to 270, ten less than the row's 280, as long as the name can give way. In
    // the second case priority needs 80 instead of 65, so the name drops from 130 to 115. In the
    // last the name stops at its own 120 and the sum becomes 290.
    const Case cases[] = {
        {280, {60, 50, 40}, {130, 65, 75}},    // the usual shares fit every header
        {280, {60, 80, 40}, {115, 80, 75}},    // priority grows at the name's cost
        {280, {60, 80, 90}, {100, 80, 90}},    // both grow
        {280, {120, 80, 90}, {120, 80, 90}},   // the name keeps its own header: the row is wider
    };
    for (const Case& c : cases)
        EXPECT_EQ(tessaly::SlotColumnWidths(c.width, c.needed), c.widths) << c.needed[0] << " " << c.needed[1];
}

TEST(SlotRows, StartupTexts) {
    struct Case {
        std::string name;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"None", std::nullopt},
        {"Reserved", std::string("Default GM/GS bank")},
        {"c:\\bank\\0123456789abcdefghij\\general.94b", std::string("general.94b (c:\\bank\\0123456789abcdefghij)")},
        {"c:\\top.94b", std::string("top.94b (c:\\)")},
        {"d:/banks/user.94b", std::string("user.94b (d:/banks)")},
        {"bare.94b", std::string("bare.94b")},
        {"e:here.94b", std::string("here.94b (e:)")},
        {"none", std::string("none")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tessaly::StartupRowText(c.name, "Default GM/GS bank"), c.text) << c.name;
}

TEST(MemoryFigures, TextsAndPosition) {
    // The arguments are total, then free: 8388608 - 2097152 leaves 6291456 used, which is 75 % of
    // the total.
    const auto f = tessaly::FormatMemory(8388608, 2097152);
    EXPECT_EQ(f.used, "6291.5 ");
    EXPECT_EQ(f.freeText, "2097.2 ");
    EXPECT_EQ(f.total, "8388.6 ");
    EXPECT_EQ(f.percent, " 75 %");
    EXPECT_EQ(f.position, 75);
    const auto unknown = tessaly::UnknownMemory();
    EXPECT_EQ(unknown.used, "-- ");
    EXPECT_EQ(unknown.freeText, "-- ");
    EXPECT_EQ(unknown.total, "-- ");
    EXPECT_EQ(unknown.percent, "-- %");
    EXPECT_EQ(unknown.position, 0);
    // A total of zero must give 0 % and not divide by it.
    const auto empty = tessaly::FormatMemory(0, 0);
    EXPECT_EQ(empty.percent, "  0 %");
    EXPECT_EQ(empty.position, 0);
}

TEST(Routing, BySubstringOfTheLowerCasedPath) {
    struct Case {
        const char* path;
        bool downloader;
        bool compiler;
    };
    // The text may stand anywhere in the path, so a folder named 94b files sends a .94k to both
    // pages, and 94bank.wav counts as a bank because its name begins with 94b.
    const Case cases[] = {
        {"C:\\BANKS\\GM.94B", true, false},   {"c:\\x\\bank.94k", false, true},
        {"c:\\x\\list.94L", false, true},     {"c:\\94b files\\bank.94k", true, true},
        {"c:\\x\\song.mid", false, false},    {"c:\\94bank.wav", true, false},
    };
    for (const auto& c : cases) {
        const auto route = tessaly::RouteBankFile(c.path);
        EXPECT_EQ(route.downloader, c.downloader) << c.path;
        EXPECT_EQ(route.compiler, c.compiler) << c.path;
    }
}

TEST(Routing, LoadRoadByExtension) {
    EXPECT_EQ(tessaly::RoadOf("c:\\a\\GM.94B"), tessaly::ELoadRoad::CompiledBank);
    EXPECT_EQ(tessaly::RoadOf("c:\\a\\gm.DLS"), tessaly::ELoadRoad::Dls);
    EXPECT_EQ(tessaly::RoadOf("c:\\a\\gs.Sf2"), tessaly::ELoadRoad::Dls);
    EXPECT_EQ(tessaly::RoadOf("song.rmi"), tessaly::ELoadRoad::Rmi);
    // A dot in a folder name is no extension: the search stays within the last path component.
    EXPECT_EQ(tessaly::RoadOf("c:\\a.94b\\noext"), tessaly::ELoadRoad::None);
    EXPECT_EQ(tessaly::RoadOf("c:\\a\\x.wav"), tessaly::ELoadRoad::None);
    EXPECT_EQ(tessaly::ExtractedBankName("gm.dls"), "gm.94b");
}

TEST(Routing, FileNameParts) {
    struct Case {
        const char* path;
        const char* stem;
        const char* extension;
    };
    const Case cases[] = {
        {"c:\\banks\\FluidR3_GS.dls", "FluidR3_GS", "dls"},
        {"c:\\banks.old\\gm", "gm", ""},
        {"d:song.v2.rmi", "song.v2", "rmi"},
        {"/tmp/x/gs.SF2", "gs", "SF2"},
        {"plain", "plain", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tessaly::FileStem(c.path), c.stem) << c.path;
        EXPECT_EQ(tessaly::FileExtension(c.path), c.extension) << c.path;
    }
}

} // namespace
