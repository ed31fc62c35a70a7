// The one routine every message of Brisane.dll for the user goes through.
#pragma once

#include <string>

namespace toolkit {

// Passes the text to the routine the program set with SetToolkitMessageRoutine, or to
// the debugger output when there is none.
void ShowToolkitMessage(const std::string& text);

} // namespace toolkit
