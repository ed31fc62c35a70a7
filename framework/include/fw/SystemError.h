// The system's text for an error code (GetLastError's), for the messages that report it.
#pragma once

#include <windows.h>

#include <string>

namespace fw {

// The text as the system gives it, its sentences ending in ".\r\n"; empty when the
// system has none for `code`.
std::string SystemErrorText(DWORD code);

// The text without its line break, for a message that goes on after it; with
// `dropFullStop` also without blanks at its end and its final full stop, for a message
// that adds its own. "error <code>" when the system has none.
std::string SystemErrorLine(DWORD code, bool dropFullStop = false);

} // namespace fw
