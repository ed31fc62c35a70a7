// The effects console's settings: every registry value it reads or writes, with its
// default, under one root. They are read anew at every use through a reader the caller
// gives (the registry profile store in the program, a table in tests); nothing is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ravelo {

constexpr const char* kSettingsRoot = "SOFTWARE\\Torvane Corporation\\Quadrel Series\\Effects Manager";

struct SSetting {
    const char* section;
    const char* name;
    const char* defaultValue;
};

// The default of a device sub-name nobody set.
constexpr const char* kNoDeviceFound = "No Wave Device found...";
// "Wave Device Index" when the index comes from the device's name.
constexpr int32_t kIndexFromName = 0xFFFF;

namespace setting {
constexpr SSetting kDspDll{"General", "DSP Dll", ""};
constexpr SSetting kFontName{"General", "Font Name", "Arial"};
constexpr SSetting kFontSizeDivider{"General", "Font Size x10 Devider", "30"};
constexpr SSetting kDataPath{"General", "Data Path", ""};
constexpr SSetting kSoundPath{"General", "Sound Path", ""};
constexpr SSetting kZembraPath{"General", "Zembra Path", "c:\\Vardo"};
constexpr SSetting kAskIfModified{"General", "Ask If Preset Modified", "Yes"};
constexpr SSetting kBootPreset{"General", "Boot Preset", "-1"};
constexpr SSetting kLoadBootPreset{"General", "Load Boot Preset", "No"};
constexpr SSetting kAllowFourSpeakerMode{"General", "Allow 4 Speak Mode For Wave", "No"};
constexpr SSetting kApplyWaveAssignment{"General", "Apply Wave Assignment in 4 Speakers", "No"};
constexpr SSetting kMixerSubName{"Control Ids", "DSP Mixer Device Sub Name", kNoDeviceFound};
constexpr SSetting kMasterVolumeId{"Control Ids", "Master Volume ID", "-1"};
constexpr SSetting kLineVolumeId{"Control Ids", "Line Volume ID", "-1"};
constexpr SSetting kMidiVolumeId{"Control Ids", "Midi Volume ID", "-1"};
constexpr SSetting kMasterMono{"Control Ids", "Master Mono", "No"};
constexpr SSetting kLineMono{"Control Ids", "Line Mono", "No"};
constexpr SSetting kMidiMono{"Control Ids", "Midi Mono", "No"};
constexpr SSetting kWaveSubName{"Surround", "Wave Device Sub Name", kNoDeviceFound};
constexpr SSetting kWaveDeviceIndex{"Surround", "Wave Device Index", "65535"};
constexpr SSetting kMidiOutSubName{"Devices", "Internal Midi Out Device Sub Name", "No"};
constexpr SSetting kMidiInSubName{"Devices", "Internal Midi In Device Sub Name", "No"};
constexpr SSetting kWaveOutSubName{"Devices", "Internal Wave Out Device Sub Name", "No"};
constexpr SSetting kWaveInSubName{"Devices", "Internal Wave In Device Sub Name", "No"};
} // namespace setting

// (section, name, default) -> value; an absent value gives the default.
using SettingReader = std::function<std::string(const char* section, const char* name, const char* defaultValue)>;

std::string Read(const SettingReader& reader, const SSetting& setting);
// Exactly "Yes" is on; anything else, "yes" included, is off.
bool ReadYes(const SettingReader& reader, const SSetting& setting);
// A decimal value: optional blanks and sign, then digits; anything else gives 0.
int32_t ReadNumber(const SettingReader& reader, const SSetting& setting);
int32_t DecimalValue(const std::string& text);

// The presets file and the factory file: the "Data Path" folder, a backslash, the name.
std::string PresetsFilePath(const SettingReader& reader);
std::string FactoryPresetsFilePath(const SettingReader& reader);

// "Font Size x10 Devider" / 10.
double FontDivider(const SettingReader& reader);

// The only switch: "/BOOTUP" anywhere in the command line, case-sensitive.
bool IsBootUp(const std::string& commandLine);

} // namespace ravelo
