/*
 * Turns a bar-separated filter into the null-separated list, closed by an extra null, that Windows
 * file dialogs take.
 */
#include <fw/FileFilter.h>

#include <vector>

namespace fw {

std::string MakeFilterList(const std::string& filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= filter.size()) {
        size_t bar = filter.find('|', start);
        std::string part = filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        // An empty part ends the scan, so "A|*.a||" yields just "A" and "*.a".
        if (part.empty())
            break;
        parts.push_back(part);
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::string list;
    // Parts are taken in pairs; a last one without a partner is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        list += parts[i];
        list += '\0';
        list += parts[i + 1];
        list += '\0';
    }
    if (!list.empty())
        list += '\0';
    return list;
}

} // namespace fw
