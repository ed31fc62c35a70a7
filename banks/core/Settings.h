// The bank manager's settings: every registry value it reads or writes, with its
// default, and the rules that read them. Reading goes through a reader the caller gives
// (the registry profile store in the program, a table in tests).
#pragma once

#include <functional>
#include <string>

namespace tessaly {

constexpr const char* kSettingsRoot = "SOFTWARE\\Torvane Corporation\\Quadrel Series\\Memory Manager";
constexpr const char* kMediaResourcesRoot = "System\\CurrentControlSet\\control\\MediaResources\\";

struct SSetting {
    const char* section;
    const char* name;
    const char* defaultValue;
};

// Values with fixed names.
namespace setting {
constexpr SSetting kDspDll{"General", "DSP Dll", ""};
constexpr SSetting kExpert{"General", "Expert", "No"};
constexpr SSetting kCustom94kDialog{"General", "Custom 94K Dialog", "No"};
constexpr SSetting kEditDrumsets{"General", "Edit Drumsets", "No"};
constexpr SSetting kMediaResourcesPath{"General", "Media Resources Path", "Ardel"};
constexpr SSetting kLast94bBank{"Last Files", "94B Bank", "bank4m.94b"};
constexpr SSetting kLast94kBank{"Last Files", "94K Bank", "bank4m.94b"};
constexpr SSetting kMidiOutSubName{"Midi Devices", "Internal Midi Out Device Sub Name", "No"};
constexpr SSetting kMidiInSubName{"Midi Devices", "Internal Midi In Device Sub Name", "No"};
constexpr SSetting kWaveOutSubName{"Wave Devices", "Internal Wave Out Device Sub Name", "No"};
constexpr SSetting kWaveInSubName{"Wave Devices", "Internal Wave In Device Sub Name", "No"};
constexpr SSetting kMidiIn{"Midi Devices", "Midi In", "No"};
constexpr SSetting kMidiOut{"Midi Devices", "Midi Out", "No"};
constexpr SSetting kDisplayMidiInEvents{"Midi Advanced Options", "Display Midi In Events", "No"};
constexpr SSetting kMouseKeyboardInternalOnly{"Midi Advanced Options", "Mouse Keyboard for Internal Synth. only", "Yes"};
constexpr SSetting kTransmitMidiClock{"Midi Advanced Options", "Transmit Midi Clock", "No"};
constexpr SSetting kCloseMidiPortInactive{"Midi Advanced Options", "Close Midi Port when Midi Panel not Active", "Yes"};
constexpr SSetting kDisplayVarsPrgChanges{"Memory Explorer", "Disaplay Vars. Prg. Chges.", "0"};
constexpr SSetting kCloseOnceBanksLoaded{"Startup Banks", "Close Once Banks Loaded", "No"};
constexpr SSetting kSound{"", "Sound", ""};  // under the media resources key
} // namespace setting

constexpr const char* kStartupSection = "Startup Banks";
constexpr const char* kStartupNone = "None";
constexpr const char* kStartupReserved = "Reserved";
constexpr int kSlotCount = 8;

// "Name Startup Bank Nb <slot>" and "Priority Startup Bank Nb <slot>".
std::string StartupNameKey(int slot);
std::string StartupPriorityKey(int slot);

// The guarded DSP entry points, in the order of their flags.
enum class EApi { BankLoad, BankUnload, BankPriority, BankGetCaps, FirmwareLoad, MemWrite, MemRead, MemGetMapAddress, UpLoad };
constexpr int kApiCount = 9;
constexpr const char* kApiProtectionSection = "APIs Protection";
// The value name of an entry point's flag, spelled as the settings spell it.
const char* ApiProtectionKey(EApi api);

// (section, name, default) -> value; an absent value gives the default.
using SettingReader = std::function<std::string(const char* section, const char* name, const char* defaultValue)>;

std::string Read(const SettingReader& reader, const SSetting& setting);
// A Yes/No value: exactly "Yes" is on, anything else is off.
bool ReadYes(const SettingReader& reader, const SSetting& setting);

// The nine guard flags: on unless the value exists and is exactly "No".
class CApiProtection {
public:
    CApiProtection();  // every flag on
    void Read(const SettingReader& reader);
    bool IsOn(EApi api) const;

private:
    bool on_[kApiCount];
};

// The configured start-up banks, slot 0 to 7.
struct SStartupBanks {
    std::string name[kSlotCount];  // path, "None" or "Reserved"
    int priority[kSlotCount] = {};
};
SStartupBanks ReadStartupBanks(const SettingReader& reader);
// (section, name, value): stores one value.
using SettingWriter = std::function<void(const char* section, const char* name, const std::string& value)>;
// Each slot's name and its priority as a decimal number ("Auto" is 65535).
void WriteStartupBanks(const SettingWriter& writer, const SStartupBanks& banks);
// No start-up bank: slot 0 "Reserved" and slots 1 to 7 "None".
bool NoStartupBankConfigured(const SStartupBanks& banks);

} // namespace tessaly
