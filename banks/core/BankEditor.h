// The Bank Compiler page's rules that need no window: which files it opens by kind, the
// MIDI bank and program values its lists show, the priority it saves, and the paths it
// derives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

// A path dropped on the page or routed to it, by case-sensitive substring: "94l" is
// imported, else "94k" opened, else refused.
enum class EEditorOpen { Import, Open, Refuse };
EEditorOpen EditorOpenKind(const std::string& path);

// One assignment of the description: program and MIDI bank (the set's program for a
// drum set, with the key in `bank`).
struct SAssignment {
    uint16_t program = 0;
    uint16_t bank = 0;
};

// The distinct values of `values`, ascending; false when one is outside 0 to 127.
bool DistinctMidiValues(const std::vector<uint16_t>& values, std::vector<uint16_t>& distinct);
// The programs of the assignments of MIDI bank `bank`, ascending.
std::vector<uint16_t> ProgramsOfBank(const std::vector<SAssignment>& assignments, uint16_t bank);

// The priority saved for the edit's text: its decimal value, 127 when it is not below 128
// as an unsigned number.
int SavedPriority(const std::string& text);
// The priority an open description shows: 0 when it is above 127.
int ShownPriority(int stored);

// `path` with its last character replaced by `last` (piano.94l -> piano.94k); "" stays "".
std::string WithLastCharacter(const std::string& path, char last);
// The path up to and including its last separator; "" when it has none.
std::string FolderOfPath(const std::string& path);
// The file name without its last four characters (the extension).
std::string NameWithoutExtension(const std::string& fileName);

} // namespace tessaly
