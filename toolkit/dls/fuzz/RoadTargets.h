// Fuzz targets of the toolkit's two whole roads, as the worker runs them on files: a
// ".94k" compiled with samples and parameters, and a DLS collection extracted and
// compiled into a ".94b". Each run works in a folder of its own process, emptied after
// every input.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FuzzTarget.h"
#include "common/ByteOrder.h"

namespace toolkit::fuzz {

// The input as a ".94k": returns whether it compiled; a compiled bank must keep every
// rule of the format (CheckCompiledBank), and a failure must leave no ".94b".
bool CompileUserBank(const std::uint8_t* data, std::size_t size);
// The input as a ".dls": the same for the extraction and compile.
bool DlsRoad(const std::uint8_t* data, std::size_t size);

using fuzz_support::Target;

const std::vector<Target>& RoadTargets();

// Inputs the named target accepts, each with a file name.
std::vector<std::pair<std::string, common::Bytes>> RoadSeeds(const std::string& target);

} // namespace toolkit::fuzz
