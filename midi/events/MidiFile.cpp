/*
 * Reads a MIDI file in two stages: the chunks are parsed into events and tempo changes at absolute
 * ticks, then the events are sorted and their ticks turned into milliseconds. ReadTrack adds every
 * track to the same event list and tempo map, so a tempo change in one track governs all of them.
 * The conversion has to wait for the last track, since a later one can still add a tempo change.
 * Cursor does the reading and refuses to go past its own end.
 */
#include "events/MidiFile.h"

#include <algorithm>
#include <map>

namespace midi {

namespace {

constexpr uint32_t kDefaultTempo = 500000;  // microseconds a quarter note: 120 a minute

// The file's numbers are big-endian: read here, against the end of what is there.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t At() const { return at_; }
    size_t Left() const { return size_ - at_; }
    bool Byte(uint8_t& v) {
        if (at_ >= size_)
            return false;
        v = data_[at_++];
        return true;
    }
    // Bytes 0x01 0xE0 give 0x01E0, which is 480. A failed read has already changed v and moved the
    // cursor.
    bool Big(size_t bytes, uint32_t& v) {
        v = 0;
        for (size_t i = 0; i < bytes; ++i) {
            uint8_t b = 0;
            if (!Byte(b))
                return false;
            v = v << 8 | b;
        }
        return true;
    }
    // A variable-length quantity: at most four bytes of seven bits.
    bool Variable(uint32_t& v) {
        // Bytes 0x81 0x48 give 1 << 7 | 0x48 = 200. A fourth byte with its top bit still set is a
        // failure, so a value has at most 28 bits.
        v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b = 0;
            if (!Byte(b))
                return false;
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }
    bool Skip(size_t n) {
        if (n > Left())
            return false;
        at_ += n;
        return true;
    }
    // A mismatch leaves the cursor in place, so ReadMidiFile can then skip the same four bytes as
    // another chunk's name.
    bool Tag(const char* id) {
        if (Left() < 4 || !std::equal(id, id + 4, data_ + at_))
            return false;
        at_ += 4;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

struct Timed {
    uint64_t tick;
    size_t order;  // keeps the file's order among events of one tick
    Event event;
};

bool Fail(std::string& error, const std::string& what, size_t at) {
    error = what + " at byte " + std::to_string(at);
    return false;
}

// The cursor is a copy limited to the track's chunk, so the caller's position does not move.
// `base` is the chunk data's offset in the file and makes the error positions count from the
// file's start.
bool ReadTrack(Cursor in, std::vector<Timed>& events, std::map<uint64_t, uint32_t>& tempos, std::string& error,
               size_t base) {
    uint64_t tick = 0;
    uint8_t status = 0;
    while (in.Left()) {
        uint32_t delta = 0;
        uint8_t first = 0;
        if (!in.Variable(delta) || !in.Byte(first))
            return Fail(error, "a track event is cut short", base + in.At());
        tick += delta;
        if (first == 0xFF) {
            uint8_t type = 0;
            uint32_t length = 0;
            if (!in.Byte(type) || !in.Variable(length) || length > in.Left())
                return Fail(error, "a meta event runs past its track", base + in.At());
            if (type == 0x2F)
                return true;
            uint32_t tempo = 0;
            // The three bytes are microseconds a quarter note: 07 A1 20 is 500000. A tempo of 0 is
            // ignored, and of two at the same tick the one read later wins.
            if (type == 0x51 && length == 3) {
                in.Big(3, tempo);
                if (tempo)
                    tempos[tick] = tempo;
            } else {
                in.Skip(length);
            }
            continue;
        }
        if (first == 0xF0 || first == 0xF7) {
            uint32_t length = 0;
            if (!in.Variable(length) || !in.Skip(length))
                return Fail(error, "a system exclusive message runs past its track", base + in.At());
            status = 0;
            continue;
        }
        Event e;
        uint8_t data[2] = {0, 0};
        int have = 0;
        // With running status the byte just read is already the first data byte: after 90 3C 7F, a
        // delta and then 3E 7F make another 0x90 message, and only 7F is left to read.
        if (first & 0x80) {
            status = first < 0xF0 ? first : 0;  // system messages cancel running status
            e.status = first;
        } else {
            if (!status)
                return Fail(error, "a message without a status", base + in.At() - 1);
            e.status = status;
            data[have++] = first;
        }
        const int bytes = DataBytes(e.status);
        if (bytes < 0)
            return Fail(error, "an unknown status byte", base + in.At());
        while (have < bytes)
            if (!in.Byte(data[have++]))
                return Fail(error, "a message is cut short", base + in.At());
        e.data1 = data[0];
        e.data2 = data[1];
        if (!IsShortMessage(e.status, e.data1, e.data2))
            return Fail(error, "a data byte above 0x7F", base + in.At());
        if (events.size() >= kMaxFileEvents)
            return Fail(error, "more events than a file may hold", base + in.At());
        events.push_back({tick, events.size(), e});
    }
    return true;  // a track without its end marker ends with its chunk
}

} // namespace

bool ReadMidiFile(const uint8_t* data, size_t size, std::vector<Event>& out, std::string& error) {
    out.clear();
    Cursor in(data, size);
    uint32_t headerLength = 0, format = 0, tracks = 0, division = 0;
    // A header longer than 6 bytes is accepted and its rest skipped; the check for less than 6
    // keeps headerLength - 6 from wrapping.
    if (!in.Tag("MThd") || !in.Big(4, headerLength) || headerLength < 6 || headerLength > in.Left() ||
        !in.Big(2, format) || !in.Big(2, tracks) || !in.Big(2, division) || !in.Skip(headerLength - 6))
        return Fail(error, "not a MIDI file", 0);
    if (format > 1)
        return Fail(error, "format " + std::to_string(format) + " is not played", 8);
    if (division == 0)
        return Fail(error, "a time division of 0", 12);

    std::vector<Timed> events;
    std::map<uint64_t, uint32_t> tempos;
    // Only MTrk chunks count towards `tracks`; others are skipped by their length. A file that
    // ends after fewer tracks than announced is accepted.
    for (uint32_t t = 0; t < tracks && in.Left();) {
        const size_t at = in.At();
        const bool track = in.Tag("MTrk");
        if (!track && !in.Skip(4))
            return Fail(error, "a chunk is cut short", at);
        uint32_t length = 0;
        if (!in.Big(4, length) || length > in.Left())
            return Fail(error, "a chunk runs past the end of the file", at);
        if (track) {
            if (!ReadTrack(Cursor(data + in.At(), length), events, tempos, error, in.At()))
                return false;
            ++t;
        }
        in.Skip(length);
    }
    // std::sort does not keep equal elements in place, so `order` decides within a tick: earlier
    // tracks first, then the order inside the track.
    std::sort(events.begin(), events.end(), [](const Timed& a, const Timed& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });

    // Ticks to milliseconds: SMPTE frames and ticks per frame, or the tempo map.
    const bool smpte = division & 0x8000;
    // The high byte is the negative frame rate: for 0xE728, 256 - 0xE7 = 25 frames of 0x28 = 40
    // ticks, so a tick lasts 1 ms.
    const double framesPerSecond = smpte ? (256 - (division >> 8)) : 0.0;
    const double ticksPerFrame = smpte ? (division & 0xFF) : 0.0;
    uint64_t lastTick = 0;
    double lastMs = 0;
    uint32_t tempo = kDefaultTempo;
    auto change = tempos.begin();
    for (const Timed& t : events) {
        double ms = 0;
        if (smpte) {
            ms = ticksPerFrame > 0 ? t.tick * 1000.0 / (framesPerSecond * ticksPerFrame) : 0;
        } else {
            // `change` only moves forward, which relies on the sorted events. With division 480
            // and a tempo of 250000 at tick 480, lastMs becomes 500 and an event at tick 960 falls
            // at 500 + 250 = 750 ms.
            for (; change != tempos.end() && change->first <= t.tick; ++change) {
                lastMs += (change->first - lastTick) * tempo / 1000.0 / division;
                lastTick = change->first;
                tempo = change->second;
            }
            ms = lastMs + (t.tick - lastTick) * tempo / 1000.0 / division;
        }
        Event e = t.event;
        // Rounds to the nearest millisecond; the cap stays one below kAtOnce, so a very late event
        // is not taken for one to play at once.
        e.stamp = static_cast<uint32_t>(std::min(ms + 0.5, 4294967294.0));
        out.push_back(e);
    }
    return true;
}

} // namespace midi
