#include "Texts.h"

namespace ravelo {

std::string Text(UINT id) {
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
    return [](const char* section, const char* name, const char* defaultValue) {
        return ReadSetting(SSetting{section, name, defaultValue});
    };
}

std::string SystemErrorText(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                        reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = length && text ? std::string(text, length) : "error " + std::to_string(error);
    LocalFree(text);
    // The system's texts end in ".\r\n"; the console's own texts add their full stop.
    while (!result.empty() && (result.back() == '\r' || result.back() == '\n' || result.back() == ' '))
        result.pop_back();
    if (!result.empty() && result.back() == '.')
        result.pop_back();
    return result;
}

} // namespace ravelo
