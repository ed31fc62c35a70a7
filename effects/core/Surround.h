// The Surround page's arithmetic: the speaker marker in the listening-room picture and
// the surround volume and delay it stands for, the picture's regions, the 3D mouse's
// four speaker gains and the joystick's mapping onto the picture. Coordinates are in
// picture pixels unless told otherwise.
#pragma once

#include <cstdint>
#include <string>

namespace ravelo {

struct Box {
    int left, top, right, bottom;  // right and bottom excluded
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

constexpr double kDirectionalSpread = 2.0;      // sigma_dir
constexpr double kOmnidirectionalSpread = 0.2;  // sigma_omni
constexpr int kListenerX = 135, kListenerY = 110;

// The picture's marker regions: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
Box MarkerRegion(int region, int width, int height);
// The four corner boxes of the 4-speaker mode: 0 front left, 1 front right, 2 rear left, 3 rear right.
Box SpeakerBox(int speaker, int width, int height);
// The area the 3D point moves in.
Box ThreeDArea(int width, int height);
// The speakers' dots in the picture.
struct Spot {
    int x, y;
};
Spot SpeakerDot(int speaker);

// The marker offset (mx, my) of a point in a region; false outside every region the
// outputs allow (the bottom ones only with four outputs).
bool MarkerAt(int x, int y, int width, int height, bool fourOutputs, int& mx, int& my, int& region);
// Volume (0 to 255) and delay (0 to 127) of a marker offset, and back.
int SurroundVolume(int mx);
int SurroundDelay(int my);
Spot MarkerFor(int volume, int delay);

// The four gains (0 to 65535) of a 3D point: dx, dy its offset from the listener in
// picture widths and heights (dy up).
struct SpeakerLevels {
    uint32_t frontLeft, frontRight, rearLeft, rearRight;
    bool operator==(const SpeakerLevels& o) const {
        return frontLeft == o.frontLeft && frontRight == o.frontRight && rearLeft == o.rearLeft &&
               rearRight == o.rearRight;
    }
};
SpeakerLevels ThreeDGains(double dx, double dy);
// The 3D point of a picture point.
SpeakerLevels ThreeDGainsAt(int px, int py, int width, int height);

// A joystick position mapped onto the picture (truncated), held inside the 3D area.
Spot JoystickPoint(uint32_t x, uint32_t y, uint32_t xMin, uint32_t xMax, uint32_t yMin, uint32_t yMax, int width,
                   int height);

// The wave channel index of a wave output: `configured` when it is not 0xFFFF, else the
// last character of the device's name as a digit, less one when the name holds "Ardel"
// ("Ardel 9407, Wave nb 1" gives 0); -1 when the name gives none.
int WaveDeviceIndex(int configured, const std::string& name);

} // namespace ravelo
