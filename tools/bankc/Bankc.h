// bankc: compiles a user bank ".94k", or extracts and compiles a collection (DLS ".dls",
// SoundFont 2 ".sf2", or an RMI ".rmi" carrying a DLS collection), into a compiled bank
// ".94b" from the command line, for batch builds. The input's extension picks the road,
// as in the worker. Progress goes on one updating line on a terminal, one line a step
// elsewhere; the job's report follows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compiler/CompileJob.h"

namespace bankc {

constexpr int kCompiled = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

extern const char* const kUsageText;

// Reads the switches (--optimise, --no-samples, --no-parameters, --block-size BYTES,
// --keep-description, --fit-memory SIZE) and the two paths. False, with `error`, for anything else.
bool ParseArguments(const std::vector<std::string>& args, toolkit::JobSettings& settings, std::string& error);

using Writer = std::function<void(const std::string&)>;

// Milliseconds from any start; the terminal's progress line is paced by it.
using Clock = std::function<std::uint64_t()>;

// Runs the command line ("unpack BANK.94k FOLDER" unpacks a description, Unpack.h):
// progress to `out` (a terminal when `terminal` is set), the
// report (or what went wrong) to `err`. Returns kCompiled, kFailed or kUsage. A compile
// that succeeds leaves no working files. `clock` (empty: the system's) paces the
// terminal's progress line.
int Run(const std::vector<std::string>& args, const Writer& out, const Writer& err, bool terminal = true,
        Clock clock = Clock());

} // namespace bankc
