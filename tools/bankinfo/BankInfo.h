// The text bankinfo prints for a compiled bank.
#pragma once

#include <string>

#include "format/Bank94b.h"

namespace bankinfo {

// The bank's name, flag, program map, relocation counts by kind (each relocation too
// when `relocations` is set), and the sizes and pages of PARA and SAMP.
std::string Describe(const toolkit::CompiledBank& bank, std::uint64_t fileSize, bool relocations);

// Reads, validates and describes the file; false with `text` holding the error.
bool DescribeFile(const std::string& path, bool relocations, std::string& text);

// Checks the file against every rule of the compiled bank format (CheckCompiledBank);
// false with `text` naming the first rule broken and its offset.
bool CheckFile(const std::string& path, std::string& text);

} // namespace bankinfo
