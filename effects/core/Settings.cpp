/*
 * Turns the text that a reader returns into flags, numbers and paths. Defaults are text as well,
 * so they pass through the same conversions as stored values.
 */
#include "core/Settings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/PresetImage.h"

namespace ravelo {

std::string Read(const SettingReader& reader, const SSetting& setting) {
    return reader(setting.section, setting.name, setting.defaultValue);
}

bool ReadYes(const SettingReader& reader, const SSetting& setting) { return Read(reader, setting) == "Yes"; }

int32_t DecimalValue(const std::string& text) {
    errno = 0;
    // Parsing stops at the first character that is not a digit, so "12abc" gives 12. The wider
    // type lets "3000000000" arrive whole, to be held to INT32_MAX below.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t ReadNumber(const SettingReader& reader, const SSetting& setting) {
    return DecimalValue(Read(reader, setting));
}

std::string PresetsFilePath(const SettingReader& reader) {
    return Read(reader, setting::kDataPath) + "\\" + kPresetsFileName;
}

std::string FactoryPresetsFilePath(const SettingReader& reader) {
    return Read(reader, setting::kDataPath) + "\\" + kFactoryPresetsFileName;
}

// Dividing by 10.0 keeps the fraction: "25" gives 2.5.
double FontDivider(const SettingReader& reader) { return ReadNumber(reader, setting::kFontSizeDivider) / 10.0; }

bool IsBootUp(const std::string& commandLine) { return commandLine.find("/BOOTUP") != std::string::npos; }

} // namespace ravelo
