// Fuzz targets of the console's two file readers and their seed inputs. Each target
// returns whether the input was accepted and checks what the code promised; a broken
// promise aborts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FuzzTarget.h"

namespace ravelo::fuzz {

// A presets file: only whole records count; every record's name has at most 15
// characters and every control it sends is in range; the file serialises, parses back
// to the same records and survives the page's moves, deletes and appends.
bool PresetsFile(const std::uint8_t* data, std::size_t size);
// A "Qdrl.dat": every converted record holds every field inside its range and a name of
// at most 14 characters; the count follows the length.
bool EarlierPresetsFile(const std::uint8_t* data, std::size_t size);

using fuzz_support::Target;

const std::vector<Target>& Targets();

// Valid inputs for the named target, each with a file name.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Seeds(const std::string& target);

} // namespace ravelo::fuzz
