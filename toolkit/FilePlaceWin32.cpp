// The Windows file replacement: MoveFileEx replaces an existing target in one step; the
// system's text for a failure comes from FormatMessage.
#include <windows.h>

#include "format/FilePlace.h"

namespace toolkit {

bool PutFileInPlace(const std::string& from, const std::string& to, std::string& error) {
    if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    char text[512] = "";
    const DWORD code = ::GetLastError();
    if (::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                         sizeof text, nullptr) == 0)
        wsprintfA(text, "error %lu", code);
    error = text;
    // The system's texts end with a line break.
    while (!error.empty() && (error.back() == '\n' || error.back() == '\r'))
        error.pop_back();
    return false;
}

} // namespace toolkit
