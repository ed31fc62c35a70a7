// Files the toolkit writes are made under a temporary name and put in place when whole,
// so that a failure never leaves a partial file where the user's was. The system's own
// words for what went wrong go into the messages.
#pragma once

#include <string>

namespace toolkit {

// Puts file `from` in the place of file `to` in one step, replacing `to` when it
// exists. False, with the system's error text in `error`, when `to` is left as it was.
bool PutFileInPlace(const std::string& from, const std::string& to, std::string& error);

// The system's text for the C library error `error` (an errno value).
std::string SystemReason(int error);

} // namespace toolkit
