// Times full DLS to ".94b" conversions: for each collection given, the extraction and
// the compile as the toolkit's job runs them, in a fresh folder, printing the time, the
// throughput in MB of DLS per second and the process's peak memory.
//   dls_bench WORKDIR FILE.dls...
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "compiler/CompileJob.h"
#include "dls/JobExtraction.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s WORKDIR FILE.dls...\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        const fs::path work = fs::path(argv[1]) / fs::path(argv[i]).stem();
        fs::remove_all(work);
        fs::create_directories(work);
        const fs::path input = work / "bank.dls";
        fs::copy_file(argv[i], input);
        toolkit::CompileJob job;
        job.Settings().input = input.string();
        job.Settings().output = (work / "bank.94b").string();
        job.Settings().workDirectory = work.string() + "/";
        job.SetMessages([](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
        job.SetDlsExtraction(toolkit::dls::JobExtraction());
        const auto start = std::chrono::steady_clock::now();
        const bool ok = job.Run() == toolkit::JobResult::Succeeded;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double mb = static_cast<double>(fs::file_size(input)) / (1024.0 * 1024.0);
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%-28s %s  %7.1f MB DLS -> %7.1f MB .94b  %7.3f s  %7.1f MB/s  peak memory %.1f MB\n",
                    fs::path(argv[i]).filename().c_str(), ok ? "ok    " : "FAILED", mb,
                    ok ? static_cast<double>(fs::file_size(work / "bank.94b")) / (1024.0 * 1024.0) : 0.0, seconds,
                    mb / seconds, usage.ru_maxrss / 1024.0);
        status |= ok ? 0 : 1;
    }
    return status;
}
