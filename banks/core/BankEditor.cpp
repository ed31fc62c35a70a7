/*
 * Holds small, stateless rules for an editor page: classifying a path, collecting MIDI values,
 * converting priorities and cutting paths apart. Each function works only on its arguments.
 */
#include "BankEditor.h"

#include <algorithm>
#include <cstdlib>

namespace tessaly {

EEditorOpen EditorOpenKind(const std::string& path) {
    // Tested first, so a path containing both substrings is imported. The whole path is searched,
    // folders included.
    if (path.find("94l") != std::string::npos)
        return EEditorOpen::Import;
    if (path.find("94k") != std::string::npos)
        return EEditorOpen::Open;
    return EEditorOpen::Refuse;
}

bool DistinctMidiValues(const std::vector<uint16_t>& values, std::vector<uint16_t>& distinct) {
    distinct.clear();
    for (uint16_t value : values) {
        // On this early return `distinct` holds the values gathered so far, unsorted.
        if (value > 127)
            return false;
        if (std::find(distinct.begin(), distinct.end(), value) == distinct.end())
            distinct.push_back(value);
    }
    std::sort(distinct.begin(), distinct.end());
    return true;
}

std::vector<uint16_t> ProgramsOfBank(const std::vector<SAssignment>& assignments, uint16_t bank) {
    std::vector<uint16_t> programs;
    for (const SAssignment& a : assignments)
        if (a.bank == bank)
            programs.push_back(a.program);
    // Duplicates are kept, unlike in DistinctMidiValues.
    std::sort(programs.begin(), programs.end());
    return programs;
}

int SavedPriority(const std::string& text) {
    // Text without digits gives 0. A minus sign wraps round to a huge unsigned value, so "-1" is
    // saved as 127.
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    return value < 128 ? static_cast<int>(value) : 127;
}

int ShownPriority(int stored) { return stored > 127 ? 0 : stored; }

std::string WithLastCharacter(const std::string& path, char last) {
    if (path.empty())
        return path;
    return path.substr(0, path.size() - 1) + last;
}

std::string FolderOfPath(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string NameWithoutExtension(const std::string& fileName) {
    // Assumes a dot and three characters: "piano.94k" gives "piano", while a name of four
    // characters or fewer gives "".
    return fileName.size() > 4 ? fileName.substr(0, fileName.size() - 4) : std::string();
}

} // namespace tessaly
