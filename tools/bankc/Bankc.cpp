/*
 * Turns a command line into either an unpack or one compile job, and returns the exit code. Run
 * sends a leading "unpack" straight to Unpack; otherwise ParseArguments fills the job's own
 * settings before the job starts. While the job runs, its progress texts pass through a
 * ProgressLine, which decides what reaches the output. The line is ended first, then the report is
 * read from the work directory and printed, and after a success the working files are cleared, so
 * the report has to be read before that.
 */
#include "Bankc.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "Unpack.h"
#include "common/Text.h"
#include "dls/JobExtraction.h"

namespace bankc {

const char* const kUsageText =
    "usage: bankc [--optimise] [--no-samples] [--no-parameters] [--block-size BYTES] [--fit-memory SIZE] "
    "BANK.94k|COLLECTION.dls|COLLECTION.sf2|SONG.rmi OUTPUT.94b\n"
    "  --fit-memory SIZE  make a collection's bank fit a card of SIZE bytes (K, M or G: times 1024) by storing\n"
    "                     waves at half their rate, then in 8 bits; the report lists every wave changed\n";

namespace {

// Base 0 lets strtoull take hexadecimal and octal too: "0x8000" gives 32768 and "010" gives 8. A
// leading sign is refused first because strtoull would accept "-1" and wrap it to a huge value. On
// failure the limit is left as it was.
bool ParseLimit(const std::string& text, std::uint32_t& limit) {
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so a stale value would
    // look like an error.
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull)
        return false;
    limit = static_cast<std::uint32_t>(value);
    return true;
}

// Progress as a person reads it. On a terminal each new text replaces the one before on
// one line: a step (the text without its numbers) shows at once the first time it comes,
// later texts at most every kTerminalPeriod milliseconds and only when they changed, and
// the last one at the end, so a console is not flooded with updates. In a log each step
// gets one line, the first time it shows.
constexpr std::uint64_t kTerminalPeriod = 100;

// Keeps a reference to the writer, which must outlive it. The time and pending text matter on a
// terminal only; a log uses just the set of steps seen.
class ProgressLine {
public:
    ProgressLine(const Writer& out, bool terminal, Clock clock)
        : out_(out), terminal_(terminal), clock_(std::move(clock)) {}

    void Show(const std::string& text) {
        // Line breaks are dropped and tabs become single blanks, so a text stays on one line and
        // its length can serve as its width.
        std::string line;
        for (char c : text)
            if (c != '\n' && c != '\r')
                line.push_back(c == '\t' ? ' ' : c);
        // "Compiling waves: 0 %" and "Compiling waves: 57 %" both reduce to the same step, so only
        // the first of them counts as new.
        std::string step;
        for (char c : line)
            if (c < '0' || c > '9')
                step.push_back(c);
        const bool newStep = steps_.insert(step).second;
        if (!terminal_) {
            if (newStep)
                out_(line + "\n");
            return;
        }
        // Cleared before the comparison: if the text has returned to what is on screen, an older
        // held text must not appear at the end.
        pending_.clear();
        if (used_ && line == last_)
            return;
        const std::uint64_t now = clock_();
        // A held text replaces the one held before it, so just the latest can still be shown. The
        // subtraction is unsigned and expects a clock that does not run backwards.
        if (used_ && !newStep && now - shownAt_ < kTerminalPeriod) {
            pending_ = line;
            return;
        }
        Put(line);
        shownAt_ = now;
    }
    // Writes a text still held back, then the line feed that closes the line. In a log used_ stays
    // false and nothing is pending, so this writes nothing.
    void End() {
        if (!pending_.empty())
            Put(pending_);
        pending_.clear();
        if (used_)
            out_("\n");
        used_ = false;
    }

private:
    void Put(std::string line) {
        last_ = line;
        const std::size_t width = line.size();
        // Blanks cover what remains of a longer text: "Ready" after "Samples extraction" gets 18 -
        // 5 = 13 of them. The width kept for next time leaves the blanks out.
        if (line.size() < shown_)
            line.append(shown_ - line.size(), ' ');
        shown_ = width;
        out_("\r" + line);
        used_ = true;
    }

    const Writer& out_;
    bool terminal_;
    Clock clock_;
    std::set<std::string> steps_;
    // The text on screen, without its padding so that Show can compare it, and the latest text
    // held back by the pacing.
    std::string last_, pending_;
    std::size_t shown_ = 0;
    std::uint64_t shownAt_ = 0;
    bool used_ = false;
};

// A report that cannot be opened gives an empty string, the same as an empty report.
std::string ReadReport(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A byte count with an optional K, M or G (binary multiples), above 0 and below 4 GB.
bool ParseMemory(const std::string& text, std::uint64_t& bytes) {
    // Requiring a digit first rules out signs and the leading blanks that strtoull would skip.
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    // Base 10 stops at the x of "0x100", and the check for trailing text then refuses it.
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    unsigned long long scale = 1;
    if (*end == 'K' || *end == 'k')
        scale = 1ull << 10;
    else if (*end == 'M' || *end == 'm')
        scale = 1ull << 20;
    else if (*end == 'G' || *end == 'g')
        scale = 1ull << 30;
    // Steps over one suffix letter, so "64M" ends here while "64MB" still has a B left and is
    // refused.
    if (scale != 1)
        ++end;
    // Dividing the limit keeps the product from overflowing. For G the quotient is 3, so "3G"
    // passes and "4G" does not.
    if (errno != 0 || *end != '\0' || value == 0 || value > (0xFFFFFFFFull / scale))
        return false;
    bytes = value * scale;
    return true;
}

} // namespace

bool ParseArguments(const std::vector<std::string>& args, toolkit::JobSettings& settings, std::string& error) {
    // Starts from defaults, so nothing carries over from an earlier parse. After a failure the
    // settings may be partly filled.
    settings = toolkit::JobSettings();
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--optimise") {
            settings.optimise = true;
        } else if (arg == "--no-samples") {
            settings.samples = false;
        } else if (arg == "--no-parameters") {
            settings.parameters = false;
        } else if (arg == "--keep-description") {
            settings.keepDescription = true;
        } else if (arg == "--block-size") {
            // The test for a missing value comes first, because args[i + 1] does not exist when
            // the switch is last.
            if (i + 1 == args.size() || !ParseLimit(args[i + 1], settings.blockSizeLimit)) {
                error = "--block-size needs a byte count below 4 GB";
                return false;
            }
            ++i;
        } else if (arg == "--fit-memory") {
            if (i + 1 == args.size() || !ParseMemory(args[i + 1], settings.fitMemory)) {
                error = "--fit-memory needs the card's memory in bytes (K, M or G: times 1024), below 4 GB";
                return false;
            }
            settings.fitWaves = true;
            ++i;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Switches may stand before, between or after the paths. A lone "-" is taken as a
            // path.
            error = "unknown switch " + arg;
            return false;
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.size() != 2) {
        error = "give the bank to compile and the file to write";
        return false;
    }
    settings.input = paths[0];
    settings.output = paths[1];
    settings.workDirectory = common::DirectoryOf(settings.input);
    return true;
}

int Run(const std::vector<std::string>& args, const Writer& out, const Writer& err, bool terminal, Clock clock) {
    // The steady clock never goes back, which the pacing's unsigned subtraction relies on.
    if (!clock)
        clock = [] {
            return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now().time_since_epoch())
                                                  .count());
        };
    if (!args.empty() && args[0] == "unpack") {
        if (args.size() != 3) {
            err("bankc: unpack needs the description and the folder\n" + std::string(kUsageText));
            return kUsage;
        }
        return Unpack(args[1], args[2], [&err](const std::string& text) { err("bankc: " + text + "\n"); }) ? kCompiled
                                                                                                             : kFailed;
    }
    toolkit::CompileJob job;
    std::string error;
    if (!ParseArguments(args, job.Settings(), error)) {
        err("bankc: " + error + "\n" + kUsageText);
        return kUsage;
    }
    job.SetDlsExtraction(toolkit::dls::JobExtraction());
    ProgressLine progress(out, terminal, std::move(clock));
    job.SetProgress([&progress](const std::string& text) {
        progress.Show(text);
        return false;
    });
    const toolkit::JobResult result = job.Run();
    // Closes the progress line first, so the report starts on a line of its own.
    progress.End();
    const std::string directory = job.Settings().workDirectory;
    if (result == toolkit::JobResult::NoReport) {
        err("bankc: cannot write the report in " + (directory.empty() ? std::string("the current folder") : directory) +
            "\n");
        return kFailed;
    }
    // Printed after a success too, since a converted collection has its summary there. The
    // directory already ends in a separator or is empty.
    err(ReadReport(directory + "Report.txt"));
    if (result != toolkit::JobResult::Succeeded)
        return kFailed;
    // Reached only after a success. A failed compile keeps its working files, such as map.ini.
    toolkit::CompileJob::ClearFiles(directory);
    return kCompiled;
}

} // namespace bankc
