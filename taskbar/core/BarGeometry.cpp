/*
 * Does the bar's arithmetic without window calls; text widths and screen areas come in as
 * arguments. LayOutBar fixes the window size, PlaceBar picks a corner from that size, and
 * KeepInside then corrects the corner.
 */
#include "BarGeometry.h"

namespace taskbar {

BarLayout LayOutBar(const std::vector<MenuEntry>& entries, int widestLabel, int stripWidth) {
    const int buttonWidth = widestLabel + kLabelPadding + kIconArea;
    const int width = buttonWidth + stripWidth;
    BarLayout layout;
    int y = kContentTop;
    // The test comes before the decrement, so the unsigned index cannot wrap and an empty list
    // gives no items. Example for button, separator, button: tops at 2, 21 and 25, y ends at 43,
    // content height is 41, window height 48 and strip height 46.
    for (size_t i = entries.size(); i-- > 0;) {
        BarItem item;
        item.entry = i;
        item.separator = entries[i].Kind() == EntryKind::Separator;
        const int step = item.separator ? kSeparatorStep : kButtonStep;
        const int left = stripWidth + kContentLeft;
        item.rect = item.separator ? Rect{left, y + 1, left + buttonWidth, y + 3} : Rect{left, y, left + buttonWidth, y + step};
        layout.items.push_back(item);
        y += step;
    }
    const int height = y - kContentTop;
    layout.windowWidth = width + kBarExtraWidth;
    layout.windowHeight = height + kBarExtraHeight;
    layout.strip = Rect{0, 0, stripWidth, layout.windowHeight - 2 * kFrame};
    return layout;
}

Point PlaceBar(Point cursor, TaskbarEdge edge, int barWidth, int barHeight) {
    Point corner = cursor;
    if (edge != TaskbarEdge::Left && edge != TaskbarEdge::Top) {
        corner.x -= barWidth;
        corner.y -= barHeight;
    }
    corner.x += kPlacementNudge;
    corner.y += kPlacementNudge;
    return corner;
}

Point KeepInside(Point corner, int barWidth, int barHeight, Rect area) {
    const auto fit = [](int start, int size, int low, int high) {
        if (start + size > high)
            start = high - size;
        // Tested last so that the low edge wins: size 120 in 0 to 100 gives -20, then 0.
        return start < low ? low : start;
    };
    return {fit(corner.x, barWidth, area.left, area.right), fit(corner.y, barHeight, area.top, area.bottom)};
}

std::string FitLabel(const std::string& label, int available, const std::function<int(const std::string&)>& measure) {
    if (measure(label) <= available)
        return label;
    // Longest prefix whose cut form fits; widths grow with the prefix.
    size_t low = 0;
    size_t high = label.size();
    while (low < high) {
        // Rounding up keeps mid above low; with low 3 and high 4, rounding down would give 3 again
        // and never end.
        const size_t mid = (low + high + 1) / 2;
        if (measure(label.substr(0, mid) + "...") <= available)
            low = mid;
        else
            high = mid - 1;
    }
    return label.substr(0, low) + "...";
}

} // namespace taskbar
