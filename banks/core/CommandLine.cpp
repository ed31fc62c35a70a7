/*
 * Turns the program's command line into a start-up request. ParseCommandLine looks for each switch
 * by substring, takes its raw text from SwitchValue and converts a priority with DecimalPrefix.
 * Absent switches leave the request's defaults in place.
 */
#include "CommandLine.h"

#include <cstring>
#include <limits>

namespace tessaly {

bool HasSwitch(const std::string& commandLine, const char* name) {
    return commandLine.find(name) != std::string::npos;
}

std::string SwitchValue(const std::string& commandLine, const char* name) {
    const size_t at = commandLine.find(name);
    if (at == std::string::npos)
        return std::string();
    // Skips one separator: "/LOADBANK=C:\piano.94b/EMPTYMEM" yields "C:\piano.94b". A blank before
    // the next slash would stay in the value.
    const size_t start = at + std::strlen(name) + 1;
    if (start >= commandLine.size())
        return std::string();
    const size_t end = commandLine.find('/', start);
    return commandLine.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int32_t DecimalPrefix(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping on each digit keeps the 64-bit value from overflowing on long input. The cap is
        // 2147483648, one above the largest int32_t, so that the smallest negative number can
        // still be reached.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            value = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    }
    if (negative)
        return static_cast<int32_t>(-value);
    return value > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                        : static_cast<int32_t>(value);
}

SStartupRequest ParseCommandLine(const std::string& commandLine) {
    SStartupRequest request;
    if (HasSwitch(commandLine, "/LOADBANK")) {
        request.bankPath = SwitchValue(commandLine, "/LOADBANK");
        // Without this switch the priority stays -1; with it but without digits it becomes 0.
        if (HasSwitch(commandLine, "/PRIORITY"))
            request.priority = DecimalPrefix(SwitchValue(commandLine, "/PRIORITY"));
    }
    request.emptyMemory = HasSwitch(commandLine, "/EMPTYMEM");
    request.bootUp = HasSwitch(commandLine, "/BOOTUP");
    return request;
}

} // namespace tessaly
