// The native build's file replacement: rename replaces an existing target in one step.
#include "format/FilePlace.h"

#include <cerrno>
#include <cstdio>

namespace toolkit {

bool PutFileInPlace(const std::string& from, const std::string& to, std::string& error) {
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    error = SystemReason(errno);
    return false;
}

} // namespace toolkit
