/*
 * Reads strings and numbers from the registry profile store below root_; ReadString and ReadNumber
 * keep an absent value apart from an empty or zero one, while General puts the caller's default in
 * its place.
 */
#include "Settings.h"

#include <vector>

#include "Lumora.h"

namespace taskbar {

namespace {

constexpr size_t kValueBuffer = 512;

} // namespace

std::optional<std::string> CRegistrySettings::ReadString(const std::string& section, const char* name) const {
    char value[kValueBuffer];
    DWORD size = sizeof(value);
    if (!GetRegPrivateProfileString(section.c_str(), name, nullptr, value, &size, root_.c_str()))
        return std::nullopt;
    return std::string(value);
}

std::optional<uint32_t> CRegistrySettings::ReadNumber(const std::string& section, const char* name) const {
    DWORD value = 0;
    if (!GetRegPrivateProfileDWORD(section.c_str(), name, 0, &value, root_.c_str()))
        return std::nullopt;
    return value;
}

std::string CRegistrySettings::General(const char* name, const char* defaultText, size_t bufferSize) const {
    // The vector starts zeroed, so an untouched buffer reads as empty text; bufferSize must be at
    // least 1.
    std::vector<char> value(bufferSize);
    DWORD size = static_cast<DWORD>(value.size());
    GetRegPrivateProfileString(kGeneral, name, defaultText, value.data(), &size, root_.c_str());
    return value.data();
}

} // namespace taskbar
