/*
 * Joins a root and an optional section into one bounded registry path.
 */
#include "KeyPath.h"

namespace lumora {

std::optional<std::string> BuildKeyPath(const std::string& settingsRoot, const char* section, const char* root) {
    std::string path = (root && *root) ? std::string(root) : settingsRoot;
    if (section && *section) {
        path += '\\';
        path += section;
    }
    // Checked after joining, so root, backslash and section count together; exactly 2047 still
    // passes.
    if (path.size() > kMaxKeyPath)
        return std::nullopt;
    return path;
}

} // namespace lumora
