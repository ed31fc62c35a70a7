// The taskbar manager's button entries: how they are read from the settings, what each
// one does and which icon it shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "manager_res.h"

namespace taskbar {

// One value of the taskbar manager's settings, by section and value name; empty when
// the value is absent.
class SettingsSource {
public:
    virtual ~SettingsSource() = default;
    virtual std::optional<std::string> ReadString(const std::string& section, const char* name) const = 0;
    virtual std::optional<uint32_t> ReadNumber(const std::string& section, const char* name) const = 0;
};

// Command identifiers the bar's buttons send.
constexpr uint16_t kCommandExit = 32771;
constexpr uint16_t kCommandSubMenu = 32772;
constexpr uint16_t kCommandAbout = 32775;
constexpr uint16_t kCommandFirstEntry = 32800;
// Entry n sends kCommandFirstEntry + n, which must stay a 16-bit command identifier.
constexpr int kMaxEntries = 0x10000 - kCommandFirstEntry;

// lParam of the exit command sent by a second instance started with "/EXIT".
constexpr uint32_t kExitRequestParam = 0x205;

enum class EntryKind { Separator, Program, Exit, About, SubMenu };

struct MenuEntry {
    int number = 0;
    std::string label;          // "Menu String"
    std::string command;        // "Menu Command"
    std::string arguments;      // "Menu CmdLine"
    std::string iconContainer;  // "Menu Icon Container"
    int iconIndex = 0;          // "Menu Icon Index"
    std::optional<uint32_t> applicationId;  // "Menu Application ID"; absent: no probe

    EntryKind Kind() const;
};

// "Menu Entry 00", "Menu Entry 01", ...
std::string EntrySection(int number);

// The entries from 00 on, up to the first number whose section has no "Menu String".
std::vector<MenuEntry> ReadMenuEntries(const SettingsSource& settings);

// How many entries make buttons: all but the separators.
size_t CountButtons(const std::vector<MenuEntry>& entries);

// The WM_COMMAND identifier the entry's button sends (not meaningful for a separator).
uint16_t CommandId(const MenuEntry& entry);

// Whether a click on the entry's button starts a program: special commands and an
// empty command start nothing.
bool LaunchesProgram(const MenuEntry& entry);

// Where a button's icon comes from: one of the program's own icons, or an icon by index
// in a file. A failed load falls back to IDI_PROGRAM.
struct IconChoice {
    bool ownResource = true;
    unsigned resource = IDI_PROGRAM;  // when ownResource
    std::string file;                  // else
    int index = 0;
};
IconChoice ChooseIcon(const MenuEntry& entry);

// The file a command starts: the command without the quotes around it.
std::string CommandFile(const std::string& command);

// The exclusion probe's answer that disables a button: a configuration conflict, which
// the user may not override.
bool IsConfigurationRefusal(uint16_t answer);

} // namespace taskbar
