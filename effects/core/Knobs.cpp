/*
 * Computes a table of dot offsets and values for each knob kind, then answers lookups by scanning
 * the matching table for the closest usable entry. Both lookups return references into these
 * tables, which last as long as the program.
 */
#include "core/Knobs.h"

#include <cmath>
#include <cstdlib>

namespace ravelo {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<KnobPosition> Build(EKnob kind) {
    std::vector<KnobPosition> positions;
    if (kind == EKnob::Forty) {
        for (int i = 0; i < 40; ++i) {
            const double angle = i * 9.0 * kPi / 180.0;
            // Steps clockwise from position 14. The added 40 is needed because % keeps the sign:
            // position 6 gives -8, then 32, and so 127. Unused positions 7 to 13 get values above
            // 127, which the usable flag keeps out of the lookups.
            const int k = ((i - 14) % 40 + 40) % 40;
            positions.push_back({i, static_cast<int>(std::lround(7 * std::cos(angle))),
                                 static_cast<int>(std::lround(7 * std::sin(angle))), 127 * k / 32,
                                 i < 7 || i > 13});
        }
    } else {
        for (int a = 0; a < 28; ++a) {
            // Position 5 at 180 degrees, each next one 360/28 degrees counter-clockwise.
            const double angle = (180.0 - (a - 5) * 360.0 / 28.0) * kPi / 180.0;
            // Steps clockwise from position 9: position 0 gives 9, position 27 gives 10, and
            // position 15 gives -6, wrapped to 22, which is the full 127.
            int k = a > 25 ? 37 - a : 9 - a;
            if (k < 0)
                k += 28;
            positions.push_back({a, static_cast<int>(std::lround(5 * std::cos(angle))),
                                 static_cast<int>(std::lround(5 * std::sin(angle))), 127 * k / 22,
                                 a < 10 || a > 14});
        }
    }
    return positions;
}

} // namespace

const std::vector<KnobPosition>& KnobPositions(EKnob kind) {
    static const std::vector<KnobPosition> forty = Build(EKnob::Forty);
    static const std::vector<KnobPosition> twentyEight = Build(EKnob::TwentyEight);
    return kind == EKnob::Forty ? forty : twentyEight;
}

const KnobPosition& NearestToOffset(EKnob kind, int dx, int dy) {
    const KnobPosition* best = nullptr;
    int bestDistance = 0;
    for (const KnobPosition& p : KnobPositions(kind)) {
        if (!p.usable)
            continue;
        const int distance = (p.dx - dx) * (p.dx - dx) + (p.dy - dy) * (p.dy - dy);
        if (!best || distance < bestDistance) {
            best = &p;
            bestDistance = distance;
        }
    }
    // Each table has usable positions, so best is set by now.
    return *best;
}

// Value 64 on the 40-position knob gives position 30, whose value is 63; the next step is already
// 67.
const KnobPosition& NearestToValue(EKnob kind, int value) {
    const KnobPosition* best = nullptr;
    for (const KnobPosition& p : KnobPositions(kind))
        if (p.usable && (!best || std::abs(p.value - value) < std::abs(best->value - value)))
            best = &p;
    return *best;
}

} // namespace ravelo
