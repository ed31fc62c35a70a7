// Small text rules shared by the formats and the programs.
#pragma once

#include <string>

namespace common {

// A copy with the ASCII capitals lower-cased; other bytes as they are.
std::string Lower(std::string text);

// The directory part of `path` up to and with its last separator ("\\", "/" or a drive
// colon); "" when there is none.
std::string DirectoryOf(const std::string& path);

} // namespace common
