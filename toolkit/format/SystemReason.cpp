/*
 * Gives the C library's text for an errno value, copied into a string.
 */
#include <cstring>

#include "format/FilePlace.h"

namespace toolkit {

std::string SystemReason(int error) { return std::strerror(error); }

} // namespace toolkit
