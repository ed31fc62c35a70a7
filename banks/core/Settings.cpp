/*
 * Turns stored setting strings into usable values and back: Yes/No values, the guard flags of the
 * DSP entry points and the start-up slots. Storage is reached through the reader and writer
 * callbacks passed in, so nothing here touches the registry itself. The slot key names come from
 * the same two functions in both directions, which keeps what WriteStartupBanks stores readable by
 * ReadStartupBanks.
 */
#include "Settings.h"

#include "CommandLine.h"

namespace tessaly {

std::string StartupNameKey(int slot) { return "Name Startup Bank Nb " + std::to_string(slot); }
std::string StartupPriorityKey(int slot) { return "Priority Startup Bank Nb " + std::to_string(slot); }

const char* ApiProtectionKey(EApi api) {
    // The position of a key is its EApi value, so a new enumerator needs its key at the same
    // place. The spelling is the stored value name; changing one would cut off settings already
    // saved under it.
    static const char* const keys[kApiCount] = {"Bank Load API",     "Bank UnLoad API", "Bank Priority API",
                                                "Bank GetCaps API",  "Firmware Load API", "MemWrite API",
                                                "MemRead API",       "MemGetMapAdress API", "UpLoad API"};
    const int index = static_cast<int>(api);
    return index >= 0 && index < kApiCount ? keys[index] : "";
}

std::string Read(const SettingReader& reader, const SSetting& setting) {
    return reader(setting.section, setting.name, setting.defaultValue);
}

bool ReadYes(const SettingReader& reader, const SSetting& setting) { return Read(reader, setting) == "Yes"; }

CApiProtection::CApiProtection() {
    for (bool& flag : on_)
        flag = true;
}

void CApiProtection::Read(const SettingReader& reader) {
    // The default is anything but "No", so an absent value leaves the guard on.
    for (int i = 0; i < kApiCount; ++i)
        on_[i] = reader(kApiProtectionSection, ApiProtectionKey(static_cast<EApi>(i)), "Yes") != "No";
}

bool CApiProtection::IsOn(EApi api) const {
    const int index = static_cast<int>(api);
    // A value outside the table counts as guarded. The range tests come first so that on_ is not
    // indexed with it.
    return index < 0 || index >= kApiCount || on_[index];
}

SStartupBanks ReadStartupBanks(const SettingReader& reader) {
    SStartupBanks banks;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        banks.name[slot] = reader(kStartupSection, StartupNameKey(slot).c_str(), kStartupNone);
        banks.priority[slot] = DecimalPrefix(reader(kStartupSection, StartupPriorityKey(slot).c_str(), "0"));
    }
    return banks;
}

void WriteStartupBanks(const SettingWriter& writer, const SStartupBanks& banks) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        writer(kStartupSection, StartupNameKey(slot).c_str(), banks.name[slot]);
        writer(kStartupSection, StartupPriorityKey(slot).c_str(), std::to_string(banks.priority[slot]));
    }
}

bool NoStartupBankConfigured(const SStartupBanks& banks) {
    if (banks.name[0] != kStartupReserved)
        return false;
    for (int slot = 1; slot < kSlotCount; ++slot)
        if (banks.name[slot] != kStartupNone)
            return false;
    return true;
}

} // namespace tessaly
