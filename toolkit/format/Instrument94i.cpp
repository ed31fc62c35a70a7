/*
 * Reads instrument data by hunting for record tags and builds the same layout from the inside out.
 * The scan ignores the enclosing chunks: it walks byte by byte into them until a record tag turns
 * up, checks that record's length, decodes it and resumes right behind it. Waves and tables are
 * copied into the result, while the parameter data is only located by offset and length, so the
 * caller must keep the buffer to use it.
 */
#include "format/Instrument94i.h"

#include "format/Chunk.h"
#include "format/Message.h"

using namespace common;

namespace toolkit {

namespace {

const char* const kTags[] = {"SAMP", "KBDT", "MINS"};

// The next offset at or after `from` where one of the record tags starts, or `size`.
std::size_t NextTag(const std::uint8_t* data, std::size_t size, std::size_t from, int& which) {
    // The bound keeps the four-byte compare inside the data, so up to three trailing bytes are
    // passed over. No tag can start at `size`, which lets that value mean "none left".
    for (std::size_t at = from; at + kChunkIdSize <= size; ++at)
        for (int t = 0; t < 3; ++t)
            if (IdEquals(data + at, kTags[t])) {
                which = t;
                return at;
            }
    return size;
}

std::string RecordError(const std::string& file, const char* tag, std::size_t at, const char* what) {
    return Format("%s: %s record at offset %lu %s", file.c_str(), tag, static_cast<unsigned long>(at), what);
}

} // namespace

bool ScanInstrument(const std::uint8_t* data, std::size_t size, const std::string& file, InstrumentScan& scan,
                    std::string& error) {
    // Starting from an empty result means a reused `scan` keeps nothing old. After a failure it
    // still holds the records read before the bad one.
    scan = InstrumentScan();
    std::size_t at = 0;
    for (;;) {
        int which = 0;
        at = NextTag(data, size, at, which);
        if (at == size)
            return true;
        const char* tag = kTags[which];
        std::uint32_t length = 0;
        if (!ReadU32(data, size, at + kChunkIdSize, length)) {
            error = RecordError(file, tag, at, "is cut");
            return false;
        }
        const std::size_t body = at + kChunkHeaderSize;
        if (!Fits(size, body, length)) {
            error = RecordError(file, tag, at, "runs past the end of the data");
            return false;
        }
        ByteReader reader(data + body, length);
        if (which == 0) {
            if (length != kSampRecordSize) {
                error = RecordError(file, tag, at, "is not 28 bytes long");
                return false;
            }
            WaveReference wave;
            reader.Text(16, wave.name);
            reader.U32(wave.first);
            reader.U32(wave.last);
            reader.U16(wave.width);
            reader.U16(wave.number);
            scan.waves.push_back(wave);
        } else if (which == 1) {
            // Both sizes are the two 16-bit fields plus whole pairs: 4 + 2*2 = 8 and 4 + 3*2 = 10.
            // The pair loop below relies on this even remainder to end at exactly zero.
            if (length != kKbdtShortSize && length != kKbdtLongSize) {
                error = RecordError(file, tag, at, "is neither 8 nor 10 bytes long");
                return false;
            }
            KeyboardTable table;
            reader.U16(table.split);
            reader.U16(table.table);
            while (reader.Remaining() != 0) {
                std::uint8_t key = 0;
                std::uint8_t value = 0;
                reader.U8(key);
                reader.U8(value);
                table.keys.emplace_back(key, value);
            }
            scan.tables.push_back(table);
        } else if (!scan.hasMins) {
            // Only the first parameter record counts; a later one is still checked for length and
            // stepped over.
            scan.hasMins = true;
            scan.minsOffset = body;
            scan.minsLength = length;
        }
        at = body + length;
    }
}

bool InstrumentFileData(const std::uint8_t* file, std::size_t size, std::size_t& dataOffset,
                        std::uint32_t& dataLength) {
    // The four tag bytes are not compared, so the caller decides whether this is an instrument
    // file. `dataOffset` is set only on success.
    if (!ReadU32(file, size, kChunkIdSize, dataLength) || !Fits(size, kChunkHeaderSize, dataLength))
        return false;
    dataOffset = kChunkHeaderSize;
    return true;
}

void PutWaveReference(Bytes& out, const WaveReference& wave) {
    PutText(out, wave.name, 16, ' ');
    PutU32(out, wave.first);
    PutU32(out, wave.last);
    PutU16(out, wave.width);
    PutU16(out, wave.number);
}

Bytes BuildInstrumentFile(const std::vector<WaveReference>& waves, const std::vector<KeyboardTable>& tables,
                          const Bytes& mins) {
    Bytes slis;
    for (const WaveReference& wave : waves) {
        Bytes record;
        PutWaveReference(record, wave);
        PutChunk(slis, "SAMP", record);
    }
    Bytes klis;
    for (const KeyboardTable& table : tables) {
        Bytes record;
        PutU16(record, table.split);
        PutU16(record, table.table);
        // The number of pairs is not checked here: four would give a 12-byte record, which
        // ScanInstrument refuses.
        for (const auto& [key, value] : table.keys) {
            PutU8(record, key);
            PutU8(record, value);
        }
        PutChunk(klis, "KBDT", record);
    }
    Bytes data;
    PutChunk(data, "SLIS", slis);
    PutChunk(data, "KLIS", klis);
    PutChunk(data, "MINS", mins);
    Bytes file;
    // Each chunk needs its finished contents before it can be wrapped, so the outermost one comes
    // last.
    PutChunk(file, ".94I", data);
    return file;
}

} // namespace toolkit
