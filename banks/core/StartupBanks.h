// The start-up banks dialog's working copy of the eight start-up slots and the rules it
// edits them by. After every change the slots are compacted: the configured ones first,
// in their order, the "None" slots last.
#pragma once

#include <string>

#include "core/Settings.h"

namespace tessaly {

// "Auto": the bank keeps its own priority when it is loaded; stored as 65535.
constexpr int kAutoPriority = 0xFFFF;

// The outcome of an edit; anything but Done leaves the slots as they were.
enum class EStartupEdit {
    Done,
    Full,          // 8 slots in use
    NoSelection,   // no row, or a row that is no bank for the command
    DefaultBank,   // the default GM/GS bank cannot be deleted
};

class CStartupBanks {
public:
    // The slots as read, compacted.
    explicit CStartupBanks(const SStartupBanks& read);

    const SStartupBanks& Slots() const { return slots_; }
    int Count() const;
    // Slot 0 is not the default GM/GS bank.
    bool DefaultBankOff() const { return slots_.name[0] != kStartupReserved; }

    // The lower-cased path, in the first free slot, with the "Auto" priority.
    EStartupEdit Add(const std::string& path);
    EStartupEdit Delete(int slot);
    // Only a configured bank file has a priority to change.
    EStartupEdit SetPriority(int slot, int priority);
    // Slot 0 loses the default bank.
    void TurnDefaultBankOff();
    // Every slot moves one place down and slot 0 takes the default bank.
    EStartupEdit TurnDefaultBankOn();

    // The two texts of a slot's row: "%s (%d)" with the path, the default bank text or
    // the none text; "--" for "None" and "Reserved", the auto text, or the priority.
    std::string RowName(int slot, const std::string& defaultBankText, const std::string& noneText) const;
    std::string RowPriority(int slot, const std::string& autoText) const;
    // Whether a slot holds a bank file (neither "None" nor "Reserved").
    bool IsBankFile(int slot) const;

private:
    void Compact();

    SStartupBanks slots_;
};

// Where the file dialog of "Add" starts for a slot's name: a path gives its folder and
// file name; anything else "c:\" and no name.
struct SAddDialogStart {
    std::string folder;
    std::string fileName;
};
SAddDialogStart AddDialogStart(const std::string& name);

} // namespace tessaly
