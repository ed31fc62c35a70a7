// The running process's id, for names that keep one process's temporary files apart
// from those of another run on the same machine.
#pragma once

namespace common {

unsigned long CurrentProcessId();

} // namespace common
