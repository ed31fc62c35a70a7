// Builds small SoundFont 2 files in memory for the tests: presets of zones over
// instruments of zones over samples, with hooks to break them in the ways the reader must
// refuse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dls/SoundFont.h"
#include "dls/tests/DlsBuilder.h"

namespace toolkit::sf2::testing {

using common::Bytes;
using common::PutText;
using common::PutU16;
using common::PutU32;
using dls::testing::RiffChunkBytes;
using dls::testing::RiffListBytes;

// PutZones writes the entries exactly as given and adds nothing to a zone, so a test that wants a
// closing generator must list it itself.
struct TestZone {
    std::vector<GeneratorEntry> generators;  // in file order; the closing one included
};

struct TestPreset {
    std::string name = "preset";
    std::uint16_t preset = 0, bank = 0;
    std::vector<TestZone> zones;
};

struct TestInstrumentHeader {
    std::string name = "instrument";
    std::vector<TestZone> zones;
};

// Positions here are relative; BuildParts turns them into absolute ones once it knows where the
// sample lands in the pool. The zero points that follow a sample are added there too and do not
// belong in points.
struct TestSample {
    std::string name = "sample";
    std::vector<std::int16_t> points;
    std::uint32_t loopStart = 0, loopEnd = 0;  // relative to the sample's first point
    std::uint32_t rate = 44100;
    std::uint8_t pitch = 60;
    std::int8_t correction = 0;
    std::uint16_t link = 0;
    std::uint16_t type = kMonoSample;
};

struct TestFont {
    std::vector<TestPreset> presets;
    std::vector<TestInstrumentHeader> instruments;
    std::vector<TestSample> samples;
    // Only the major number can be set; BuildParts writes 4 as the minor one.
    std::uint16_t versionMajor = 2;
    bool withSm24 = false;
};

// The amount is taken as a signed number so that tests can write negative values; the cast keeps
// the low 16 bits, so -500 is stored as 0xFE0C.
inline GeneratorEntry Gen(std::uint16_t oper, std::int32_t amount) {
    return {oper, static_cast<std::uint16_t>(amount)};
}
// The low bound goes into the low byte and the high bound into the high byte: 36 to 60 becomes
// 0x3C24.
inline GeneratorEntry Range(std::uint16_t oper, std::uint8_t low, std::uint8_t high) {
    return {oper, static_cast<std::uint16_t>(low | high << 8)};
}

// Header records have a fixed size, so a short name is filled up with zeros to kNameSize.
inline void PutName(Bytes& out, const std::string& name) { PutText(out, name, kNameSize, '\0'); }

// The parts of a file, so that tests can break one before it is put together.
struct FontParts {
    // info is a complete LIST chunk already, while the others are bare chunk bodies that Build
    // wraps. A test can therefore cut or patch a body and still get chunk headers that match its
    // new length.
    Bytes info, smpl, phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
    Bytes Build(bool withSm24 = false) const {
        std::vector<Bytes> sdta = {RiffChunkBytes("smpl", smpl)};
        // One extra byte for each 16-bit point, hence half the byte size of smpl.
        if (withSm24)
            sdta.push_back(RiffChunkBytes("sm24", Bytes(smpl.size() / 2, 0)));
        return RiffListBytes("RIFF", "sfbk",
                             {info, RiffListBytes("LIST", "sdta", sdta),
                              RiffListBytes("LIST", "pdta",
                                            {RiffChunkBytes("phdr", phdr), RiffChunkBytes("pbag", pbag),
                                             RiffChunkBytes("pmod", pmod), RiffChunkBytes("pgen", pgen),
                                             RiffChunkBytes("inst", inst), RiffChunkBytes("ibag", ibag),
                                             RiffChunkBytes("imod", imod), RiffChunkBytes("igen", igen),
                                             RiffChunkBytes("shdr", shdr)})});
    }
};

// Zones into bags and generators, with the terminal bag and generator.
inline void PutZones(const std::vector<std::vector<TestZone>>& owners, Bytes& headerBags, Bytes& bags, Bytes& gens,
                     Bytes& mods) {
    // Both counters run on across all owners, because bags and generators of the whole file share
    // one list each. They are 16 bits wide like the fields they fill, so a font must stay below
    // 65536 of either.
    std::uint16_t bag = 0, gen = 0;
    std::vector<std::uint16_t> firstBags;
    for (const auto& zones : owners) {
        // Noted before the owner's zones are counted; an owner without zones gets the same index
        // as the next one, which makes its range empty.
        firstBags.push_back(bag);
        for (const TestZone& zone : zones) {
            // A bag holds only its first generator; its end is the first generator of the next
            // bag. The modulator index stays 0 because no zone has modulators.
            PutU16(bags, gen);
            PutU16(bags, 0);
            for (const GeneratorEntry& g : zone.generators) {
                PutU16(gens, g.oper);
                PutU16(gens, g.amount);
                ++gen;
            }
            ++bag;
        }
    }
    // The terminal entries close the last range. Two owners with 2 and 1 zones give first bags 0,
    // 2, 3; zones of 2, 3 and 1 generators give bag starts 0, 2, 5 and the terminal 6.
    firstBags.push_back(bag);
    PutU16(bags, gen);
    PutU16(bags, 0);
    PutU32(gens, 0);
    // One all-zero record is the whole modulator list.
    mods.assign(kModulatorSize, 0);
    headerBags.clear();
    for (std::uint16_t b : firstBags)
        PutU16(headerBags, b);
}

inline FontParts BuildParts(const TestFont& font) {
    FontParts parts;
    Bytes ifil;
    PutU16(ifil, font.versionMajor);
    PutU16(ifil, 4);
    // Two zeros end the text and keep the chunk length even.
    Bytes name = {'t', 'e', 's', 't', 0, 0};
    parts.info = RiffListBytes("LIST", "INFO", {RiffChunkBytes("ifil", ifil), RiffChunkBytes("INAM", name)});
    std::vector<std::uint32_t> starts;
    for (const TestSample& s : font.samples) {
        // Taken before the points are added, and halved from bytes to points. After a first sample
        // of 100 points and its 46 zeros, the second starts at 146.
        starts.push_back(static_cast<std::uint32_t>(parts.smpl.size() / 2));
        for (std::int16_t p : s.points)
            PutU16(parts.smpl, static_cast<std::uint16_t>(p));
        for (int i = 0; i < 46; ++i)  // the zero points a SoundFont leaves after each sample
            PutU16(parts.smpl, 0);
    }
    for (std::size_t i = 0; i < font.samples.size(); ++i) {
        const TestSample& s = font.samples[i];
        PutName(parts.shdr, s.name);
        PutU32(parts.shdr, starts[i]);
        // The end is one past the last point and leaves out the zeros that follow.
        PutU32(parts.shdr, starts[i] + static_cast<std::uint32_t>(s.points.size()));
        PutU32(parts.shdr, starts[i] + s.loopStart);
        PutU32(parts.shdr, starts[i] + s.loopEnd);
        PutU32(parts.shdr, s.rate);
        parts.shdr.push_back(s.pitch);
        parts.shdr.push_back(static_cast<std::uint8_t>(s.correction));
        PutU16(parts.shdr, s.link);
        PutU16(parts.shdr, s.type);
    }
    PutName(parts.shdr, "EOS");
    // The name has already taken kNameSize bytes, so this fills the rest of the terminal record
    // with zeros.
    parts.shdr.resize(parts.shdr.size() + kSampleHeaderSize - kNameSize, 0);

    std::vector<std::vector<TestZone>> presetZones, instrumentZones;
    for (const TestPreset& p : font.presets)
        presetZones.push_back(p.zones);
    for (const TestInstrumentHeader& i : font.instruments)
        instrumentZones.push_back(i.zones);
    Bytes presetBags, instrumentBags;
    // The zones go first, because each header record below needs the first bag worked out here.
    PutZones(presetZones, presetBags, parts.pbag, parts.pgen, parts.pmod);
    PutZones(instrumentZones, instrumentBags, parts.ibag, parts.igen, parts.imod);
    // One round more than there are presets writes the terminal record; the end test keeps that
    // round from reading past the list.
    for (std::size_t p = 0; p <= font.presets.size(); ++p) {
        const bool end = p == font.presets.size();
        PutName(parts.phdr, end ? "EOP" : font.presets[p].name);
        PutU16(parts.phdr, end ? 0 : font.presets[p].preset);
        PutU16(parts.phdr, end ? 0 : font.presets[p].bank);
        // Entry p of the bag list is two bytes at 2 * p, already in file order. The list has one
        // entry more than there are presets, so the terminal record finds its own.
        parts.phdr.insert(parts.phdr.end(), presetBags.begin() + 2 * p, presetBags.begin() + 2 * p + 2);
        PutU32(parts.phdr, 0);
        PutU32(parts.phdr, 0);
        PutU32(parts.phdr, 0);
    }
    // Same scheme as the presets, but an instrument record is only a name and a bag index.
    for (std::size_t i = 0; i <= font.instruments.size(); ++i) {
        PutName(parts.inst, i == font.instruments.size() ? "EOI" : font.instruments[i].name);
        parts.inst.insert(parts.inst.end(), instrumentBags.begin() + 2 * i, instrumentBags.begin() + 2 * i + 2);
    }
    return parts;
}

// For fonts that need no damage; a test that breaks a part calls BuildParts, changes it and then
// calls Build.
inline Bytes BuildSoundFont(const TestFont& font) { return BuildParts(font).Build(font.withSm24); }

// A saw of `count` points.
inline TestSample Saw(std::size_t count, const std::string& name = "saw") {
    TestSample s;
    s.name = name;
    // The wave climbs from -32000 to 31000 and repeats every 64 points, within 16 bits. The sum is
    // unsigned and wraps for the lower half; the cast brings those values back as negative ones.
    for (std::size_t i = 0; i < count; ++i)
        s.points.push_back(static_cast<std::int16_t>((i % 64) * 1000 - 32000));
    return s;
}

} // namespace toolkit::sf2::testing
