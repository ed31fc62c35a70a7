/*
 * Works on plain bytes: one function lower-cases its by-value copy in place, the other cuts a path
 * after its last separator.
 */
#include "common/Text.h"

namespace common {

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/:");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

} // namespace common
