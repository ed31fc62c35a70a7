/*
 * Parses a SoundFont 2 file into a SoundFont structure and refuses it at the first inconsistency.
 * ReadSoundFont clears the result and runs a Reader, which checks the RIFF form, finds the three
 * top lists and reads them in the order version, sample data, tables. That order matters, because
 * sample headers are checked against the sample data size found before them. Within the tables,
 * raw records become bags, bags become zones, and zones are attached to instruments and presets.
 * Each check fails through one path that writes the error text and returns false.
 */
#include "dls/SoundFont.h"

#include "format/Riff.h"
#include "format/Message.h"

using namespace common;

namespace toolkit::sf2 {

namespace {


// Two 16-bit numbers, major then minor.
constexpr std::size_t kVersionSize = 4;
constexpr std::uint8_t kHighestKey = 127;

// A name that fills all 20 bytes has no zero: find then returns npos and substr keeps the whole
// field.
std::string Name(const std::uint8_t* raw) {
    std::string name(reinterpret_cast<const char*>(raw), kNameSize);
    return name.substr(0, name.find('\0'));
}

// Start indexes of one zone in the generator and modulator tables; the zone ends where the next
// bag starts.
struct Bag {
    std::uint16_t generator = 0, modulator = 0;
};

// Serves one file. It keeps references to the source, the result and the error text, so all three
// must outlive it. A failed read can leave the result partly filled.
class Reader {
public:
    Reader(ByteSource& source, SoundFont& font, std::string& error) : source_(source), font_(font), error_(error) {}

    bool Read(bool& notSoundFont) {
        notSoundFont = false;
        RiffChunk form;
        std::string cut;
        // The size test comes first, so a file too short for a header is not read and form stays
        // empty, which counts as not being a SoundFont. The "file cut" message is for a form that
        // does name RIFF and sfbk but could not be read properly.
        if (source_.Size() < kRiffChunkHeader + kRiffTypeSize ||
            !ReadRiffChunk(source_, 0, source_.Size(), form, cut) || form.id != "RIFF" || form.type != "sfbk") {
            notSoundFont = form.id != "RIFF" || form.type != "sfbk";
            return Fail(notSoundFont ? "not a SoundFont 2 file (no RIFF \"sfbk\" form)" : "file cut: " + cut);
        }
        std::vector<RiffChunk> top;
        if (!ReadRiffList(source_, form, top, error_))
            return false;
        const RiffChunk* info = FindRiffList(top, "INFO");
        const RiffChunk* sdta = FindRiffList(top, "sdta");
        const RiffChunk* pdta = FindRiffList(top, "pdta");
        if (info == nullptr || sdta == nullptr || pdta == nullptr)
            return Fail(Format("no LIST \"%s\"", info == nullptr ? "INFO" : sdta == nullptr ? "sdta" : "pdta"));
        // The && chain stops at the first failure, so its error text is the one the caller sees.
        // ReadSampleData must precede ReadTables, which needs samplePoints.
        return ReadInfo(*info) && ReadSampleData(*sdta) && ReadTables(*pdta);
    }

private:
    // Returns false so that callers can report and leave in a single return statement.
    bool Fail(const std::string& what) {
        error_ = source_.Name() + ": " + what;
        return false;
    }
    bool FailAt(const RiffChunk& chunk, const std::string& what) {
        return Fail(Format("\"%s\" chunk at offset %llu: ", chunk.id.c_str(),
                           static_cast<unsigned long long>(chunk.offset)) +
                    what);
    }

    bool ReadInfo(const RiffChunk& info) {
        std::vector<RiffChunk> fields;
        if (!ReadRiffList(source_, info, fields, error_))
            return false;
        const RiffChunk* ifil = FindRiffChunk(fields, "ifil");
        Bytes version;
        // A longer chunk is accepted, as only the first four bytes are needed. The test for a
        // missing chunk comes first because the others dereference the pointer.
        if (ifil == nullptr || ifil->length < kVersionSize || !ReadRiffData(source_, *ifil, version, kVersionSize))
            return Fail("no version (\"ifil\") in its INFO list");
        ReadU16(version.data(), version.size(), 0, font_.versionMajor);
        ReadU16(version.data(), version.size(), 2, font_.versionMinor);
        // Only the major number decides; 2.01 and 2.04 both pass.
        if (font_.versionMajor != 2)
            return FailAt(*ifil, Format("version %u.%02u; this reader knows SoundFont 2 files",
                                        font_.versionMajor, font_.versionMinor));
        font_.name = ReadInfoName(source_, {info}, 256);
        return true;
    }

    bool ReadSampleData(const RiffChunk& sdta) {
        std::vector<RiffChunk> chunks;
        if (!ReadRiffList(source_, sdta, chunks, error_))
            return false;
        // Without a "smpl" chunk samplePoints stays 0, and ReadSamples then refuses each sample
        // outside ROM that ends past point 0.
        if (const RiffChunk* smpl = FindRiffChunk(chunks, "smpl")) {
            if (smpl->length % 2 != 0)
                return FailAt(*smpl, "not a whole number of 16-bit points");
            font_.sampleDataOffset = smpl->DataOffset();
            // Points are 16 bits wide: 1000 bytes hold 500 points.
            font_.samplePoints = smpl->length / 2;
        }
        font_.has24BitSamples = FindRiffChunk(chunks, "sm24") != nullptr;
        return true;
    }

    // A table of whole records of `size` bytes, its terminal record included.
    bool ReadTable(const std::vector<RiffChunk>& chunks, const char* id, std::size_t size, std::size_t least,
                   Bytes& data, std::size_t& count) {
        const RiffChunk* chunk = FindRiffChunk(chunks, id);
        if (chunk == nullptr)
            return Fail(Format("no \"%s\" chunk in its \"pdta\" list", id));
        if (chunk->length % size != 0)
            return FailAt(*chunk, Format("not a whole number of %lu-byte records", static_cast<unsigned long>(size)));
        count = chunk->length / size;
        // An empty chunk passes the whole-record test with a count of 0 and is caught here.
        // Callers ask for 1 record where the terminal one is enough and for 2 where at least one
        // real record must precede it.
        if (count < least)
            return FailAt(*chunk, "without its terminal record");
        if (!ReadRiffData(source_, *chunk, data, chunk->length))
            return FailAt(*chunk, "cut");
        // Points into the caller's chunk list, so it is valid only while that list lives. It lets
        // the next step name this table in its errors.
        at_ = chunk;
        return true;
    }

    // Bags [first, last] of a header table: their indexes into the generators and the
    // modulators never go backwards and stay inside those tables.
    bool ReadBags(const Bytes& data, std::size_t count, std::size_t generators, std::size_t modulators,
                  std::vector<Bag>& bags) {
        // Must run straight after the ReadTable of these bags, since at_ names the chunk to blame.
        const RiffChunk& chunk = *at_;
        bags.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            ReadU16(data.data(), data.size(), i * kBagSize, bags[i].generator);
            ReadU16(data.data(), data.size(), i * kBagSize + 2, bags[i].modulator);
            // The counts include the terminal record, so an index may point at it but not beyond:
            // with 10 generator records, 0 to 9 pass. Equal neighbours are allowed and give a zone
            // without generators.
            if (bags[i].generator >= generators || bags[i].modulator >= modulators ||
                (i > 0 && (bags[i].generator < bags[i - 1].generator || bags[i].modulator < bags[i - 1].modulator)))
                return FailAt(chunk, Format("bag %lu: generator %u or modulator %u out of order or past its table",
                                            static_cast<unsigned long>(i), bags[i].generator, bags[i].modulator));
        }
        return true;
    }

    // The zones of the headers: header h owns bags [index(h), index(h + 1)).
    bool ReadZones(const Bytes& headers, std::size_t count, std::size_t recordSize, std::size_t bagField,
                   const std::vector<Bag>& bags, const Bytes& generators, const RiffChunk& headerChunk,
                   std::vector<std::vector<Zone>>& zones) {
        // The last header only marks where the bags of the one before it end. With bag indexes 0,
        // 2, 3, the first header owns bags 0 and 1, the second owns bag 2, and no zones are made
        // for the third.
        std::vector<std::uint16_t> index(count);
        for (std::size_t h = 0; h < count; ++h) {
            ReadU16(headers.data(), headers.size(), h * recordSize + bagField, index[h]);
            // Keeps the reads of bags[b + 1] below in range: b stays under the next header's
            // index, which is itself at most the last bag.
            if (index[h] >= bags.size() || (h > 0 && index[h] < index[h - 1]))
                return FailAt(headerChunk, Format("record %lu: bag %u out of order or past the bags",
                                                  static_cast<unsigned long>(h), index[h]));
        }
        // Needs at least one header, or count - 1 would wrap; the callers ensure two by the least
        // count they give ReadTable.
        zones.assign(count - 1, {});
        for (std::size_t h = 0; h + 1 < count; ++h)
            for (std::size_t b = index[h]; b < index[h + 1]; ++b) {
                Zone zone;
                // The end index was checked by ReadBags against this same generator table, so the
                // bags and generators passed in must belong together.
                for (std::size_t g = bags[b].generator; g < bags[b + 1].generator; ++g) {
                    GeneratorEntry entry;
                    ReadU16(generators.data(), generators.size(), g * kGeneratorSize, entry.oper);
                    ReadU16(generators.data(), generators.size(), g * kGeneratorSize + 2, entry.amount);
                    zone.generators.push_back(entry);
                }
                zones[h].push_back(std::move(zone));
            }
        return true;
    }

    // Ranges in order and within 127; the `target` generator (instrument or sample)
    // names one of the `targets` records before the terminal one.
    bool CheckZones(const std::vector<Zone>& zones, const char* table, std::size_t index, Generator target,
                    std::size_t targets) {
        for (const Zone& zone : zones)
            for (const GeneratorEntry& g : zone.generators) {
                // Low is the low byte and High the high byte: an amount of 0x7F00 is the range 0
                // to 127. Testing only High against 127 is enough, as Low may not exceed it.
                if ((g.oper == kKeyRange || g.oper == kVelRange) && (g.Low() > g.High() || g.High() > kHighestKey))
                    return Fail(Format("%s %lu: a %s of %u to %u", table, static_cast<unsigned long>(index),
                                       g.oper == kKeyRange ? "key range" : "velocity range", g.Low(), g.High()));
                // targets counts the terminal record, which may not be named: with 5 records,
                // amounts 0 to 3 pass and 4 fails. Adding 1u to the amount avoids subtracting from
                // targets. A zone without this generator is accepted.
                if (g.oper == target && g.amount + 1u >= targets)
                    return Fail(Format("%s %lu: generator %u names record %u of %lu", table,
                                       static_cast<unsigned long>(index), g.oper, g.amount,
                                       static_cast<unsigned long>(targets - 1)));
            }
        return true;
    }

    bool ReadSamples(const Bytes& data, std::size_t count, const RiffChunk& chunk) {
        // Leaves out the terminal record; count is at least 2 here, as ReadTables asks for that
        // many.
        font_.samples.resize(count - 1);
        for (std::size_t i = 0; i + 1 < count; ++i) {
            SampleHeader& s = font_.samples[i];
            const std::size_t at = i * kSampleHeaderSize;
            // Each read moves on through the record, so the calls below must keep the order of its
            // fields: 20 name bytes, five 32-bit values, two single bytes and two 16-bit values
            // make up the 46.
            ByteReader reader(data.data() + at, kSampleHeaderSize);
            s.name = Name(data.data() + at);
            std::uint8_t pitch = 0, correction = 0;
            reader.Skip(kNameSize);
            reader.U32(s.start);
            reader.U32(s.end);
            reader.U32(s.startLoop);
            reader.U32(s.endLoop);
            reader.U32(s.sampleRate);
            reader.U8(pitch);
            reader.U8(correction);
            reader.U16(s.sampleLink);
            reader.U16(s.type);
            s.originalPitch = pitch;
            // The byte is reread as signed: 0xFB becomes -5 cents.
            s.pitchCorrection = static_cast<std::int8_t>(correction);
            // ROM samples do not lie in "smpl", so the checks below do not apply. They still keep
            // their place in the list, because zones name samples by index.
            if (s.IsRom())
                continue;
            // The end is excluded, so it may equal samplePoints; start equal to end passes as an
            // empty sample.
            if (s.start > s.end || s.end > font_.samplePoints)
                return FailAt(chunk, Format("sample %lu (\"%s\") at points %lu to %lu lies outside \"smpl\" (%lu points)",
                                            static_cast<unsigned long>(i), s.name.c_str(),
                                            static_cast<unsigned long>(s.start), static_cast<unsigned long>(s.end),
                                            static_cast<unsigned long>(font_.samplePoints)));
            if (s.sampleRate == 0)
                return FailAt(chunk, Format("sample %lu (\"%s\") without a sample rate", static_cast<unsigned long>(i),
                                            s.name.c_str()));
            // The link is checked only for types that use one; a mono sample may carry any value
            // there. The terminal record is no valid partner.
            if ((s.type & (kRightSample | kLeftSample | kLinkedSample)) != 0 && s.sampleLink + 1u >= count)
                return FailAt(chunk, Format("sample %lu (\"%s\") links to sample %u of %lu",
                                            static_cast<unsigned long>(i), s.name.c_str(), s.sampleLink,
                                            static_cast<unsigned long>(count - 1)));
        }
        return true;
    }

    bool ReadTables(const RiffChunk& pdta) {
        std::vector<RiffChunk> chunks;
        if (!ReadRiffList(source_, pdta, chunks, error_))
            return false;
        // The buffers hold the raw records. The counts next to them include the terminal records,
        // which is what the index checks expect.
        Bytes phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
        std::size_t presets = 0, presetBags = 0, presetMods = 0, presetGens = 0, instruments = 0, instrumentBags = 0,
                    instrumentMods = 0, instrumentGens = 0, samples = 0;
        // Generators and modulators come before the bags because ReadBags needs their counts.
        // ReadSamples follows its own table at once, while at_ still points to "shdr".
        if (!ReadTable(chunks, "pmod", kModulatorSize, 1, pmod, presetMods) ||
            !ReadTable(chunks, "pgen", kGeneratorSize, 1, pgen, presetGens) ||
            !ReadTable(chunks, "imod", kModulatorSize, 1, imod, instrumentMods) ||
            !ReadTable(chunks, "igen", kGeneratorSize, 1, igen, instrumentGens) ||
            !ReadTable(chunks, "shdr", kSampleHeaderSize, 2, shdr, samples) || !ReadSamples(shdr, samples, *at_))
            return false;
        std::vector<Bag> presetBagList, instrumentBagList;
        if (!ReadTable(chunks, "pbag", kBagSize, 1, pbag, presetBags) ||
            !ReadBags(pbag, presetBags, presetGens, presetMods, presetBagList) ||
            !ReadTable(chunks, "ibag", kBagSize, 1, ibag, instrumentBags) ||
            !ReadBags(ibag, instrumentBags, instrumentGens, instrumentMods, instrumentBagList))
            return false;
        // Both bag lists must be ready by now. The bag index follows the name in an instrument
        // header, at byte 20; in a preset header the program and bank numbers stand between, so it
        // is at byte 24.
        std::vector<std::vector<Zone>> presetZones, instrumentZones;
        if (!ReadTable(chunks, "inst", kInstrumentHeaderSize, 2, inst, instruments) ||
            !ReadZones(inst, instruments, kInstrumentHeaderSize, kNameSize, instrumentBagList, igen, *at_,
                       instrumentZones) ||
            !ReadTable(chunks, "phdr", kPresetHeaderSize, 2, phdr, presets) ||
            !ReadZones(phdr, presets, kPresetHeaderSize, kNameSize + 4, presetBagList, pgen, *at_, presetZones))
            return false;
        font_.instruments.resize(instruments - 1);
        for (std::size_t i = 0; i + 1 < instruments; ++i) {
            font_.instruments[i].name = Name(inst.data() + i * kInstrumentHeaderSize);
            // Moved rather than copied; the temporary zone lists are not used after this.
            font_.instruments[i].zones = std::move(instrumentZones[i]);
        }
        font_.presets.resize(presets - 1);
        for (std::size_t p = 0; p + 1 < presets; ++p) {
            PresetHeader& preset = font_.presets[p];
            preset.name = Name(phdr.data() + p * kPresetHeaderSize);
            ReadU16(phdr.data(), phdr.size(), p * kPresetHeaderSize + kNameSize, preset.preset);
            ReadU16(phdr.data(), phdr.size(), p * kPresetHeaderSize + kNameSize + 2, preset.bank);
            preset.zones = std::move(presetZones[p]);
        }
        // Instruments name samples and presets name instruments, so each gets the record count of
        // the table it refers to.
        for (std::size_t i = 0; i < font_.instruments.size(); ++i)
            if (!CheckZones(font_.instruments[i].zones, "instrument", i, kSampleId, samples))
                return false;
        for (std::size_t p = 0; p < font_.presets.size(); ++p)
            if (!CheckZones(font_.presets[p].zones, "preset", p, kInstrument, instruments))
                return false;
        return true;
    }

    ByteSource& source_;
    SoundFont& font_;
    std::string& error_;
    const RiffChunk* at_ = nullptr;  // the table ReadTable read last
};

} // namespace

bool ReadSoundFont(ByteSource& source, SoundFont& font, std::string& error, bool& notSoundFont) {
    // Clears what an earlier read left behind, so fields set only when a chunk is present, such as
    // samplePoints, start from their defaults.
    font = SoundFont();
    return Reader(source, font, error).Read(notSoundFont);
}

} // namespace toolkit::sf2
