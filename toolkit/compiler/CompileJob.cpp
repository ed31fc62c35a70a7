/*
 * Runs one job from start to end: the report is created first, the input's extension selects the
 * work, and the report is closed last. An extraction receives the job itself and can come back
 * through Convert, which copies the job's switches into a fresh compiler; a user bank is opened
 * here and takes the same way. The output's report sink is connected only while the job runs.
 */
#include "compiler/CompileJob.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "compiler/WorkFiles.h"

namespace toolkit {

namespace {

bool EndsWithNoCase(const std::string& text, const char* suffix) {
    const std::string tail(suffix);
    // A shorter text has to leave here, since the subtraction below would step before its
    // beginning.
    if (text.size() < tail.size())
        return false;
    return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char a, char b) {
                          // tolower is undefined for negative values other than EOF, and a plain
                          // char may be negative, hence the casts.
                          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                      });
}

} // namespace

InputKind ClassifyInput(const std::string& path) {
    if (EndsWithNoCase(path, ".dls") || EndsWithNoCase(path, ".sf2") || EndsWithNoCase(path, ".rmi"))
        return InputKind::Dls;
    if (EndsWithNoCase(path, ".94k"))
        return InputKind::UserBank;
    return InputKind::Unknown;
}

JobResult CompileJob::Run() {
    if (!report_.Create(settings_.workDirectory + kReportFile))
        return JobResult::NoReport;
    output_.report = [this](const std::string& text) { report_.Write(text); };
    neededMemory_ = 0;
    bool ok = false;
    switch (ClassifyInput(settings_.input)) {
    case InputKind::Dls:
        if (dls_)
            ok = dls_(*this);
        else
            output_.Error(Format("DLS extraction is not available (%s)", settings_.input.c_str()));
        break;
    case InputKind::UserBank:
        ok = Compile94K();
        break;
    case InputKind::Unknown:
        output_.Error(Format("Neither a .dls, .sf2, .rmi nor a .94k file (%s)", settings_.input.c_str()));
        break;
    }
    output_.report = nullptr;
    // Close stands first so that it runs after a failed job too; a report that cannot be closed
    // turns success into failure.
    ok = report_.Close() && ok;
    return ok ? JobResult::Succeeded : JobResult::Failed;
}

bool CompileJob::Compile94K() {
    FileSource source;
    if (!source.Open(settings_.input)) {
        output_.Error(Format("Can't open %s", settings_.input.c_str()));
        return false;
    }
    return Convert(source, settings_.output, false, settings_.blockSizeLimit);
}

bool CompileJob::Convert(ByteSource& source, const std::string& outputPath, bool clip, std::uint32_t blockSizeLimit,
                         std::size_t instrumentCount) {
    CompileSettings settings;
    settings.workDirectory = settings_.workDirectory;
    settings.optimise = settings_.optimise;
    settings.samples = settings_.samples;
    settings.parameters = settings_.parameters;
    BankCompiler compiler(settings, output_);
    return compiler.Convert(source, outputPath, clip, blockSizeLimit, instrumentCount);
}

void CompileJob::ClearFileNames() {
    settings_.input.clear();
    settings_.output.clear();
    settings_.workDirectory.clear();
}

void CompileJob::ClearFiles(const std::string& directory) {
    // An empty directory gets no separator, because "/94i.tmp" would name the root and not the
    // current directory.
    const bool separated = directory.empty() || directory.back() == '\\' || directory.back() == '/';
    const std::string folder = separated ? directory : directory + "/";
    // Any of them may be missing.
    for (const char* name : kJobLeftovers)
        static_cast<void>(std::remove((folder + name).c_str()));
}

} // namespace toolkit
