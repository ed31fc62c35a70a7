/*
 * Wraps the string table, message box and registry profile calls so that callers handle plain
 * std::string values.
 */
#include "Texts.h"

namespace ravelo {

std::string Text(UINT id) {
    // Zeroed first, so a load that writes nothing yields an empty string.
    char text[2048] = {};
    LoadStringTableW32(text, id);
    return text;
}

int ShowMessage(const std::string& text, UINT style) {
    return CustomAfxMessageBox(kApplicationId, fw::CString(text), style, 0);
}

std::string ReadSetting(const SSetting& setting) {
    char value[256] = {};
    DWORD size = sizeof(value);
    GetRegPrivateProfileString(setting.section, setting.name, setting.defaultValue, value, &size, nullptr);
    return value;
}

void WriteSetting(const SSetting& setting, const std::string& value) {
    WriteRegPrivateProfileString(setting.section, setting.name, value.c_str(), nullptr);
}

SettingReader RegistryReader() {
    // The reader holds no state: each call goes back to the store.
    return [](const char* section, const char* name, const char* defaultValue) {
        return ReadSetting(SSetting{section, name, defaultValue});
    };
}

} // namespace ravelo
