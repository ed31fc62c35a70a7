/*
 * Turns clicks and joystick readings in a picture into surround settings and speaker gains,
 * without keeping any state. A marker click passes through MarkerAt, whose offsets feed
 * SurroundVolume and SurroundDelay, and MarkerFor leads back to an offset. A 3D point goes from
 * picture pixels through ThreeDGainsAt into ThreeDGains.
 */
#include "core/Surround.h"

#include <algorithm>
#include <cmath>

namespace ravelo {

Box MarkerRegion(int region, int w, int h) {
    switch (region) {
    case 0:
        return {6, 5, w / 3 + 6, h / 3 + 5};
    case 1:
        return {2 * w / 3 - 4, 5, w - 4, h / 3 + 5};
    case 2:
        return {6, 2 * h / 3 - 3, w / 3 + 6, h - 4};
    default:
        return {2 * w / 3 - 4, 2 * h / 3 - 3, w - 4, h - 4};
    }
}

Box SpeakerBox(int speaker, int w, int h) {
    const int left = speaker % 2 ? w - w / 4 : 0, top = speaker / 2 ? h - h / 4 : 0;
    return {left, top, left + w / 4, top + h / 4};
}

Box ThreeDArea(int w, int h) { return {6, 5, w - 8, h - 7}; }

Spot SpeakerDot(int speaker) {
    const Spot dots[4] = {{26, 23}, {244, 23}, {27, 130}, {244, 130}};
    return dots[speaker & 3];
}

bool MarkerAt(int x, int y, int w, int h, bool fourOutputs, int& mx, int& my, int& region) {
    for (int r = 0; r < (fourOutputs ? 4 : 2); ++r) {
        if (!MarkerRegion(r, w, h).Contains(x, y))
            continue;
        region = r;
        // Each region is mirrored onto the top left one, so offsets grow inwards from the outer
        // edges. With w = 300, x = 6 on the left and x = 295 on the right both give mx = 6.
        mx = r % 2 ? w - x + 1 : x;
        my = r / 2 ? h - y : y;
        return true;
    }
    return false;
}

// mx 6 gives 255; 95 and beyond give 0. mx 50 gives 128.9, cut to 128, which MarkerFor takes back
// to 50.
int SurroundVolume(int mx) { return std::clamp(static_cast<int>(255 - (mx - 6) * 255.0 / 89), 0, 255); }

int SurroundDelay(int my) { return std::clamp(static_cast<int>(127 - (my - 5) * 127.0 / 51), 0, 127); }

Spot MarkerFor(int volume, int delay) {
    return {static_cast<int>((1 - volume / 255.0) * 89 + 6), static_cast<int>((1 - delay / 127.0) * 51 + 5)};
}

SpeakerLevels ThreeDGains(double dx, double dy) {
    const double d2 = dx * dx + dy * dy;
    const auto g = [d2](double sigma) { return 65535.0 * std::exp(-d2 / (sigma * sigma)); };
    double fl = 0, fr = 0, rl = 0, rr = 0;
    if (dx != 0 || dy != 0) {
        const double theta = dx == 0 ? (dy > 0 ? 1.5708 : -1.5708) : std::atan2(dy, dx);
        // Angles are measured from the 45 degree diagonal, so a is the share on the front right to
        // rear left line and b the share on the other. The quadrant's own speaker takes one share
        // and the neighbour nearer to the point the other.
        const double a = std::trunc(g(kDirectionalSpread) * std::fabs(std::cos(theta - 0.785397)));
        const double b = std::trunc(g(kDirectionalSpread) * std::fabs(std::sin(theta - 0.785397)));
        if (dx >= 0 && dy > 0) {
            fr = a;
            (theta > 0.785397 ? fl : rr) = b;
        } else if (dx <= 0 && dy < 0) {
            rl = a;
            (theta > -2.356191 ? rr : fl) = b;
        } else if (dx < 0 && dy >= 0) {
            (theta > 2.356191 ? rl : fr) = a;
            fl = b;
        } else if (dx > 0 && dy <= 0) {
            (theta > -0.785397 ? fr : rl) = a;
            rr = b;
        }
    }
    // At the listener itself no direction exists, and this term alone gives all four speakers
    // 65535.
    const double omni = std::trunc(g(kOmnidirectionalSpread));
    const auto level = [omni](double directional) {
        return static_cast<uint32_t>(std::min(directional + omni, 65535.0));
    };
    return {level(fl), level(fr), level(rl), level(rr)};
}

SpeakerLevels ThreeDGainsAt(int px, int py, int w, int h) {
    return ThreeDGains((px - kListenerX) / static_cast<double>(w), -(py - kListenerY) / static_cast<double>(h));
}

Spot JoystickPoint(uint32_t x, uint32_t y, uint32_t xMin, uint32_t xMax, uint32_t yMin, uint32_t yMax, int w, int h) {
    const auto map = [](uint32_t v, uint32_t lo, uint32_t hi, int size) {
        // The subtraction is done in double, so a reading below lo turns negative and is clamped
        // later instead of wrapping round.
        return hi > lo ? static_cast<int>(size * (double(v) - lo) / (double(hi) - lo)) : size / 2;
    };
    const Box area = ThreeDArea(w, h);
    return {std::clamp(map(x, xMin, xMax, w), area.left, area.right - 1),
            std::clamp(map(y, yMin, yMax, h), area.top, area.bottom - 1)};
}

int WaveDeviceIndex(int configured, const std::string& name) {
    if (configured != 0xFFFF)
        return configured;
    if (name.empty() || name.back() < '0' || name.back() > '9')
        return -1;
    return (name.back() - '0') - (name.find("Ardel") != std::string::npos ? 1 : 0);
}

} // namespace ravelo
