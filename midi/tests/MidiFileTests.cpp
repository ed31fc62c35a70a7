// Standard MIDI Files: timing with tempo changes and SMPTE division, running status,
// merged tracks, what is skipped, and what is refused.
#include <gtest/gtest.h>

#include "events/MidiFile.h"

using namespace midi;

namespace {

using Bytes = std::vector<uint8_t>;

// Each test builds a Standard MIDI File in memory and gives it to ReadMidiFile through Read. Track
// closes an event body with the end marker, and File puts the bodies into chunks behind a header.
// Accepted files are checked by their events, with stamps in milliseconds, and refused ones by a
// false result and a non-empty error. Big supplies the format's big-endian numbers, so 480 in two
// bytes becomes 0x01 0xE0.
void Big(Bytes& out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Each chunk's length comes from the bytes it really holds. A test that needs a wrong length has
// to damage the finished file.
Bytes File(uint16_t format, uint16_t division, const std::vector<Bytes>& tracks) {
    Bytes out = {'M', 'T', 'h', 'd'};
    Big(out, 6, 4);
    Big(out, format, 2);
    Big(out, static_cast<uint32_t>(tracks.size()), 2);
    Big(out, division, 2);
    for (const Bytes& t : tracks) {
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        Big(out, static_cast<uint32_t>(t.size()), 4);
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

bool Read(const Bytes& file, std::vector<Event>& events, std::string& error) {
    return ReadMidiFile(file.data(), file.size(), events, error);
}

// Delta 0, then the end-of-track meta event with length 0. Used alone it is a track without
// events.
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

Bytes Track(Bytes body) {
    body.insert(body.end(), kEnd.begin(), kEnd.end());
    return body;
}

} // namespace

// Delta times carry seven bits a byte: 0x83 0x60 is 3 * 128 + 96 = 480 ticks and 0x81 0x70 is 240.
// The last stamp is therefore 500 + 1000 + 500 = 2000.
TEST(MidiFile, FollowsTempoChangesAndRunningStatus) {
    // 480 ticks a quarter: 500 ms at the default 120 a minute, then 1 s a quarter.
    const Bytes track = Track({
        0x00, 0x90, 60, 100,                          // note on
        0x83, 0x60, 60, 0,                            // 480 later, running status: velocity 0
        0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,     // tempo 1,000,000 us
        0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7,           // system exclusive: skipped
        0x00, 0xFF, 0x03, 0x02, 'h', 'i',             // a track name: skipped
        0x83, 0x60, 0xC9, 16,                         // 480 later, program change
        0x81, 0x70, 0x99, 36, 127,                    // 240 later
    });
    std::vector<Event> events;
    std::string error;
    ASSERT_TRUE(Read(File(0, 480, {track}), events, error)) << error;
    const std::vector<Event> expected = {
        {0, 0x90, 60, 100}, {500, 0x90, 60, 0}, {1500, 0xC9, 16, 0}, {2000, 0x99, 36, 127}};
    EXPECT_EQ(events, expected);
}

// At 500 ms for 480 ticks, 120 ticks are 125 ms, so the two note tracks interleave at 0, 125, 250
// and 375.
TEST(MidiFile, MergesTracksInTimeOrder) {
    const Bytes conductor = Track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});  // 500,000 us
    const Bytes a = Track({0x00, 0x90, 60, 1, 0x81, 0x70, 0x80, 60, 0});      // 0 and 240
    const Bytes b = Track({0x78, 0x91, 64, 2, 0x81, 0x70, 0x81, 64, 0});      // 120 and 360
    std::vector<Event> events;
    std::string error;
    ASSERT_TRUE(Read(File(1, 480, {conductor, a, b}), events, error)) << error;
    ASSERT_EQ(events.size(), 4u);
    const uint32_t stamps[] = {0, 125, 250, 375};
    const uint8_t statuses[] = {0x90, 0x91, 0x80, 0x81};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].stamp, stamps[i]) << i;
        EXPECT_EQ(events[i].status, statuses[i]) << i;
    }
}

// The division's high byte 0xE7 is -25 as a signed byte, which marks SMPTE time, and the low byte
// 0x28 is 40.
TEST(MidiFile, CountsSmpteTime) {
    // 25 frames a second, 40 ticks a frame: 1000 ticks a second.
    const Bytes track = Track({0x87, 0x68, 0x90, 60, 100});  // tick 1000
    std::vector<Event> events;
    std::string error;
    ASSERT_TRUE(Read(File(0, 0xE728, {track}), events, error)) << error;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].stamp, 1000u);
}

TEST(MidiFile, RefusesWhatIsNotAPlayableFile) {
    Bytes cut = File(0, 480, {Track({0x00, 0x90, 60, 100})});
    // The track holds 4 + 4 = 8 bytes, so two are left under a length of 8.
    cut.resize(cut.size() - 6);  // the track's length says more than is there
    // The cut message and the long delta go in without Track, because the end marker's leading
    // 0x00 would otherwise be taken as the missing velocity.
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"no header", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0}},
        {"format 2", File(2, 480, {kEnd})},
        {"division 0", File(0, 0, {kEnd})},
        {"a track past the end", cut},
        {"no status", File(0, 480, {Track({0x00, 60, 100})})},
        {"a data byte above 0x7F", File(0, 480, {Track({0x00, 0x90, 60, 0x80})})},
        {"a message cut short", File(0, 480, {{0x00, 0x90, 60}})},
        {"a delta of five bytes", File(0, 480, {{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}})},
        {"an undefined status", File(0, 480, {Track({0x00, 0xF4})})},
    };
    for (const auto& c : cases) {
        std::vector<Event> events;
        std::string error;
        EXPECT_FALSE(Read(c.file, events, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}
