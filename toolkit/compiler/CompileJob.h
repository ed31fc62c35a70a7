// One job of the toolkit's worker: the report "Report.txt" in the working directory, then
// the DLS extraction or the compile of a ".94k", chosen by the input's extension. The
// window messages and the thread around it belong to the library's worker object.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "compiler/BankCompiler.h"
#include "compiler/CompileOutput.h"
#include "compiler/WorkFile.h"
#include "format/ByteStream.h"

namespace toolkit {

struct JobSettings {
    std::string input;          // ".dls", ".sf2", ".rmi" or ".94k"
    std::string output;         // the ".94b" to produce
    std::string workDirectory;  // the input's directory, with its separator
    bool optimise = false;
    bool samples = true;
    bool parameters = true;
    std::uint32_t blockSizeLimit = 0;
    // A collection's bank must fit this much card memory (bytes; 0: not checked); with
    // fitWaves its waves are changed until it does, else a bank too big fails.
    std::uint64_t fitMemory = 0;
    bool fitWaves = false;
    // A collection's extracted ".94K" stays beside the output when the compile succeeds.
    bool keepDescription = false;
};

// Dls: a collection the extraction converts (".dls", ".sf2", or ".rmi" carrying a DLS
// collection); UserBank: a ".94k".
enum class InputKind { Dls, UserBank, Unknown };

// By the extension, compared without case.
InputKind ClassifyInput(const std::string& path);

class CompileJob;

// Turns the job's collection into a ".94k" and compiles it (through Convert); true on
// success.
using DlsExtraction = std::function<bool(CompileJob& job)>;

enum class JobResult { Succeeded, Failed, NoReport };

class CompileJob {
public:
    JobSettings& Settings() { return settings_; }
    const JobSettings& Settings() const { return settings_; }
    // Messages for the user and progress texts (which may stop the job).
    void SetMessages(MessageSink messages) { output_.messages = std::move(messages); }
    void SetProgress(ProgressSink progress) { output_.progress = std::move(progress); }
    // The extraction a ".dls" input runs; without one such a job fails.
    void SetDlsExtraction(DlsExtraction extraction) { dls_ = std::move(extraction); }
    const CompileOutput& Output() const { return output_; }
    // The card memory the last job's bank needed when it failed for being bigger than the
    // settings' fitMemory (the waves left as they were); 0 otherwise.
    std::uint64_t NeededMemory() const { return neededMemory_; }
    void SetNeededMemory(std::uint64_t bytes) { neededMemory_ = bytes; }

    // Creates the report, runs the job for the input's kind, closes the report. NoReport
    // when the report cannot be created (nothing else is done).
    JobResult Run();

    // Opens the input ".94k" and converts it: no clipping, the job's block size limit.
    bool Compile94K();

    // The compiler with the job's switches and working directory.
    bool Convert(ByteSource& source, const std::string& outputPath, bool clip, std::uint32_t blockSizeLimit,
                 std::size_t instrumentCount = 0);

    // Forgets the file names and the working directory.
    void ClearFileNames();

    // Removes "94L.tmp", "94i.tmp", "smp.tmp" and "Report.txt" from `directory` (empty
    // for the current directory).
    static void ClearFiles(const std::string& directory);

private:
    JobSettings settings_;
    CompileOutput output_;
    TextFile report_;
    DlsExtraction dls_;
    std::uint64_t neededMemory_ = 0;
};

} // namespace toolkit
