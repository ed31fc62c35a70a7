/*
 * Runs a whole compile on real files for each input and checks what it leaves on disk. Both
 * targets go through RunJob, which empties the process's folder, writes the input there, runs a
 * CompileJob and then compares the job's result with the presence of the output file. A bank that
 * was written is read back and put through CheckCompiledBank. The DLS road differs only in its
 * input name and in the extraction step given to the job.
 */
#include "RoadTargets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "BankFixtures.h"
#include "DlsTarget.h"
#include "common/Process.h"
#include "compiler/CompileJob.h"
#include "dls/JobExtraction.h"
#include "format/Bank94b.h"
#include "format/ByteStream.h"

namespace toolkit::fuzz {

using fuzz_support::Check;

namespace {

// The folder of this process's runs, removed at exit.
class RunFolder {
public:
    // The process id in the name keeps fuzzers running side by side out of each other's files.
    RunFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("quadrel_fuzz_road_" + std::to_string(common::CurrentProcessId()))) {
        std::filesystem::create_directories(path_);
    }
    ~RunFolder() {
        // The error code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const char* name) const { return (path_ / name).string(); }
    // Empties the folder for the next input.
    void Clear() const {
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            std::filesystem::remove_all(entry.path());
    }

private:
    std::filesystem::path path_;
};

const RunFolder& Folder() {
    // Created on first use and removed at normal exit. An abort runs no destructors, so the files
    // of a failing input stay behind.
    static const RunFolder folder;
    return folder;
}

bool RunJob(const std::uint8_t* data, std::size_t size, const char* inputName, bool dls) {
    const RunFolder& folder = Folder();
    // Must come before the run: an output left by the previous input would make the existence test
    // below meaningless.
    folder.Clear();
    {
        // The inner scope closes the stream, and so flushes it, before the job opens the file.
        std::ofstream input(folder.File(inputName), std::ios::binary);
        input.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        Check(static_cast<bool>(input));
    }
    CompileJob job;
    JobSettings& settings = job.Settings();
    settings.input = folder.File(inputName);
    settings.output = folder.File("out.94b");
    // Joining an empty name leaves the folder's path with a trailing separator.
    settings.workDirectory = folder.File("");
    settings.samples = settings.parameters = true;
    job.SetMessages([](const std::string&) {});
    job.SetProgress([](const std::string&) { return false; });
    if (dls)
        job.SetDlsExtraction(dls::JobExtraction());
    const JobResult result = job.Run();
    // Whatever the input, the job has to end with a definite result.
    Check(result != JobResult::NoReport);
    const bool written = std::filesystem::exists(settings.output);
    // Refusing an input is a normal outcome, but it must not leave a partial bank under the output
    // name.
    if (result != JobResult::Succeeded) {
        Check(!written);
        return false;
    }
    Check(written);
    FileSource output;
    common::Bytes bank;
    Check(output.Open(settings.output) && ReadAll(output, bank));
    CompiledBank compiled;
    std::string error;
    // Prints the broken rule before aborting, so that the crash log says what was wrong with the
    // bank.
    if (!CheckCompiledBank(bank.data(), bank.size(), "out.94b", compiled, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return true;
}

} // namespace

bool CompileUserBank(const std::uint8_t* data, std::size_t size) { return RunJob(data, size, "in.94k", false); }

bool DlsRoad(const std::uint8_t* data, std::size_t size) { return RunJob(data, size, "in.dls", true); }

const std::vector<Target>& RoadTargets() {
    static const std::vector<Target> targets = {{"compile_bank", CompileUserBank}, {"dls_road", DlsRoad}};
    return targets;
}

std::vector<std::pair<std::string, common::Bytes>> RoadSeeds(const std::string& target) {
    // The name must match the one in RoadTargets; any other name gets the ".94k" seeds.
    if (target == "dls_road")
        return dls::fuzz::Seeds();
    using namespace testing;
    const WaveFile piano = MakeWave("piano", 40, 1);
    const WaveFile bell = MakeWave("bell", 24, 2, 8);
    // The first bank has one instrument on one wave. The second adds another of each and a $drm
    // block that names both instruments, so the drum part of the map is parsed too.
    return {{"one.94k", BuildUserBank({MakeInstrument("Piano", {&piano})}, {piano}, "Piano $ins 0,0\n")},
            {"drums.94k", BuildUserBank({MakeInstrument("Piano", {&piano}), MakeInstrument("Bell", {&bell})},
                                        {piano, bell},
                                        "Piano $ins 0,0\nBell $ins 1,0\nDrm0 $drm 0,35,36\nBell\nPiano\n$end\n")}};
}

} // namespace toolkit::fuzz
