// The knobs of the Effects page and the bus dialog: N positions at equal angles around
// the knob's centre, some of them (at the bottom) never used, each with a value and the
// integer offset of the knob's dot from the centre.
//   40 positions (echo feedback and time, the bus knobs): position i at i x 9 degrees
//   clockwise from the right, on a ring of 7 pixels; 7 to 13 unused; the value grows
//   clockwise from 0 at position 14 (lower left) over the top to 127 at position 6.
//   28 positions (volume, pan): position 5 at the left, running counter-clockwise on a
//   ring of 5 pixels (12 below, 19 right, 26 above); 10 to 14 unused; the value grows
//   clockwise from 0 at position 9 (lower left) over the top to 127 at position 15.
#pragma once

#include <vector>

namespace ravelo {

enum class EKnob { Forty, TwentyEight };

struct KnobPosition {
    int index;
    int dx, dy;  // the dot's offset from the centre, screen coordinates (y down)
    int value;   // 0 to 127
    bool usable;
};

// The positions of a knob kind, in index order.
const std::vector<KnobPosition>& KnobPositions(EKnob kind);
// The usable position whose dot is nearest to an offset from the centre (the first in
// index order on a tie).
const KnobPosition& NearestToOffset(EKnob kind, int dx, int dy);
// The usable position whose value is nearest to a stored value (the lowest index on a tie).
const KnobPosition& NearestToValue(EKnob kind, int value);

} // namespace ravelo
