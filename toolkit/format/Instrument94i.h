// The ".94i" instrument file: one chunk (".94I" as the toolkit writes it) whose data
// holds "SLIS" (one 28-byte "SAMP" record per wave), "KLIS" (one "KBDT" record per
// split and scaling table) and "MINS" (the synthesizer parameter data). Readers find the
// records by searching for their tags, so an instrument embedded in a ".94k" may carry
// the file's own 8-byte header inside its chunk data.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/ByteOrder.h"

namespace toolkit {

constexpr std::size_t kSampRecordSize = 28;
constexpr std::size_t kKbdtShortSize = 8;
constexpr std::size_t kKbdtLongSize = 10;

// One "SAMP" record: a wave the instrument plays.
struct WaveReference {
    std::string name;  // index form, 16 characters
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint16_t width = 0;   // 8 or 16
    std::uint16_t number = 0;  // the split blocks refer to the wave by this number
};

// One "KBDT" record: (key, value) pairs of a split's scaling table.
struct KeyboardTable {
    std::uint16_t split = 0;
    std::uint16_t table = 0;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> keys;  // two or three pairs
};

struct InstrumentScan {
    std::vector<WaveReference> waves;
    std::vector<KeyboardTable> tables;
    bool hasMins = false;
    std::size_t minsOffset = 0;  // offset of the "MINS" data in the scanned buffer
    std::uint32_t minsLength = 0;
};

// Scans instrument data for "SAMP", "KBDT" and "MINS" tags, in whatever order they come.
// A record that is found is consumed whole, so tag letters inside a wave name or the
// parameter data are not taken for another record. False, with `error` naming `file`
// and the offset, when a record is cut or has the wrong length. A missing "MINS" is not
// an error here (`hasMins` stays false).
bool ScanInstrument(const std::uint8_t* data, std::size_t size, const std::string& file, InstrumentScan& scan,
                    std::string& error);

// Locates the data of an instrument file: its length at offset 4, the data from offset
// 8. False when the file is shorter than its header says.
bool InstrumentFileData(const std::uint8_t* file, std::size_t size, std::size_t& dataOffset,
                        std::uint32_t& dataLength);

// Appends the 28 data bytes of a "SAMP" record (without its header).
void PutWaveReference(common::Bytes& out, const WaveReference& wave);

// Builds a whole ".94i" file: ".94I", length, "SLIS", "KLIS" and "MINS" with `mins`.
common::Bytes BuildInstrumentFile(const std::vector<WaveReference>& waves, const std::vector<KeyboardTable>& tables,
                          const common::Bytes& mins);

} // namespace toolkit
