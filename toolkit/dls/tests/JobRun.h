// A whole conversion in a test's folder through the compile job with the DLS extraction,
// as bankc and the bank manager run it: what the job said and the bank it wrote, checked.
#pragma once

#include <string>
#include <vector>

#include "common/Text.h"
#include "compiler/CompileJob.h"
#include "dls/JobExtraction.h"
#include "format/Bank94b.h"
#include "tests/TestFiles.h"

namespace toolkit::dls::testing {

struct JobRun {
    JobResult result = JobResult::Failed;
    std::vector<std::string> messages;
    std::vector<std::string> progress;
    bool checked = false;  // the output passed the full check of a compiled bank
    std::string checkError;
    CompiledBank bank;

    std::string FirstMessage() const { return messages.empty() ? "" : messages[0]; }
};

// Converts dir/`input` into dir/`output`; `optimise` is the job's table sharing.
inline JobRun RunJob(const toolkit::testing::TempDir& dir, const std::string& input, const std::string& output,
                     bool optimise = false) {
    JobRun run;
    CompileJob job;
    job.Settings().input = dir.File(input);
    job.Settings().output = dir.File(output);
    job.Settings().workDirectory = common::DirectoryOf(dir.File("x"));
    job.Settings().optimise = optimise;
    job.SetMessages([&run](const std::string& t) { run.messages.push_back(t); });
    job.SetProgress([&run](const std::string& t) {
        run.progress.push_back(t);
        return false;
    });
    job.SetDlsExtraction(JobExtraction());
    run.result = job.Run();
    const common::Bytes compiled = toolkit::testing::ReadFileBytes(dir.File(output));
    run.checked = CheckCompiledBank(compiled.data(), compiled.size(), output, run.bank, run.checkError);
    return run;
}

} // namespace toolkit::dls::testing
