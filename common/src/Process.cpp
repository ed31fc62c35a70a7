/*
 * Asks the C runtime on Windows, or POSIX elsewhere, for the id and converts the signed result.
 */
#include "common/Process.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace common {

unsigned long CurrentProcessId() {
#ifdef _WIN32
    return static_cast<unsigned long>(_getpid());
#else
    return static_cast<unsigned long>(getpid());
#endif
}

} // namespace common
