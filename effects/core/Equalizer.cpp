#include "core/Equalizer.h"

#include <initializer_list>

namespace ravelo {

namespace {

const EqualizerBand kBands[4] = {{0, 15, 36.6}, {17, 42, 0.0333}, {59, 68, 0.0333}, {36, 91, 0.147}};

} // namespace

const EqualizerBand& Band(int band) { return kBands[band < 0 ? 0 : band > 3 ? 3 : band]; }

EqualizerValue ValueAt(int band, int x, int y, int left, int top) {
    const EqualizerBand& b = Band(band);
    const double h = (x - left - kEqInnerLeft) / static_cast<double>(kEqScaleWidth);
    const double v = (y - top - kEqInnerTop) / static_cast<double>(kEqScaleHeight);
    const double frequency = b.base + b.span * h;
    EqualizerValue value;
    value.gain = static_cast<int>(127 - 127 * v);
    value.decibels = static_cast<int>((v - 0.5) * -24);
    value.frequency = static_cast<int>(frequency);
    value.shown = value.frequency * b.factor;
    return value;
}

Point HandleFor(int band, int gain, int frequency, int left, int top) {
    const EqualizerBand& b = Band(band);
    const Point p{static_cast<int>(left + kEqInnerLeft + kEqScaleWidth * (frequency + 0.5 - b.base) / b.span),
                  static_cast<int>(top + kEqInnerTop + kEqScaleHeight * (127 - gain + 0.5) / 127)};
    // A position that falls exactly on a step (gain 64 does) gives the byte below; take
    // a neighbouring pixel that gives the stored byte back when there is one. Not every
    // byte has a pixel: the scale has 77 rows for 128 gains.
    Point best = p;
    for (int dy : {0, -1, 1})
        if (ValueAt(band, p.x, p.y + dy, left, top).gain == gain) {
            best.y = p.y + dy;
            break;
        }
    for (int dx : {0, 1, -1})
        if (ValueAt(band, p.x + dx, best.y, left, top).frequency == frequency) {
            best.x = p.x + dx;
            break;
        }
    return best;
}

} // namespace ravelo
