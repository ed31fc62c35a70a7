/*
 * Formats the lines of a wave map and reads such a map back into entries. Reading ignores line
 * breaks: the text is split into words, the seven header words are skipped by count, and each
 * further group of seven becomes one entry until the total line or the end. The size column is
 * checked but not kept, as SizeKB works it out from the addresses and the lane.
 */
#include "format/MapIni.h"

#include <cerrno>
#include <cstdlib>

#include "format/Message.h"

namespace toolkit {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Whitespace-separated words, as scanf's conversions read them.
std::vector<std::string_view> Words(std::string_view text) {
    // The words are views into `text`, which must stay alive while they are used.
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        const std::size_t begin = i;
        while (i < text.size() && !IsSpace(text[i]))
            ++i;
        if (i > begin)
            words.push_back(text.substr(begin, i - begin));
    }
    return words;
}

bool ParseUnsigned(std::string_view word, int base, std::uint32_t& value) {
    if (word.empty() || word.size() > 16)
        return false;
    const std::string text(word);
    char* end = nullptr;
    // strtoull reports a range error only through errno and does not reset it, so an old value
    // would look like a failure.
    errno = 0;
    const unsigned long long n = std::strtoull(text.c_str(), &end, base);
    // strtoull accepts a sign and wraps "-1" to a huge value, so signs are refused outright.
    if (errno != 0 || *end != '\0' || text[0] == '-' || text[0] == '+' || n > 0xFFFFFFFFull)
        return false;
    value = static_cast<std::uint32_t>(n);
    return true;
}

// File names are printable: a control character (a NUL above all) would cut the name
// short wherever it is used as a C string.
bool ValidFileName(std::string_view word) {
    // The cast keeps bytes from 0x80 up valid where plain char is signed.
    for (char c : word)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

bool ParseSize(std::string_view word) {
    const std::string text(word);
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0';
}

} // namespace

double MapEntry::SizeKB() const {
    // Converting before subtracting gives a negative size, not a wrapped one, if the end lies
    // below the start. For 0 to 0x200 in the 16-bit lane the result is 512 * 2 / 1024 = 1 KB.
    const double words = static_cast<double>(end) - static_cast<double>(start);
    return words * (lane == kLane16Bit ? 2 : 1) / 1024;
}

std::string MapIniHeader() { return "name       \tpage\tstart \tend  \tRemoved\th/l\tsize(Ko)\n"; }

std::string FormatMapLine(const MapEntry& entry) {
    // Ordinary addresses are padded to five digits, so 0x1a prints as "0001a", but as "1a" for a
    // long wave.
    const char* format = entry.longWave ? "%-12s\t%x\t%lx\t%lx\t%04x\t%d\t%4.1f\n"
                                        : "%-12s\t%x\t%05lx\t%05lx\t%04x\t%d\t%4.1f\n";
    return Format(format, entry.fileName.c_str(), entry.page, static_cast<unsigned long>(entry.start),
                  static_cast<unsigned long>(entry.end), entry.removed, entry.lane, entry.SizeKB());
}

std::string FormatMapTotal(double totalKB) { return Format("\ntotal size : %f", totalKB); }

bool ParseMapIni(std::string_view text, std::vector<MapEntry>& entries, std::string& error) {
    entries.clear();
    const std::vector<std::string_view> words = Words(text);
    constexpr std::size_t kFields = 7;
    if (words.size() < kFields) {
        error = "map.ini: header line missing";
        return false;
    }
    std::size_t i = kFields;
    while (i < words.size()) {
        // This test must precede the count check, because the total line has fewer than seven
        // words. A wave named "total" still reads as an entry unless "size" follows it.
        if (words[i] == "total" && i + 1 < words.size() && words[i + 1] == "size")
            return true;
        if (words.size() - i < kFields) {
            error = Format("map.ini: entry %lu (%.*s) is cut", static_cast<unsigned long>(entries.size() + 1),
                           static_cast<int>(words[i].size()), words[i].data());
            return false;
        }
        MapEntry entry;
        entry.fileName.assign(words[i]);
        // The cleaned copy serves the error message; the check below looks at the original word.
        for (char& c : entry.fileName)
            if (static_cast<unsigned char>(c) < 0x20)
                c = '?';
        std::uint32_t lane = 0;
        if (!ValidFileName(words[i]) || !ParseUnsigned(words[i + 1], 16, entry.page) || !ParseUnsigned(words[i + 2], 16, entry.start) ||
            !ParseUnsigned(words[i + 3], 16, entry.end) || !ParseUnsigned(words[i + 4], 16, entry.removed) ||
            !ParseUnsigned(words[i + 5], 10, lane) || lane > kLane16Bit || !ParseSize(words[i + 6])) {
            error = Format("map.ini: entry %lu (%s) does not read", static_cast<unsigned long>(entries.size() + 1),
                           entry.fileName.c_str());
            return false;
        }
        entry.lane = static_cast<int>(lane);
        // Entries accepted before a later failure stay in the list.
        entries.push_back(entry);
        i += kFields;
    }
    return true;
}

// The match is exact, case included, and the first of several equal names wins. The pointer goes
// stale once the vector is changed.
const MapEntry* FindMapEntry(const std::vector<MapEntry>& entries, std::string_view fileName) {
    for (const MapEntry& entry : entries)
        if (entry.fileName == fileName)
            return &entry;
    return nullptr;
}

} // namespace toolkit
