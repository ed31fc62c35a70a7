// "map.ini", the compiler's wave map: where each wave lies in the sample memory. One
// header line, one line per wave, then the total size line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

enum MapLane : int { kLaneLow = 0, kLaneHigh = 1, kLane16Bit = 2 };

struct MapEntry {
    std::string fileName;     // wave file name with its extension
    std::uint32_t page = 0;   // sample page; 0 for a wave longer than a page
    std::uint32_t start = 0;  // first word address in the page (absolute for a long wave)
    std::uint32_t end = 0;    // last word address
    std::uint32_t removed = 0;  // first sample used: the samples before it are not stored
    int lane = kLane16Bit;
    bool longWave = false;    // written with absolute addresses; not told apart on reading
    // Size in KB: (end - start) bytes of 8-bit lane, twice that for 16-bit.
    double SizeKB() const;
};

// "name       \tpage\tstart \tend  \tRemoved\th/l\tsize(Ko)\n"
std::string MapIniHeader();

// "%-12s\t%x\t%05lx\t%05lx\t%04x\t%d\t%4.1f\n", or for a long wave
// "%-12s\t%x\t%lx\t%lx\t%04x\t%d\t%4.1f\n".
std::string FormatMapLine(const MapEntry& entry);

// "\ntotal size : %f"
std::string FormatMapTotal(double totalKB);

// Reads a map back as the compiler does: the 7-word header, then entries of name, hex
// page, start, end and removed, decimal lane and the size, separated by blanks or tabs,
// up to the total line or the end. False, with `error`, for a missing header, an entry
// that does not read, a file name holding a control character, or a lane other than 0,
// 1 or 2.
bool ParseMapIni(std::string_view text, std::vector<MapEntry>& entries, std::string& error);

// The entry of a wave file name, or null.
const MapEntry* FindMapEntry(const std::vector<MapEntry>& entries, std::string_view fileName);

} // namespace toolkit
