/*
 * Edits an in-memory copy of the start-up slots and renders their rows as text; storing the result
 * is left to the caller, who takes it from Slots(). Compact() keeps the used slots in one run from
 * slot 0, so Count() is also the index of the first free slot. "Reserved" counts as used there,
 * but it is no bank file and takes no priority.
 */
#include "StartupBanks.h"

#include <utility>

#include "BankSlots.h"

namespace tessaly {

CStartupBanks::CStartupBanks(const SStartupBanks& read) : slots_(read) { Compact(); }

void CStartupBanks::Compact() {
    for (int k = 0; k < kSlotCount; ++k) {
        if (slots_.name[k] != kStartupNone)
            continue;
        // Swapping in the first used slot after the hole keeps the order: None, A, None, B becomes
        // A, None, None, B at k = 0 and A, B, None, None at k = 1.
        for (int later = k + 1; later < kSlotCount; ++later) {
            if (slots_.name[later] == kStartupNone)
                continue;
            std::swap(slots_.name[k], slots_.name[later]);
            std::swap(slots_.priority[k], slots_.priority[later]);
            break;
        }
    }
}

int CStartupBanks::Count() const {
    int count = 0;
    for (const std::string& name : slots_.name)
        count += name != kStartupNone ? 1 : 0;
    return count;
}

bool CStartupBanks::IsBankFile(int slot) const {
    return slot >= 0 && slot < kSlotCount && slots_.name[slot] != kStartupNone &&
           slots_.name[slot] != kStartupReserved;
}

EStartupEdit CStartupBanks::Add(const std::string& path) {
    const int count = Count();
    if (count >= kSlotCount)
        return EStartupEdit::Full;
    slots_.name[count] = Lower(path);
    slots_.priority[count] = kAutoPriority;
    Compact();
    return EStartupEdit::Done;
}

EStartupEdit CStartupBanks::Delete(int slot) {
    if (slot < 0 || slot >= kSlotCount)
        return EStartupEdit::NoSelection;
    if (slots_.name[slot] == kStartupReserved)
        return EStartupEdit::DefaultBank;
    slots_.name[slot] = kStartupNone;
    Compact();
    return EStartupEdit::Done;
}

EStartupEdit CStartupBanks::SetPriority(int slot, int priority) {
    if (!IsBankFile(slot))
        return EStartupEdit::NoSelection;
    slots_.priority[slot] = priority;
    return EStartupEdit::Done;
}

void CStartupBanks::TurnDefaultBankOff() {
    if (slots_.name[0] == kStartupReserved)
        slots_.name[0] = kStartupNone;
    Compact();
}

EStartupEdit CStartupBanks::TurnDefaultBankOn() {
    if (Count() >= kSlotCount)
        return EStartupEdit::Full;
    Compact();
    // Copying from the top down moves each slot before it is overwritten. Slot 7 is free here,
    // because fewer than eight slots are in use and they sit first.
    for (int k = kSlotCount - 1; k > 0; --k) {
        slots_.name[k] = slots_.name[k - 1];
        slots_.priority[k] = slots_.priority[k - 1];
    }
    slots_.name[0] = kStartupReserved;
    slots_.priority[0] = 0;
    return EStartupEdit::Done;
}

std::string CStartupBanks::RowName(int slot, const std::string& defaultBankText, const std::string& noneText) const {
    const std::string& name = slots_.name[slot];
    const std::string& shown = name == kStartupReserved ? defaultBankText : name == kStartupNone ? noneText : name;
    return Format("%s (%d)", shown.c_str(), slot);
}

std::string CStartupBanks::RowPriority(int slot, const std::string& autoText) const {
    if (!IsBankFile(slot))
        return "--";
    if (slots_.priority[slot] == kAutoPriority)
        return autoText;
    return Format("%d", slots_.priority[slot]);
}

SAddDialogStart AddDialogStart(const std::string& name) {
    if (name == kStartupNone || name == kStartupReserved || name.empty())
        return {"c:\\", ""};
    const size_t separator = name.find_last_of('\\');
    if (separator == std::string::npos)
        return {"", name};
    return {name.substr(0, separator + 1), name.substr(separator + 1)};
}

} // namespace tessaly
