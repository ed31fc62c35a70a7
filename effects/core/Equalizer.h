// The equalizer page's arithmetic: where a band's handle is and what it stands for. A
// band box's inner area starts 7 pixels right of and 6 below the box's top-left corner;
// the value scale is 72 pixels wide and 76 high from there.
#pragma once

namespace ravelo {

constexpr int kEqInnerLeft = 7, kEqInnerTop = 6, kEqInnerRight = 6, kEqInnerBottom = 6;
constexpr int kEqScaleWidth = 72, kEqScaleHeight = 76;
// A box just big enough for the whole scale, both ends of it included.
constexpr int kEqBoxWidth = kEqInnerLeft + kEqScaleWidth + 1 + kEqInnerRight;
constexpr int kEqBoxHeight = kEqInnerTop + kEqScaleHeight + 1 + kEqInnerBottom;

struct EqualizerBand {
    int base;       // lowest frequency byte
    int span;       // frequency bytes across the scale
    double factor;  // display unit per frequency byte
};
// Bands 0 to 3: bass, low medium, hi medium, treble.
const EqualizerBand& Band(int band);

// What a handle at (x, y) of a box whose top-left corner is (left, top) stands for.
struct EqualizerValue {
    int gain;         // byte, 0 to 127 inside the scale
    int decibels;     // -12 to +12, truncated
    int frequency;    // byte
    double shown;     // the frequency byte x the band's display factor
};
EqualizerValue ValueAt(int band, int x, int y, int left, int top);

// The handle position of stored bytes: from it ValueAt gives those bytes back where the
// scale has a pixel for them, else the nearest byte below or above.
struct Point {
    int x, y;
};
Point HandleFor(int band, int gain, int frequency, int left, int top);

} // namespace ravelo
