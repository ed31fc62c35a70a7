// The compiler tests' compile run, which keeps what the compiler reports, the check
// every compiled bank must pass, and the kit's names as the tests in `toolkit` use them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BankFixtures.h"
#include "TestFiles.h"
#include "compiler/BankCompiler.h"
#include "compiler/CompileOutput.h"
#include "format/Bank94b.h"

namespace toolkit::testing {

// A text file the compiler wrote, with the system's line ends read back as '\n'.
std::string ReadTextFile(const std::string& path);

struct CompileRun {
    bool ok = false;
    std::vector<std::string> messages;
    std::string report;
    std::vector<std::string> progress;
    std::string mapIni;  // as it was before the working files were removed
    std::string log;
    common::Bytes bank;
    CompiledBank parsed;
    std::vector<std::uint16_t> para;  // the PARA data as words
    std::vector<std::uint16_t> samp;  // the SAMP data as words

    bool Said(const std::string& text) const;
};

struct RunOptions {
    bool optimise = false;
    bool samples = true;
    bool parameters = true;
    bool clip = false;
    std::uint32_t blockSizeLimit = 0;
    std::string stopAt;  // progress text (prefix) at which the receiver asks to stop
};

// Compiles `source` in `dir` to "bank.94b"; a compiled bank is read back with the
// format reader and must pass the invariants.
CompileRun RunCompile(const TempDir& dir, const common::Bytes& source, const RunOptions& options = {});

// Every relocation addresses a word of PARA (the reader checks it); every kind-0 word
// points inside its own page's data; every sample address field points into a wave of
// "map.ini" that lies in SAMP.
void ExpectBankInvariants(const CompileRun& run);

} // namespace toolkit::testing

namespace toolkit {

// A `using namespace` would clash with GoogleTest's own `testing` inside `toolkit`.
using testing::BuildMins;
using testing::BuildUserBank;
using testing::CompileRun;
using testing::InstrumentFile;
using testing::MakeInstrument;
using testing::MakeWave;
using testing::ReadFileBytes;
using testing::ReferenceTo;
using testing::RunCompile;
using testing::RunOptions;
using testing::Split;
using testing::TempDir;
using testing::WaveFile;
using testing::WriteFile;

} // namespace toolkit
