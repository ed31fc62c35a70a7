// Builds small DLS collections in memory for the tests: level 1 ("rgn ", "lart",
// "art1") or level 2 ("rgn2", "lar2", "art2"), 8- or 16-bit waves, with hooks to break
// them in the ways the reader must refuse.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dls/DlsCollection.h"
#include "common/ByteOrder.h"

namespace toolkit::dls::testing {

// Writes the tag, the length and the data. The length leaves out the padding: five bytes of data
// are stored with length 5 but take 14 bytes in all. Callers that add up offsets must therefore
// use the size of the result. The tag must have four characters.
inline common::Bytes RiffChunkBytes(const char* id, const common::Bytes& data) {
    common::Bytes out(id, id + 4);
    common::PutU32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1)
        out.push_back(0);
    return out;
}

// The list type counts as data, so the stored length is 4 plus the children with their padding.
// The same layout serves for "LIST" and for the outer "RIFF".
inline common::Bytes RiffListBytes(const char* id, const char* type, const std::vector<common::Bytes>& children) {
    common::Bytes data(type, type + 4);
    for (const common::Bytes& child : children)
        data.insert(data.end(), child.begin(), child.end());
    return RiffChunkBytes(id, data);
}

// The closing zero is part of the length: "Piano" is stored as 6 bytes.
inline common::Bytes InfoName(const std::string& name) {
    common::Bytes text(name.begin(), name.end());
    text.push_back(0);
    return RiffListBytes("LIST", "INFO", {RiffChunkBytes("INAM", text)});
}

// The leading 20 is the size of the fixed part, itself included, and the 16 that of a loop record.
// The chunk's data is thus 20 bytes without a loop and 36 with one. Only one record is written,
// whatever count above zero is given.
inline common::Bytes WsmpBytes(const SampleInfo& info) {
    common::Bytes out;
    common::PutU32(out, 20);
    common::PutU16(out, info.unityNote);
    common::PutU16(out, static_cast<std::uint16_t>(info.fineTune));
    common::PutU32(out, static_cast<std::uint32_t>(info.gain));
    common::PutU32(out, info.options);
    common::PutU32(out, info.loopCount);
    if (info.loopCount > 0) {
        common::PutU32(out, 16);
        common::PutU32(out, info.loopType);
        common::PutU32(out, info.loopStart);
        common::PutU32(out, info.loopLength);
    }
    return RiffChunkBytes("wsmp", out);
}

// Eight bytes of header, then 12 for each connection, so one connection makes 20 bytes of data.
// The two levels differ only in their tags. The order of the fields here is the order in which the
// tests list them in braces.
inline common::Bytes ArticulationBytes(const std::vector<Connection>& connections, bool level2) {
    common::Bytes out;
    common::PutU32(out, 8);
    common::PutU32(out, static_cast<std::uint32_t>(connections.size()));
    for (const Connection& c : connections) {
        common::PutU16(out, c.source);
        common::PutU16(out, c.control);
        common::PutU16(out, c.destination);
        common::PutU16(out, c.transform);
        common::PutU32(out, static_cast<std::uint32_t>(c.scale));
    }
    return RiffListBytes("LIST", level2 ? "lar2" : "lart", {RiffChunkBytes(level2 ? "art2" : "art1", out)});
}

// The bit depth picks the vector that is written: 16 takes the first, any other value takes the
// bytes as they are. The vector not picked is ignored.
struct TestWave {
    std::string name = "wave";
    std::uint16_t bits = 16;
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;
    std::vector<std::int16_t> samples16;  // 16-bit waves
    common::Bytes samples8;                       // 8-bit waves, unsigned
    bool hasSampleInfo = false;
    SampleInfo sampleInfo;
};

// The defaults cover all keys and velocities and play the first wave. The ranges are written
// unchecked, so that a test can store a key of 128 or a range in the wrong order.
struct TestRegion {
    std::uint16_t keyLow = 0, keyHigh = 127, velocityLow = 0, velocityHigh = 127;
    std::uint16_t keyGroup = 0;
    std::uint32_t cue = 0;
    bool hasSampleInfo = false;
    SampleInfo sampleInfo;
    std::vector<Connection> connections;  // none: no articulation list
};

// With a delta of 0 the stored count matches the regions. Any other value makes the header
// disagree with the list while the chunks themselves stay well formed.
struct TestInstrument {
    std::string name = "instrument";
    std::uint32_t bankWord = 0;  // as in "insh": MSB << 8, bit 31 for drums
    std::uint32_t program = 0;
    std::vector<TestRegion> regions;
    std::vector<Connection> connections;
    int regionCountDelta = 0;  // added to the "insh" region count
};

struct TestCollection {
    std::vector<TestInstrument> instruments;
    std::vector<TestWave> waves;
    bool level2 = false;
    int instrumentCountDelta = 0;  // added to the "colh" count
    bool withVersion = true;
};

// The format chunk comes first and the sample info before the data. Tests change fields at fixed
// distances from the "fmt " tag: format tag at 8, channels at 10, bits at 22. Moving a field here
// breaks them.
inline common::Bytes WaveBytes(const TestWave& wave) {
    common::Bytes fmt;
    // Bytes in one frame: 2 for 16-bit mono, which gives 88,200 bytes a second at 44,100 Hz.
    const std::uint16_t align = static_cast<std::uint16_t>(wave.channels * wave.bits / 8);
    common::PutU16(fmt, 1);
    common::PutU16(fmt, wave.channels);
    common::PutU32(fmt, wave.rate);
    common::PutU32(fmt, wave.rate * align);
    common::PutU16(fmt, align);
    common::PutU16(fmt, wave.bits);
    common::Bytes data;
    if (wave.bits == 16)
        for (std::int16_t s : wave.samples16)
            common::PutU16(data, static_cast<std::uint16_t>(s));
    else
        data = wave.samples8;
    std::vector<common::Bytes> parts = {RiffChunkBytes("fmt ", fmt)};
    if (wave.hasSampleInfo)
        parts.push_back(WsmpBytes(wave.sampleInfo));
    parts.push_back(RiffChunkBytes("data", data));
    parts.push_back(InfoName(wave.name));
    return RiffListBytes("LIST", "wave", parts);
}

// The region header has 12 bytes at level 1 and 14 at level 2, which adds one word at its end. The
// wave link has 12, with the cue index last.
inline common::Bytes RegionBytes(const TestRegion& region, bool level2) {
    common::Bytes rgnh;
    common::PutU16(rgnh, region.keyLow);
    common::PutU16(rgnh, region.keyHigh);
    common::PutU16(rgnh, region.velocityLow);
    common::PutU16(rgnh, region.velocityHigh);
    common::PutU16(rgnh, 0);
    common::PutU16(rgnh, region.keyGroup);
    if (level2)
        common::PutU16(rgnh, 0);
    common::Bytes wlnk;
    common::PutU16(wlnk, 0);
    common::PutU16(wlnk, 0);
    common::PutU32(wlnk, 1);
    common::PutU32(wlnk, region.cue);
    std::vector<common::Bytes> parts = {RiffChunkBytes("rgnh", rgnh)};
    if (region.hasSampleInfo)
        parts.push_back(WsmpBytes(region.sampleInfo));
    parts.push_back(RiffChunkBytes("wlnk", wlnk));
    if (!region.connections.empty())
        parts.push_back(ArticulationBytes(region.connections, level2));
    return RiffListBytes("LIST", level2 ? "rgn2" : "rgn ", parts);
}

inline common::Bytes InstrumentBytes(const TestInstrument& instrument, bool level2) {
    common::Bytes insh;
    // A negative delta wraps in the unsigned sum, and the cast to 32 bits brings the small result
    // back.
    common::PutU32(insh, static_cast<std::uint32_t>(instrument.regions.size() + instrument.regionCountDelta));
    common::PutU32(insh, instrument.bankWord);
    common::PutU32(insh, instrument.program);
    std::vector<common::Bytes> regions;
    for (const TestRegion& region : instrument.regions)
        regions.push_back(RegionBytes(region, level2));
    std::vector<common::Bytes> parts = {RiffChunkBytes("insh", insh), RiffListBytes("LIST", "lrgn", regions)};
    if (!instrument.connections.empty())
        parts.push_back(ArticulationBytes(instrument.connections, level2));
    // The name follows the regions. A reader test relies on this to tell one instrument's region
    // headers from the next one's.
    parts.push_back(InfoName(instrument.name));
    return RiffListBytes("LIST", "ins ", parts);
}

// The whole collection. The cue table lists the waves in pool order.
inline common::Bytes BuildDls(const TestCollection& collection) {
    common::Bytes colh;
    common::PutU32(colh, static_cast<std::uint32_t>(collection.instruments.size() + collection.instrumentCountDelta));
    std::vector<common::Bytes> instruments;
    for (const TestInstrument& instrument : collection.instruments)
        instruments.push_back(InstrumentBytes(instrument, collection.level2));
    common::Bytes ptbl;
    common::PutU32(ptbl, 8);
    common::PutU32(ptbl, static_cast<std::uint32_t>(collection.waves.size()));
    std::vector<common::Bytes> waves;
    // Cues count from the first wave list in the pool, with headers and padding included. In
    // SmallCollection the first wave takes 12 bytes of list header, 24 of format, 208 of data and
    // 30 of name, so the second cue is 274.
    std::uint32_t offset = 0;
    for (const TestWave& wave : collection.waves) {
        common::PutU32(ptbl, offset);
        waves.push_back(WaveBytes(wave));
        offset += static_cast<std::uint32_t>(waves.back().size());
    }
    // The count of instruments comes first, and the optional version stands between it and the
    // instrument list. The reader tests damage chunks in place, so what follows a chunk decides
    // how the scan fails.
    std::vector<common::Bytes> top = {RiffChunkBytes("colh", colh)};
    if (collection.withVersion) {
        common::Bytes vers;
        common::PutU32(vers, 0x00010002);
        common::PutU32(vers, 0x00030004);
        top.push_back(RiffChunkBytes("vers", vers));
    }
    top.push_back(RiffListBytes("LIST", "lins", instruments));
    top.push_back(RiffChunkBytes("ptbl", ptbl));
    top.push_back(RiffListBytes("LIST", "wvpl", waves));
    top.push_back(InfoName("test collection"));
    return RiffListBytes("RIFF", "DLS ", top);
}

// A wave of `count` samples of a saw shape.
inline TestWave SawWave(std::size_t count, std::uint16_t bits = 16, const std::string& name = "saw") {
    // Both depths repeat every 64 samples: 16-bit values climb from -32,000 to 31,000 in steps of
    // 1000, 8-bit ones from 0 to 252 in steps of 4. A sample's value can thus be worked out from
    // its index.
    TestWave wave;
    wave.name = name;
    wave.bits = bits;
    for (std::size_t i = 0; i < count; ++i) {
        if (bits == 16)
            wave.samples16.push_back(static_cast<std::int16_t>((i % 64) * 1000 - 32000));
        else
            wave.samples8.push_back(static_cast<std::uint8_t>((i * 4) & 0xFF));
    }
    return wave;
}

// One instrument of `waves` regions of one key each, from `firstKey` up, each on a wave of
// its own ("sine0", "sine1"...): `samples` 16-bit samples of a sine, a little higher from
// wave to wave.
inline TestCollection SineKeys(std::uint16_t waves, std::size_t samples, std::uint16_t firstKey) {
    // The first sine advances 0.01 radians a sample, a period of about 628 samples, and each
    // further one 0.002 more. The last key, firstKey + waves - 1, must not pass 127, or the reader
    // refuses the region.
    TestCollection c;
    TestInstrument instrument;
    for (std::uint16_t i = 0; i < waves; ++i) {
        TestWave wave;
        wave.name = "sine" + std::to_string(i);
        wave.samples16.resize(samples);
        for (std::size_t n = 0; n < samples; ++n)
            wave.samples16[n] = static_cast<std::int16_t>(std::lround(16000 * std::sin(n * (0.01 + 0.002 * i))));
        c.waves.push_back(wave);
        TestRegion region;
        region.keyLow = region.keyHigh = static_cast<std::uint16_t>(firstKey + i);
        region.cue = i;
        instrument.regions.push_back(region);
    }
    c.instruments = {instrument};
    return c;
}

// One melodic instrument on one wave and one drum set of two keys.
inline TestCollection SmallCollection(bool level2) {
    TestCollection c;
    c.level2 = level2;
    // The cue of a region is an index into this order: 0 for the piano, 1 for both drum keys.
    c.waves = {SawWave(100, 16, "piano c4"), SawWave(50, 8, "snare")};
    TestInstrument piano;
    piano.name = "Piano";
    piano.program = 3;
    // The MSB sits in bits 8 and up, so this is bank 1.
    piano.bankWord = 1 << 8;
    TestRegion whole;
    whole.hasSampleInfo = true;
    whole.sampleInfo.loopCount = 1;
    whole.sampleInfo.loopStart = 10;
    whole.sampleInfo.loopLength = 80;
    piano.regions = {whole};
    piano.connections = {{0, 0, 0x206, 0, -1200 * 65536}};
    TestInstrument kit;
    kit.name = "Standard";
    kit.bankWord = 0x80000000u;
    kit.program = 0;
    TestRegion kick;
    kick.keyLow = kick.keyHigh = 36;
    kick.cue = 1;
    // A copy, so the snare plays the same cue as the kick and differs only in its key and key
    // group.
    TestRegion snare = kick;
    snare.keyLow = snare.keyHigh = 38;
    snare.keyGroup = 1;
    // Key 38 is put before 36 on purpose: a key range taken from the first and last regions would
    // come out the wrong way round.
    kit.regions = {snare, kick};
    c.instruments = {piano, kit};
    return c;
}

} // namespace toolkit::dls::testing
