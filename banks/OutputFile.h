// Files the bank manager writes for the user: written whole under a temporary name in
// the target's folder and put in the target's place only when complete, so a failed
// write leaves no half file and an existing target as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

bool WriteFileReplacing(const std::string& path, const void* data, size_t size);
// A text written with the system's line ends ("\r\n" for each "\n").
bool WriteTextFile(const std::string& path, const std::string& text);

} // namespace tessaly
