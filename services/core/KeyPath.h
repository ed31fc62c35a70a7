// Builds the registry key path of a profile value.
#pragma once

#include <optional>
#include <string>

namespace lumora {

constexpr size_t kMaxKeyPath = 2047;

// root when given and not empty, else settingsRoot; then "\\section" when the section is
// given and not empty. Empty optional when the path would exceed kMaxKeyPath characters.
std::optional<std::string> BuildKeyPath(const std::string& settingsRoot, const char* section, const char* root);

} // namespace lumora
