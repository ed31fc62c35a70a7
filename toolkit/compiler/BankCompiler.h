// The bank compiler: a user bank ".94k" into a compiled bank ".94b". It maps the waves
// into sample pages (writing "map.ini"), walks the instrument list compiling every
// instrument and drum set into parameter pages with their relocations and program map,
// and assembles the result. The wave samples go from the source straight into the
// ".94b" (no sample image is written first), so the source must stay readable until
// Convert returns. Working files go to the working directory; they are removed when the
// compile succeeds and kept for inspection when it fails.
#pragma once

#include <cstdint>
#include <string>

#include "compiler/CompileOutput.h"
#include "format/ByteStream.h"

namespace toolkit {

constexpr std::size_t kCompiledInstruments = 600;
constexpr std::size_t kDrumKeyInstruments = 350;
constexpr std::size_t kAssignments = 500;  // of each kind

struct CompileSettings {
    std::string workDirectory;  // ends with a path separator, or is empty for the current one
    bool optimise = false;      // share identical tables within a page
    bool samples = true;        // copy wave data and write "SAMP"
    bool parameters = true;     // compile instruments and write "IMAP", "RLOC", "PARA"
};

class BankCompiler {
public:
    BankCompiler(CompileSettings settings, const CompileOutput& output);
    BankCompiler(const BankCompiler&) = delete;
    BankCompiler& operator=(const BankCompiler&) = delete;

    // Convert: compiles the open `source` into `outputPath`. `clip` cuts waves longer
    // than 0x3FFF0 samples; `blockSizeLimit` pads "PARA" to that many bytes. The
    // instrument percentage steps by `instrumentCount` lines (0: the index entries).
    // True on success; false after an error or when the progress receiver asked to stop.
    bool Convert(ByteSource& source, const std::string& outputPath, bool clip, std::uint32_t blockSizeLimit,
                 std::size_t instrumentCount = 0);

private:
    struct State;
    CompileSettings settings_;
    const CompileOutput& output_;
};

} // namespace toolkit
