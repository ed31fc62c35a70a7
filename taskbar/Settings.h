// The taskbar manager's settings in the registry profile store.
#pragma once

#include <string>

#include "core/MenuEntries.h"

namespace taskbar {

constexpr char kSettingsRoot[] = "SOFTWARE\\Torvane Corporation\\Quadrel Series\\Taskbar-Icon";
constexpr char kGeneral[] = "General";
constexpr char kNoProgramGroup[] = "No Main Program Found Found";

// Values below an explicit root; "" is the process-wide settings root.
class CRegistrySettings : public SettingsSource {
public:
    explicit CRegistrySettings(std::string root = "") : root_(std::move(root)) {}

    std::optional<std::string> ReadString(const std::string& section, const char* name) const override;
    std::optional<uint32_t> ReadNumber(const std::string& section, const char* name) const override;

    // A "General" value, or the default when it is absent; bufferSize bounds what is read.
    std::string General(const char* name, const char* defaultText, size_t bufferSize = 512) const;

private:
    std::string root_;
};

} // namespace taskbar
