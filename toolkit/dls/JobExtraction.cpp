/*
 * Builds a callable that runs one bank extraction inside a compile job. Hooks tie the extractor to
 * that job and hold it by reference, so they serve only while the job is alive.
 */
#include "dls/JobExtraction.h"

#include "dls/Extraction.h"

namespace toolkit::dls {

DlsExtraction JobExtraction() {
    return [](CompileJob& job) {
        ExtractionHooks hooks;
        // Shown and written to the job's report, like the compiler's own errors.
        hooks.messages = job.Output().Errors();
        hooks.notes = [&job](const std::string& text) { job.Output().Note(text + "\n"); };
        // The answer is inverted: a false from the job's Progress reaches the extractor as true.
        hooks.progress = [&job](const std::string& text, std::uint32_t) { return !job.Output().Progress(text); };
        hooks.compile = [&job](ByteSource& bank, const std::string& outputPath, std::size_t instruments) {
            return job.Convert(bank, outputPath, true, 0, instruments);
        };
        hooks.fitMemory = job.Settings().fitMemory;
        hooks.fitWaves = job.Settings().fitWaves;
        hooks.keepBank = job.Settings().keepDescription;
        DlsExtractor extractor(hooks);
        const bool ok = extractor.Xtractbank(job.Settings().input, job.Settings().output) == 1;
        // Passed on after a failed extraction too, as the outcome is already held in ok.
        job.SetNeededMemory(extractor.NeededMemory());
        return ok;
    };
}

} // namespace toolkit::dls
