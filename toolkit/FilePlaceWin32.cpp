// The Windows file replacement: MoveFileEx replaces an existing target in one step; a
// failure is told in the system's words.
#include <windows.h>

#include <fw/SystemError.h>

#include "format/FilePlace.h"

namespace toolkit {

bool PutFileInPlace(const std::string& from, const std::string& to, std::string& error) {
    if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    error = fw::SystemErrorLine(::GetLastError());
    return false;
}

} // namespace toolkit
