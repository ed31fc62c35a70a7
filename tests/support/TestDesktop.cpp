// Runs a test program on a desktop of its own and exits with its exit code.
// Usage: TestDesktop.exe NAME PROGRAM [ARGUMENT...]
//
// The foreground window, the keyboard focus, the cursor clip and the windows FindWindow
// sees belong to a desktop. Test programs running at the same time on one desktop take
// them from each other (a window shown by one test deactivates another test's window and
// lets go of its cursor clip); on desktops of their own they do not. The program's
// threads and the programs it starts share its desktop.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The command line after its first argument, as the system quotes arguments.
const char* AfterArgument(const char* line) {
    while (*line == ' ' || *line == '\t')
        ++line;
    bool quoted = false;
    for (; *line && (quoted || (*line != ' ' && *line != '\t')); ++line)
        if (*line == '"')
            quoted = !quoted;
    while (*line == ' ' || *line == '\t')
        ++line;
    return line;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: TestDesktop.exe NAME PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    // The process id keeps two runs of one test apart.
    const std::string name = std::string(argv[1]) + "-" + std::to_string(GetCurrentProcessId());
    HDESK desktop = CreateDesktopA(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    if (!desktop) {
        std::fprintf(stderr, "TestDesktop: no desktop %s (error %lu)\n", name.c_str(), GetLastError());
        return 2;
    }
    // A new process's threads start on its creator's desktop, so this thread moves there
    // first; the startup information alone places only the program's first thread.
    if (!SetThreadDesktop(desktop)) {
        std::fprintf(stderr, "TestDesktop: cannot use desktop %s (error %lu)\n", name.c_str(), GetLastError());
        CloseDesktop(desktop);
        return 2;
    }
    std::string command = AfterArgument(AfterArgument(GetCommandLineA()));
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.lpDesktop = const_cast<char*>(name.c_str());
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
        std::fprintf(stderr, "TestDesktop: cannot start %s (error %lu)\n", command.c_str(), GetLastError());
        CloseDesktop(desktop);
        return 2;
    }
    CloseHandle(started.hThread);
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD code = 2;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hProcess);
    CloseDesktop(desktop);
    return static_cast<int>(code);
}
