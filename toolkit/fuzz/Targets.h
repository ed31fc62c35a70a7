// Fuzz targets of the toolkit's readers of outside files, and their seed inputs. Each
// target returns whether the reader accepted the input and checks, on acceptance, what
// the reader promised (offsets inside the input, round trips); a broken promise aborts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FuzzTarget.h"

#include "common/ByteOrder.h"

namespace toolkit::fuzz {

bool UserBank(const std::uint8_t* data, std::size_t size);      // chunk container and ".94k"
bool List(const std::uint8_t* data, std::size_t size);          // ".94l" parser
bool Instrument(const std::uint8_t* data, std::size_t size);    // ".94i" record scanner
bool Wave(const std::uint8_t* data, std::size_t size);          // byte 0 kind, bytes 1-8 range, then the file
bool MapFile(const std::uint8_t* data, std::size_t size);       // "map.ini" reader
bool CompiledBank(const std::uint8_t* data, std::size_t size);  // ".94b" reader

using fuzz_support::Target;

const std::vector<Target>& Targets();

// Valid inputs for the named target, each with a file name.
std::vector<std::pair<std::string, common::Bytes>> Seeds(const std::string& target);

} // namespace toolkit::fuzz
