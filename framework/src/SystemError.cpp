/*
 * Turns a system error code into text: the system's own message with its end trimmed, or "error"
 * and the number when there is no message.
 */
#include <fw/SystemError.h>

namespace fw {

std::string SystemErrorText(DWORD code) {
    char* text = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = length && text ? std::string(text, length) : std::string();
    ::LocalFree(text);
    return result;
}

std::string SystemErrorLine(DWORD code, bool dropFullStop) {
    std::string line = SystemErrorText(code);
    if (line.empty())
        return "error " + std::to_string(code);
    // If nothing but trimmed characters remain, npos + 1 is 0 and the whole line is erased. With
    // dropFullStop, "Access denied.\r\n" becomes "Access denied".
    line.erase(line.find_last_not_of(dropFullStop ? "\r\n " : "\r\n") + 1);
    if (dropFullStop && !line.empty() && line.back() == '.')
        line.pop_back();
    return line;
}

} // namespace fw
