// Runs commands as whole processes, several times each and interleaved, and prints for
// each its best and median wall time and its peak memory (the child's high-water mark).
//   bench_runner RUNS LABEL [--remove FILE] -- COMMAND... [--- LABEL ...]...
// Each run of every command starts after the one before has ended; the commands take
// turns, so that a busy moment of the machine falls on all of them alike. With --remove,
// FILE is removed before each run of that command, outside its time: the command then
// writes a new file instead of replacing the one its last run wrote. Output of the
// commands goes to /dev/null. The exit status is 1 when a run of any command failed.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Command {
    std::string label;
    std::string remove;  // removed before each run, untimed
    std::vector<char*> argv;
    std::vector<double> seconds;
    long peakKb = 0;
    bool failed = false;
};

bool RunOnce(Command& command) {
    if (!command.remove.empty() && unlink(command.remove.c_str()) != 0 && errno != ENOENT)
        return false;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp(command.argv[0], command.argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child)
        return false;
    command.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    command.peakKb = std::max(command.peakKb, usage.ru_maxrss);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s RUNS LABEL [--remove FILE] -- COMMAND... [--- LABEL ...]...\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<Command> commands;
    for (int i = 2; i < argc;) {
        Command command;
        command.label = argv[i++];
        if (i + 1 < argc && std::strcmp(argv[i], "--remove") == 0) {
            command.remove = argv[i + 1];
            i += 2;
        }
        if (i >= argc || std::string(argv[i]) != "--") {
            std::fprintf(stderr, "a label is followed by -- and its command\n");
            return 2;
        }
        for (++i; i < argc && std::string(argv[i]) != "---"; ++i)
            command.argv.push_back(argv[i]);
        if (i < argc)
            ++i;
        if (command.argv.empty()) {
            std::fprintf(stderr, "%s: no command\n", command.label.c_str());
            return 2;
        }
        command.argv.push_back(nullptr);
        commands.push_back(std::move(command));
    }
    if (runs < 1 || commands.empty())
        return 2;
    for (int run = 0; run < runs; ++run)
        for (Command& command : commands)
            if (!RunOnce(command))
                command.failed = true;
    int status = 0;
    for (Command& command : commands) {
        std::vector<double> sorted = command.seconds;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
        std::printf("%s best %.4f median %.4f peak %.1f MB%s\n", command.label.c_str(),
                    sorted.empty() ? 0.0 : sorted.front(), median, command.peakKb / 1024.0,
                    command.failed ? " FAILED" : "");
        status |= command.failed ? 1 : 0;
    }
    return status;
}
