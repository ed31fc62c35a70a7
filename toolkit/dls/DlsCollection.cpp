/*
 * Turns the chunk tree of a RIFF "DLS " file into tables, in two stages. ScanCollection makes one
 * pass over the file and records the instruments, the waves and the cue table, without loading
 * sample bytes or the regions of melodic instruments. ReadInstrument later goes back to one
 * instrument by the list offset the scan recorded and reads its regions and connections. Both
 * stages share the readers for fixed-size chunks and "wsmp" blocks. The scan reports failures as a
 * code and a message to the sink, while ReadInstrument returns false with an error text.
 */
#include "dls/DlsCollection.h"

#include <algorithm>
#include <limits>

#include "format/Riff.h"

using namespace common;

namespace toolkit::dls {

namespace {

// These sizes are lower limits: a chunk that is longer than its constant is accepted, and one that
// is shorter is refused.
constexpr std::size_t kColhSize = 4;
constexpr std::size_t kVersSize = 8;
constexpr std::size_t kInshSize = 12;
constexpr std::size_t kRgnhSize = 12;  // level 2 adds a 2-byte layer
constexpr std::size_t kWsmpSize = 20;
constexpr std::size_t kWsmpLoopSize = 16;
constexpr std::size_t kWlnkSize = 12;
constexpr std::size_t kFmtSize = 16;
constexpr std::size_t kPtblHeaderSize = 8;
constexpr std::size_t kCueSize = 4;
constexpr std::size_t kArtHeaderSize = 8;
constexpr std::size_t kConnectionSize = 12;
constexpr std::uint16_t kFormatPcm = 1;
// The flag is bit 31 of the bank word in the file; shifted right by 8 with the rest of the word it
// becomes bit 23 of InstrumentRecord::bank.
constexpr std::uint32_t kDrumFlag = 0x80000000u;
constexpr std::size_t kNameReadLimit = 256;

std::string At(ByteSource& source, std::uint64_t offset) {
    return Format("%s (offset %llu)", source.Name().c_str(), static_cast<unsigned long long>(offset));
}

// A fixed-size chunk read whole; false when missing or shorter than `size`.
bool ReadFixed(ByteSource& source, const RiffChunk* chunk, std::size_t size, Bytes& data) {
    // The null test comes first, so callers can pass the result of FindRiffChunk straight in and
    // treat a missing chunk and a short one as the same failure.
    return chunk != nullptr && chunk->length >= size && ReadRiffData(source, *chunk, data, size);
}

// Shared by waves and regions. It expects `info` to be freshly constructed, since the loop fields
// are written only when the block has a loop.
bool ReadSampleInfo(ByteSource& source, const RiffChunk& chunk, SampleInfo& info, std::string& error) {
    Bytes data;
    std::uint32_t headerSize = 0;
    // The block states its own header size, and the loop records start after that many bytes, not
    // after a fixed 20. The lower bound keeps the fields read below inside the header; the upper
    // bound keeps `chunk.length - headerSize` from going below zero.
    if (!ReadFixed(source, &chunk, kWsmpSize, data) || !ReadU32(data.data(), data.size(), 0, headerSize) ||
        headerSize < kWsmpSize || headerSize > chunk.length) {
        error = "DLS \"wsmp\" short: " + At(source, chunk.offset);
        return false;
    }
    // The results of these reads can be ignored because 20 bytes are known to be present and the
    // last field ends at byte 20. Fine tune and gain are signed in the file, so they are read as
    // raw bits and then cast: 0xFFCE becomes -50.
    std::uint16_t fine = 0;
    std::uint32_t gain = 0;
    ReadU16(data.data(), data.size(), 4, info.unityNote);
    ReadU16(data.data(), data.size(), 6, fine);
    ReadU32(data.data(), data.size(), 8, gain);
    ReadU32(data.data(), data.size(), 12, info.options);
    ReadU32(data.data(), data.size(), 16, info.loopCount);
    info.fineTune = static_cast<std::int16_t>(fine);
    info.gain = static_cast<std::int32_t>(gain);
    if (info.loopCount == 0)
        return true;
    // Only the first loop is used; it must be whole.
    std::uint8_t loop[kWsmpLoopSize];
    std::uint32_t loopSize = 0;
    // The room left after the header is tested before the read, so that the read cannot run into
    // the next chunk. With a 20-byte header, a chunk of 36 bytes just fits one loop and one of 35
    // fails.
    if (chunk.length - headerSize < kWsmpLoopSize ||
        !source.ReadExact(chunk.DataOffset() + headerSize, loop, sizeof loop) ||
        !ReadU32(loop, sizeof loop, 0, loopSize) || loopSize < kWsmpLoopSize) {
        error = "DLS \"wsmp\" loop cut: " + At(source, chunk.offset);
        return false;
    }
    ReadU32(loop, sizeof loop, 4, info.loopType);
    ReadU32(loop, sizeof loop, 8, info.loopStart);
    ReadU32(loop, sizeof loop, 12, info.loopLength);
    return true;
}

// One scan of one file. Each step returns kScanOk, or reports a single message through Fail and
// returns its code; callers hand that code up unchanged, so a failure is reported once. The source
// and sink are held by reference and must outlive the scanner.
struct Scanner {
    ByteSource& source;
    const MessageSink& sink;

    // Returns `code` so that a step can report and leave in one statement.
    int Fail(int code, const std::string& text) {
        Report(sink, text);
        return code;
    }

    // Fills the record from the instrument's header and name. Regions are looked into only for
    // drum sets, whose key range belongs in the table; `regionCount` is stored as the header
    // states it and is compared with the real regions only in ReadInstrument.
    int ScanInstrument(const RiffChunk& list, InstrumentRecord& record) {
        std::vector<RiffChunk> children;
        std::string error;
        if (!ReadRiffList(source, list, children, error))
            return Fail(kScanBadInstrument, "DLS instrument list cut: " + error);
        Bytes insh;
        if (!ReadFixed(source, FindRiffChunk(children, "insh"), kInshSize, insh))
            return Fail(kScanBadInstrument, "DLS instrument without a whole \"insh\": " + At(source, list.offset));
        // Example for the bank: the word 0x00000203 gives bank 2, its low byte being dropped, and
        // 0x80000100 gives 0x800001, which is bank number 1 with the drum flag.
        std::uint32_t bank = 0, program = 0;
        ReadU32(insh.data(), insh.size(), 0, record.regionCount);
        ReadU32(insh.data(), insh.size(), 4, bank);
        ReadU32(insh.data(), insh.size(), 8, program);
        // Bits 8-14 carry the bank select MSB; the other bank bits of a melodic
        // instrument are not kept, so a stray reserved bit cannot turn it into a drum set.
        record.bank = ((bank >> 8) & 0x7F) | ((bank & kDrumFlag) >> 8);
        record.program = program & 0x7F;
        // This offset is the handle ReadInstrument takes to find the instrument again.
        record.listOffset = list.offset;
        record.name = ReadInfoName(source, children, kNameReadLimit).substr(0, kInstrumentNameMax);
        // IsDrum looks at `record.bank`, so this test has to stay after the bank is set.
        if (record.IsDrum())
            return ScanDrumKeys(children, list, record);
        return kScanOk;
    }

    // The key range of a drum set: the lowest and highest key of all its regions.
    int ScanDrumKeys(const std::vector<RiffChunk>& children, const RiffChunk& list, InstrumentRecord& record) {
        const RiffChunk* regionList = FindRiffList(children, "lrgn");
        std::vector<RiffChunk> regions;
        std::string error;
        // When the list is missing, `error` is still empty and the message falls back to the
        // instrument's offset; otherwise it carries the reason the list could not be read.
        if (regionList == nullptr || !ReadRiffList(source, *regionList, regions, error))
            return Fail(kScanBadRegionList, "DLS drum instrument without a region list: " +
                                                (error.empty() ? At(source, list.offset) : error));
        // Marks that a region has been seen. The record's keys start at 0, so taking the minimum
        // with them on the first region would pin the low key to 0.
        bool any = false;
        for (const RiffChunk& region : regions) {
            if (!region.IsList("rgn ") && !region.IsList("rgn2"))
                continue;
            std::vector<RiffChunk> parts;
            Bytes rgnh;
            if (!ReadRiffList(source, region, parts, error) ||
                !ReadFixed(source, FindRiffChunk(parts, "rgnh"), kRgnhSize, rgnh))
                return Fail(kScanBadRegionHeader, "DLS drum region without a whole \"rgnh\": " +
                                                      At(source, region.offset));
            std::uint16_t low = 0, high = 0;
            ReadU16(rgnh.data(), rgnh.size(), 0, low);
            ReadU16(rgnh.data(), rgnh.size(), 2, high);
            // Must come before the casts to 8 bits below: a key of 300 would otherwise turn into
            // 44 and look valid. Testing `high` against 127 covers `low` too, as `low` is not
            // above it.
            if (low > high || high > 127)
                return Fail(kScanBadRegionHeader, Format("DLS drum region with keys %u to %u: ", low, high) +
                                                      At(source, region.offset));
            // The first region sets the range and later ones widen it: regions 35 to 40 and 36 to
            // 81 give 35 to 81. Keys in a gap between regions still count as inside the range.
            record.lowKey = any ? std::min<std::uint8_t>(record.lowKey, static_cast<std::uint8_t>(low))
                                : static_cast<std::uint8_t>(low);
            record.highKey = any ? std::max<std::uint8_t>(record.highKey, static_cast<std::uint8_t>(high))
                                 : static_cast<std::uint8_t>(high);
            any = true;
        }
        // Without this check a region list with no region would leave the range 0 to 0, which
        // looks like a set with the single key 0.
        if (!any)
            return Fail(kScanBadRegionList, "DLS drum instrument without regions: " + At(source, list.offset));
        return kScanOk;
    }

    // Records where the wave's samples lie and how they are stored; the samples themselves are not
    // read. The name is taken before the format check because the message for an unsupported
    // format quotes it.
    int ScanWave(const RiffChunk& list, WaveRecord& wave) {
        std::vector<RiffChunk> children;
        std::string error;
        if (!ReadRiffList(source, list, children, error))
            return Fail(kScanBadWave, "DLS wave list cut: " + error);
        wave.listOffset = list.offset;
        wave.name = ReadInfoName(source, children, kNameReadLimit).substr(0, kWaveNameMax);
        Bytes fmt;
        if (!ReadFixed(source, FindRiffChunk(children, "fmt "), kFmtSize, fmt))
            return Fail(kScanBadWaveFormat, "DLS wave without a whole \"fmt \": " + At(source, list.offset));
        // Bytes 8 to 13, the average byte rate and the block alignment, are skipped: for mono PCM
        // they follow from the rate and the sample width.
        std::uint16_t tag = 0, channels = 0;
        ReadU16(fmt.data(), fmt.size(), 0, tag);
        ReadU16(fmt.data(), fmt.size(), 2, channels);
        ReadU32(fmt.data(), fmt.size(), 4, wave.sampleRate);
        ReadU16(fmt.data(), fmt.size(), 14, wave.bitsPerSample);
        // A wave that passes is mono, 8 or 16 bits wide, and has a sample rate other than 0. One
        // wave that does not pass ends the whole scan.
        if (tag != kFormatPcm || channels != 1 || (wave.bitsPerSample != 8 && wave.bitsPerSample != 16) ||
            wave.sampleRate == 0)
            return Fail(kScanUnsupportedWave,
                        Format("DLS wave \"%s\" is not mono PCM of 8 or 16 bits (format %u, %u channels, %u bits, "
                               "%lu Hz): ",
                               wave.name.c_str(), tag, channels, wave.bitsPerSample,
                               static_cast<unsigned long>(wave.sampleRate)) +
                            At(source, list.offset));
        // Only a missing chunk is an error here; an empty one is accepted and gives a wave of 0
        // samples.
        const RiffChunk* data = FindRiffChunk(children, "data");
        if (data == nullptr)
            return Fail(kScanNoWaveData, "DLS wave without \"data\": " + At(source, list.offset));
        wave.dataOffset = data->DataOffset();
        // An odd last byte of a 16-bit wave is dropped: 7 bytes make 3 samples.
        wave.sampleCount = wave.bitsPerSample == 16 ? data->length / 2 : data->length;
        // The block is optional, but one that is present and damaged fails the scan. The flag is
        // set only after a successful read, so it vouches for the contents of `sampleInfo`.
        if (const RiffChunk* wsmp = FindRiffChunk(children, "wsmp")) {
            std::string wsmpError;
            if (!ReadSampleInfo(source, *wsmp, wave.sampleInfo, wsmpError))
                return Fail(kScanBadWave, wsmpError);
            wave.hasSampleInfo = true;
        }
        return kScanOk;
    }

    // Translates each cue from a byte offset into an index into `collection.waves`. This relies on
    // `poolWaves` having the same order as `collection.waves`, and on its offsets ascending, which
    // the binary search needs.
    int ScanCues(const RiffChunk& ptbl, const RiffChunk& pool, const std::vector<RiffChunk>& poolWaves,
                 Collection& collection) {
        Bytes header;
        if (!ReadFixed(source, &ptbl, kPtblHeaderSize, header))
            return Fail(kScanBadCueTable, "DLS \"ptbl\" short: " + At(source, ptbl.offset));
        std::uint32_t headerSize = 0, count = 0;
        ReadU32(header.data(), header.size(), 0, headerSize);
        ReadU32(header.data(), header.size(), 4, count);
        // The count is compared with a quotient, not multiplied by the cue size, so a huge count
        // cannot overflow and slip through. A chunk of 20 bytes with an 8-byte header has room for
        // (20 - 8) / 4 = 3 cues.
        if (headerSize < kPtblHeaderSize || headerSize > ptbl.length ||
            count > (ptbl.length - headerSize) / kCueSize)
            return Fail(kScanBadCueTable, Format("DLS \"ptbl\" of %lu bytes cannot hold %lu cues: ",
                                                 static_cast<unsigned long>(ptbl.length),
                                                 static_cast<unsigned long>(count)) +
                                              At(source, ptbl.offset));
        // The count has been bounded by the chunk's length above, so a false count cannot ask for
        // a huge buffer.
        Bytes cues(static_cast<std::size_t>(count) * kCueSize);
        if (!source.ReadExact(ptbl.DataOffset() + headerSize, cues.data(), cues.size()))
            return Fail(kScanBadCueTable, "DLS \"ptbl\" cut: " + At(source, ptbl.offset));
        collection.cueWaves.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t offset = 0;
            ReadU32(cues.data(), cues.size(), static_cast<std::size_t>(i) * kCueSize, offset);
            // A cue is the offset of a wave list from the start of the pool's children.
            const std::uint64_t target = pool.ChildrenOffset() + offset;
            // The search yields the first wave list at or after the target, so equality has to be
            // tested as well. With waves at 1000 and 1500 and the pool's children starting at
            // 1000, cue offset 500 finds wave 1, while 400 also lands on the list at 1500 but is
            // refused because 1400 is not its start.
            const auto found = std::lower_bound(poolWaves.begin(), poolWaves.end(), target,
                                                [](const RiffChunk& c, std::uint64_t t) { return c.offset < t; });
            if (found == poolWaves.end() || found->offset != target)
                return Fail(kScanBadCueTable, Format("DLS cue %lu (offset %lu) names no wave: ",
                                                     static_cast<unsigned long>(i),
                                                     static_cast<unsigned long>(offset)) +
                                                  At(source, ptbl.offset));
            // Several cues may name the same wave, and a wave may have no cue at all.
            collection.cueWaves[i] = static_cast<std::uint32_t>(found - poolWaves.begin());
        }
        return kScanOk;
    }

    // Walks the top-level chunks in a fixed order, whatever their order in the file: header,
    // version, instruments, wave pool, cues. The first failure ends the scan and leaves the tables
    // filled so far, so the collection is to be used only after kScanOk.
    int Scan(Collection& collection) {
        collection = Collection{};
        RiffChunk form;
        std::string error;
        if (source.Size() < kRiffChunkHeader)
            return Fail(kScanNoFirstChunk, "Not a DLS file (no first chunk): " + source.Name());
        // A failed read may still have filled in the chunk id, and that decides the message: a
        // chunk called "RIFF" means a file that was cut, anything else a file of another kind.
        if (!ReadRiffChunk(source, 0, source.Size(), form, error))
            return Fail(form.id == "RIFF" ? kScanNoFirstChunk : kScanNotDls,
                        form.id == "RIFF" ? "DLS file cut: " + error : "Not a DLS file: " + source.Name());
        if (form.id != "RIFF" || form.type != "DLS ")
            return Fail(kScanNotDls, "Not a DLS file (no RIFF \"DLS \" form): " + source.Name());
        std::vector<RiffChunk> top;
        if (!ReadRiffList(source, form, top, error))
            return Fail(kScanNoFirstChunk, "DLS file cut: " + error);

        Bytes data;
        if (!ReadFixed(source, FindRiffChunk(top, "colh"), kColhSize, data))
            return Fail(kScanBadHeader, "could not read header: " + source.Name());
        ReadU32(data.data(), data.size(), 0, collection.instrumentCount);
        // The version is optional and stays 0.0 when the chunk is absent; a chunk that is there
        // but too short is an error.
        if (const RiffChunk* vers = FindRiffChunk(top, "vers")) {
            if (!ReadFixed(source, vers, kVersSize, data))
                return Fail(kScanBadVersion, "could not read version: " + At(source, vers->offset));
            ReadU32(data.data(), data.size(), 0, collection.versionHigh);
            ReadU32(data.data(), data.size(), 4, collection.versionLow);
        }

        const RiffChunk* lins = FindRiffList(top, "lins");
        std::vector<RiffChunk> instruments;
        if (lins == nullptr)
            return Fail(kScanNoInstrumentList, "DLS file without an instrument list (LIST \"lins\"): " + source.Name());
        if (!ReadRiffList(source, *lins, instruments, error))
            return Fail(kScanNoInstrumentList, "DLS instrument list cut: " + error);
        // Other children of the list are passed over and do not count towards the number compared
        // below.
        for (const RiffChunk& list : instruments) {
            if (!list.IsList("ins "))
                continue;
            InstrumentRecord record;
            const int result = ScanInstrument(list, record);
            if (result != kScanOk)
                return result;
            collection.instruments.push_back(record);
        }
        // The stated count can be checked only now, once the "ins " lists have been told apart
        // from other chunks.
        if (collection.instruments.size() != collection.instrumentCount)
            return Fail(kScanInstrumentCount,
                        Format("DLS \"colh\" counts %lu instruments, the instrument list holds %lu: ",
                               static_cast<unsigned long>(collection.instrumentCount),
                               static_cast<unsigned long>(collection.instruments.size())) +
                            source.Name());

        const RiffChunk* pool = FindRiffList(top, "wvpl");
        std::vector<RiffChunk> poolChildren;
        if (pool == nullptr)
            return Fail(kScanNoWavePool, "DLS file without a wave pool (LIST \"wvpl\"): " + source.Name());
        if (!ReadRiffList(source, *pool, poolChildren, error))
            return Fail(kScanNoWavePool, "DLS wave pool cut: " + error);
        // Keeps the list chunk of each wave for ScanCues. Both vectors are appended together after
        // a wave has passed, so index i means the same wave in either.
        std::vector<RiffChunk> poolWaves;
        for (const RiffChunk& list : poolChildren) {
            if (!list.IsList("wave"))
                continue;
            WaveRecord wave;
            const int result = ScanWave(list, wave);
            if (result != kScanOk)
                return result;
            collection.waves.push_back(wave);
            poolWaves.push_back(list);
        }
        if (poolWaves.empty())
            return Fail(kScanEmptyWavePool, "DLS wave pool holds no wave: " + At(source, pool->offset));

        // The cue table comes last because its entries can be resolved only against the waves
        // collected above.
        const RiffChunk* ptbl = FindRiffChunk(top, "ptbl");
        if (ptbl == nullptr)
            return Fail(kScanBadCueTable, "DLS file without a cue table (\"ptbl\"): " + source.Name());
        return ScanCues(*ptbl, *pool, poolWaves, collection);
    }
};

// Appends the connection blocks of every "art1"/"art2" chunk of an articulation list.
bool ReadArticulationList(ByteSource& source, const RiffChunk& list, std::vector<Connection>& connections,
                          std::string& error) {
    // New connections go after those already in the vector; nothing is cleared, so several chunks
    // and several lists add up in file order.
    std::vector<RiffChunk> chunks;
    if (!ReadRiffList(source, list, chunks, error))
        return false;
    for (const RiffChunk& chunk : chunks) {
        if (!chunk.Is("art1") && !chunk.Is("art2"))
            continue;
        Bytes header;
        std::uint32_t headerSize = 0, count = 0;
        // The header size and count are checked against the chunk before the buffer is sized from
        // them. A 32-byte chunk with an 8-byte header can hold 24 / 12 = 2 connections; a count of
        // 3 is refused.
        if (!ReadFixed(source, &chunk, kArtHeaderSize, header) ||
            !ReadU32(header.data(), header.size(), 0, headerSize) ||
            !ReadU32(header.data(), header.size(), 4, count) || headerSize < kArtHeaderSize ||
            headerSize > chunk.length || count > (chunk.length - headerSize) / kConnectionSize) {
            error = Format("DLS \"%s\" cannot hold its %lu connections: ", chunk.id.c_str(),
                           static_cast<unsigned long>(count)) +
                    At(source, chunk.offset);
            return false;
        }
        Bytes blocks(static_cast<std::size_t>(count) * kConnectionSize);
        if (!source.ReadExact(chunk.DataOffset() + headerSize, blocks.data(), blocks.size())) {
            error = "DLS articulation cut: " + At(source, chunk.offset);
            return false;
        }
        // The reader moves forward with each call, so the order of the calls is the layout of the
        // block: four 16-bit fields and one 32-bit scale, 12 bytes in all.
        ByteReader reader(blocks.data(), blocks.size());
        for (std::uint32_t i = 0; i < count; ++i) {
            Connection c;
            std::uint32_t scale = 0;
            reader.U16(c.source);
            reader.U16(c.control);
            reader.U16(c.destination);
            reader.U16(c.transform);
            reader.U32(scale);
            c.scale = static_cast<std::int32_t>(scale);
            connections.push_back(c);
        }
    }
    return true;
}

// The articulation of an instrument or region: its "lart" or "lar2" lists.
bool ReadArticulation(ByteSource& source, const std::vector<RiffChunk>& children, bool& present,
                      std::vector<Connection>& connections, std::string& error) {
    // `present` records that a list exists, even one without connections, so a caller can tell an
    // empty articulation from none.
    present = false;
    for (const RiffChunk& chunk : children) {
        if (!chunk.IsList("lart") && !chunk.IsList("lar2"))
            continue;
        present = true;
        if (!ReadArticulationList(source, chunk, connections, error))
            return false;
    }
    return true;
}

// Reads one region: the header and the wave link are required, while the "wsmp" block and the
// articulation are optional. `region` is expected to be fresh, because optional parts that are
// absent leave its defaults in place.
bool ReadRegion(ByteSource& source, const RiffChunk& list, std::uint32_t cueCount, Region& region,
                std::string& error) {
    std::vector<RiffChunk> parts;
    if (!ReadRiffList(source, list, parts, error))
        return false;
    Bytes rgnh, wlnk;
    if (!ReadFixed(source, FindRiffChunk(parts, "rgnh"), kRgnhSize, rgnh)) {
        error = "DLS region without a whole \"rgnh\": " + At(source, list.offset);
        return false;
    }
    // Consecutive reads again, so these lines must keep the order of the fields in the file. Bytes
    // after the first 12, such as the level 2 layer, are ignored.
    ByteReader header(rgnh.data(), rgnh.size());
    header.U16(region.keyLow);
    header.U16(region.keyHigh);
    header.U16(region.velocityLow);
    header.U16(region.velocityHigh);
    header.U16(region.options);
    header.U16(region.keyGroup);
    // Keys and velocities are inclusive ranges within 0 to 127; a range of one value, with low
    // equal to high, is valid.
    if (region.keyLow > region.keyHigh || region.keyHigh > 127 || region.velocityLow > region.velocityHigh ||
        region.velocityHigh > 127) {
        error = Format("DLS region with keys %u to %u and velocities %u to %u: ", region.keyLow, region.keyHigh,
                       region.velocityLow, region.velocityHigh) +
                At(source, list.offset);
        return false;
    }
    // Without this block `hasSampleInfo` stays false, which tells a reader of the region that
    // `sampleInfo` holds only defaults.
    if (const RiffChunk* wsmp = FindRiffChunk(parts, "wsmp")) {
        if (!ReadSampleInfo(source, *wsmp, region.sampleInfo, error))
            return false;
        region.hasSampleInfo = true;
    }
    if (!ReadFixed(source, FindRiffChunk(parts, "wlnk"), kWlnkSize, wlnk)) {
        error = "DLS region without a whole \"wlnk\": " + At(source, list.offset);
        return false;
    }
    ByteReader link(wlnk.data(), wlnk.size());
    link.U16(region.linkOptions);
    link.U16(region.phaseGroup);
    link.U32(region.channel);
    link.U32(region.cue);
    // The cue indexes the cue table, not the waves directly. With 3 cues the valid values are 0 to
    // 2, and with none every region is refused.
    if (region.cue >= cueCount) {
        error = Format("DLS region links to wave %lu of %lu: ", static_cast<unsigned long>(region.cue),
                       static_cast<unsigned long>(cueCount)) +
                At(source, list.offset);
        return false;
    }
    return ReadArticulation(source, parts, region.hasArticulation, region.connections, error);
}

} // namespace

// Works independently of the scan's records except for the two values passed in: the offset of the
// instrument's list and the size of the cue table. `instrument` is reset first and filled step by
// step, so after a false return it may be partly filled.
bool ReadInstrument(ByteSource& source, std::uint64_t listOffset, std::uint32_t cueCount, Instrument& instrument,
                    std::string& error) {
    instrument = Instrument{};
    RiffChunk list;
    if (!ReadRiffChunk(source, listOffset, source.Size(), list, error))
        return false;
    // Confirms that the offset really points at an instrument list before its children are
    // interpreted.
    if (!list.IsList("ins ")) {
        error = "no DLS instrument list: " + At(source, listOffset);
        return false;
    }
    std::vector<RiffChunk> children;
    if (!ReadRiffList(source, list, children, error))
        return false;
    Bytes insh;
    if (!ReadFixed(source, FindRiffChunk(children, "insh"), kInshSize, insh)) {
        error = "DLS instrument without a whole \"insh\": " + At(source, listOffset);
        return false;
    }
    // Only the region count is taken from the header here; bank and program are already in the
    // scan's record.
    std::uint32_t regionCount = 0;
    ReadU32(insh.data(), insh.size(), 0, regionCount);
    instrument.name = ReadInfoName(source, children, kNameReadLimit).substr(0, kInstrumentNameMax);

    // A missing region list is not reported at once: it leaves `regions` empty, and the checks
    // after the loop refuse the instrument.
    const RiffChunk* regionList = FindRiffList(children, "lrgn");
    std::vector<RiffChunk> regions;
    if (regionList != nullptr && !ReadRiffList(source, *regionList, regions, error))
        return false;
    for (const RiffChunk& chunk : regions) {
        if (!chunk.IsList("rgn ") && !chunk.IsList("rgn2"))
            continue;
        Region region;
        if (!ReadRegion(source, chunk, cueCount, region, error))
            return false;
        instrument.regions.push_back(std::move(region));
    }
    // Runs before the test for emptiness, so an instrument that promises regions and has none is
    // reported as a wrong count; the next test catches a header that states 0 and agrees with an
    // empty list.
    if (instrument.regions.size() != regionCount) {
        error = Format("DLS \"insh\" counts %lu regions, the instrument holds %lu: ",
                       static_cast<unsigned long>(regionCount),
                       static_cast<unsigned long>(instrument.regions.size())) +
                At(source, listOffset);
        return false;
    }
    if (instrument.regions.empty()) {
        error = "DLS instrument without regions: " + At(source, listOffset);
        return false;
    }
    // ReadArticulation needs somewhere to put the flag, but Instrument has no field for it, so
    // here an empty articulation and a missing one look the same.
    bool present = false;
    return ReadArticulation(source, children, present, instrument.connections, error);
}

// The scanner lives for this call only, so neither the source nor the sink is held on to
// afterwards. Anything already in `collection` is discarded.
int ScanCollection(ByteSource& source, Collection& collection, const MessageSink& sink) {
    Scanner scanner{source, sink};
    return scanner.Scan(collection);
}

} // namespace toolkit::dls
