// Bar sizes, the order of buttons and separators, placement by taskbar edge, label cuts.
#include <gtest/gtest.h>

#include "core/BarGeometry.h"

using namespace taskbar;

namespace {

std::vector<MenuEntry> Entries(std::initializer_list<const char*> labels) {
    std::vector<MenuEntry> entries;
    int number = 0;
    for (const char* label : labels) {
        MenuEntry entry;
        entry.number = number++;
        entry.label = label;
        entries.push_back(entry);
    }
    return entries;
}

// Each character is 7 pixels wide.
int FixedWidth(const std::string& text) {
    return static_cast<int>(text.size()) * 7;
}

} // namespace

TEST(BarGeometry, SizeFromWidestLabelStripAndSteps) {
    const auto layout = LayOutBar(Entries({"Exit", "About", "Separator", "Console", "Bank"}), 60, 20);
    // 60 + 12 + (16 + 2 + 2) + 20, plus 9
    EXPECT_EQ(layout.windowWidth, 60 + 12 + 20 + 20 + 9);
    // four buttons of 18 and one separator of 5, plus 7
    EXPECT_EQ(layout.windowHeight, 4 * 18 + 5 + 7);
    EXPECT_EQ(layout.strip.left, 0);
    EXPECT_EQ(layout.strip.top, 0);
    EXPECT_EQ(layout.strip.Width(), 20);
    EXPECT_EQ(layout.strip.Height(), layout.windowHeight - 2 * kFrame);
}

TEST(BarGeometry, LastEntryOnTopAndStepsStackDownwards) {
    const auto layout = LayOutBar(Entries({"Exit", "Separator", "Bank"}), 40, 20);
    ASSERT_EQ(layout.items.size(), 3u);
    EXPECT_EQ(layout.items[0].entry, 2u);
    EXPECT_EQ(layout.items[1].entry, 1u);
    EXPECT_EQ(layout.items[2].entry, 0u);
    EXPECT_FALSE(layout.items[0].separator);
    EXPECT_TRUE(layout.items[1].separator);

    const Rect& top = layout.items[0].rect;
    const Rect& line = layout.items[1].rect;
    const Rect& bottom = layout.items[2].rect;
    EXPECT_EQ(top.top, kContentTop);
    EXPECT_EQ(top.Height(), 18);
    EXPECT_EQ(bottom.top, kContentTop + 18 + 5);
    EXPECT_EQ(bottom.Height(), 18);
    EXPECT_GE(line.top, top.bottom);
    EXPECT_LE(line.bottom, bottom.top);
    for (const auto& item : layout.items) {
        EXPECT_EQ(item.rect.left, 20 + kContentLeft);
        EXPECT_EQ(item.rect.Width(), 40 + 12 + 20);
    }
    // Everything lies inside the client area, right of the strip.
    const int clientWidth = layout.windowWidth - 2 * kFrame;
    const int clientHeight = layout.windowHeight - 2 * kFrame;
    EXPECT_LE(bottom.bottom, clientHeight);
    EXPECT_LE(top.right, clientWidth);
    EXPECT_GE(top.left, layout.strip.right);
}

TEST(BarGeometry, PlacementByTaskbarEdge) {
    struct Case {
        TaskbarEdge edge;
        Point corner;
    };
    const Point cursor{600, 400};
    const int width = 150;
    const int height = 90;
    const Case cases[] = {
        {TaskbarEdge::Top, {605, 405}},  // opens below and to the right of the cursor
        {TaskbarEdge::Left, {605, 405}},
        {TaskbarEdge::Bottom, {600 - width + 5, 400 - height + 5}},
        {TaskbarEdge::Right, {600 - width + 5, 400 - height + 5}},
    };
    for (const Case& c : cases) {
        const Point corner = PlaceBar(cursor, c.edge, width, height);
        EXPECT_EQ(corner.x, c.corner.x) << static_cast<int>(c.edge);
        EXPECT_EQ(corner.y, c.corner.y) << static_cast<int>(c.edge);
    }
}

TEST(BarGeometry, TheBarIsKeptWhollyInsideTheWorkArea) {
    // A 1024 x 768 screen whose taskbar takes the bottom 20 pixels; the bar is 100 x 60.
    const Rect area{0, 0, 1024, 748};
    struct Case {
        Point corner;
        Point kept;
    };
    const Case cases[] = {
        {{300, 200}, {300, 200}},    // already inside
        {{924, 688}, {924, 688}},    // touching the bottom right corner
        {{1000, 740}, {924, 688}},   // opened from the notification area: over the taskbar
        {{-30, -10}, {0, 0}},
        {{960, 5}, {924, 5}},
        {{5, 700}, {5, 688}},
    };
    for (const Case& c : cases) {
        const Point kept = KeepInside(c.corner, 100, 60, area);
        EXPECT_EQ(kept.x, c.kept.x) << c.corner.x << "," << c.corner.y;
        EXPECT_EQ(kept.y, c.kept.y) << c.corner.x << "," << c.corner.y;
    }
    // Larger than the area: the top left corner stays in it.
    const Point big = KeepInside({50, 50}, 2000, 900, area);
    EXPECT_EQ(big.x, 0);
    EXPECT_EQ(big.y, 0);
}

TEST(BarGeometry, LabelsThatDoNotFitAreCutWithEllipsis) {
    struct Case {
        const char* label;
        int available;
        const char* shown;
    };
    const Case cases[] = {
        {"Bank Manager", 84, "Bank Manager"},  // exactly fits
        {"Bank Manager", 83, "Bank Man..."},   // 8 + 3 characters = 77 fit, 9 + 3 = 84 do not
        {"Bank Manager", 28, "B..."},
        {"Bank Manager", 27, "..."},
        {"Bank Manager", 5, "..."},
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitLabel(c.label, c.available, FixedWidth), c.shown) << c.label << " in " << c.available;
}
