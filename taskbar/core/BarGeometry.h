// Sizes and places the button bar: the strip along the left edge, buttons and separators
// stacked to its right, and where the bar opens for each taskbar edge.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "MenuEntries.h"

namespace taskbar {

struct Point {
    int x = 0;
    int y = 0;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// A button's icon area: the icon and the margins left and right of it.
constexpr int kIconSize = 16;
constexpr int kIconMarginLeft = 2;
constexpr int kIconMarginRight = 2;
constexpr int kIconArea = kIconSize + kIconMarginLeft + kIconMarginRight;
// Room added to the widest label.
constexpr int kLabelPadding = 12;
constexpr int kButtonStep = 18;
constexpr int kSeparatorStep = 5;
// The bar window is this much larger than its content.
constexpr int kBarExtraWidth = 9;
constexpr int kBarExtraHeight = 7;
// The thin frame around the bar's client area.
constexpr int kFrame = 1;
// Offset of the content from the client area's top left corner, right of the strip.
constexpr int kContentLeft = 3;
constexpr int kContentTop = 2;
// How far the bar opens right and down of where its placement rule puts it.
constexpr int kPlacementNudge = 5;

struct BarItem {
    size_t entry = 0;  // index into the entries
    bool separator = false;
    Rect rect;         // client coordinates
};

struct BarLayout {
    int windowWidth = 0;
    int windowHeight = 0;
    Rect strip;  // client coordinates, the whole client height
    std::vector<BarItem> items;
};

// widestLabel: the widest button label's text extent; separators' labels do not count.
// The last entry is placed at the top.
BarLayout LayOutBar(const std::vector<MenuEntry>& entries, int widestLabel, int stripWidth);

enum class TaskbarEdge { Left, Top, Right, Bottom };

// The bar's top left corner on screen: at the cursor for a taskbar at the left or the
// top, else with the bar's bottom right corner at the cursor; then nudged right and down.
Point PlaceBar(Point cursor, TaskbarEdge edge, int barWidth, int barHeight);

// The corner moved the least that puts the whole bar inside `area` (the screen's work
// area, which leaves out the taskbar); a bar larger than the area keeps its top left
// corner in it.
Point KeepInside(Point corner, int barWidth, int barHeight, Rect area);

// The label as drawn in `available` pixels: whole when it fits, else its longest prefix
// that fits followed by "...". measure gives a text's width.
std::string FitLabel(const std::string& label, int available, const std::function<int(const std::string&)>& measure);

} // namespace taskbar
