/*
 * Turns numbered settings sections into entries and answers what each one does. MenuEntry::Kind
 * sorts an entry by its label and command text, and the counting, command, launch and icon rules
 * all build on that answer, so a new special command starts there. Values arrive through
 * SettingsSource, which keeps this code independent of the registry.
 */
#include "MenuEntries.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace taskbar {

namespace {

constexpr char kThisProgram[] = "This";

// Absent, non-numeric and out-of-range text all give 0. Only the start has to be a number: "3abc"
// gives 3, but " 3" gives 0 because from_chars skips no spaces.
int ParseIconIndex(const std::optional<std::string>& text) {
    int index = 0;
    if (text && std::from_chars(text->data(), text->data() + text->size(), index).ec != std::errc())
        return 0;
    return index;
}

} // namespace

// The label is tested first, so an entry labelled "Separator" stays one whatever its command.
// Matches are exact: "exit" in lower case is a Program.
EntryKind MenuEntry::Kind() const {
    if (label == "Separator")
        return EntryKind::Separator;
    if (command == "Exit")
        return EntryKind::Exit;
    if (command == "About")
        return EntryKind::About;
    if (command == "Sub Menu")
        return EntryKind::SubMenu;
    return EntryKind::Program;
}

std::string EntrySection(int number) {
    char section[32];
    // Two digits are a minimum: 7 gives "Menu Entry 07", 123 gives "Menu Entry 123".
    std::snprintf(section, sizeof(section), "%s%02d", "Menu Entry ", number);
    return section;
}

std::vector<MenuEntry> ReadMenuEntries(const SettingsSource& settings) {
    std::vector<MenuEntry> entries;
    for (int number = 0; number < kMaxEntries; ++number) {
        const std::string section = EntrySection(number);
        auto label = settings.ReadString(section, "Menu String");
        // Only an absent label ends the list; an empty one still makes an entry.
        if (!label)
            break;
        MenuEntry entry;
        entry.number = number;
        entry.label = std::move(*label);
        entry.command = settings.ReadString(section, "Menu Command").value_or("");
        entry.arguments = settings.ReadString(section, "Menu CmdLine").value_or("");
        entry.iconContainer = settings.ReadString(section, "Menu Icon Container").value_or("");
        entry.iconIndex = ParseIconIndex(settings.ReadString(section, "Menu Icon Index"));
        entry.applicationId = settings.ReadNumber(section, "Menu Application ID");
        entries.push_back(std::move(entry));
    }
    return entries;
}

size_t CountButtons(const std::vector<MenuEntry>& entries) {
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(),
                                             [](const MenuEntry& entry) { return entry.Kind() != EntryKind::Separator; }));
}

uint16_t CommandId(const MenuEntry& entry) {
    switch (entry.Kind()) {
    case EntryKind::Exit:
        return kCommandExit;
    case EntryKind::About:
        return kCommandAbout;
    case EntryKind::SubMenu:
        return kCommandSubMenu;
    default:
        // Entry 3 sends 32803. The highest number ReadMenuEntries gives, 32735, sends 65535, the
        // last value that fits.
        return static_cast<uint16_t>(kCommandFirstEntry + entry.number);
    }
}

bool LaunchesProgram(const MenuEntry& entry) {
    return entry.Kind() == EntryKind::Program && !entry.command.empty();
}

IconChoice ChooseIcon(const MenuEntry& entry) {
    IconChoice choice;
    switch (entry.Kind()) {
    case EntryKind::Exit:
        choice.resource = IDI_MANAGER;
        break;
    case EntryKind::About:
        choice.resource = IDI_ABOUT;
        break;
    case EntryKind::SubMenu:
        choice.resource = IDI_SUBMENU;
        break;
    default:
        if (entry.iconContainer == kThisProgram) {
            // Here the configured index is a resource identifier of this program, not a position
            // in a file.
            choice.resource = static_cast<unsigned>(entry.iconIndex);
        } else {
            choice.ownResource = false;
            choice.file = entry.iconContainer.empty() ? CommandFile(entry.command) : entry.iconContainer;
            choice.index = entry.iconIndex;
        }
        break;
    }
    return choice;
}

// Takes the text between an opening quote and the next one. Without an opening or closing quote
// the command comes back whole, any arguments in it included.
std::string CommandFile(const std::string& command) {
    if (command.size() >= 2 && command.front() == '"') {
        const size_t end = command.find('"', 1);
        if (end != std::string::npos)
            return command.substr(1, end - 1);
    }
    return command;
}

bool IsConfigurationRefusal(uint16_t answer) {
    // 0xFFFE and 0xFFFF contain bit 0x400 as well, so the bit test alone would take them for
    // refusals, although 0xFFFF means the program may start.
    return (answer & 0x400) != 0 && answer != 0x800 && answer != 0xFFFE && answer != 0xFFFF;
}

} // namespace taskbar
