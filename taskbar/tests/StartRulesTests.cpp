// The command-line switches and the command lines of started programs.
#include <gtest/gtest.h>

#include "core/StartRules.h"

using namespace taskbar;

// The switches are looked for in the whole command line, program path included, and independently
// of each other: one line can set both, and "x/EXITy" counts as an exit although it is no separate
// word. Lower or mixed case sets neither.
TEST(StartRules, SwitchesAreCaseSensitiveSubstrings) {
    struct Case {
        const char* line;
        bool exit;
        bool bootUp;
    };
    const Case cases[] = {
        {"QuadrelManager.exe", false, false},
        {"QuadrelManager.exe /EXIT", true, false},
        {"QuadrelManager.exe /BOOTUP", false, true},
        {"\"C:\\x\\QuadrelManager.exe\" /BOOTUP /EXIT", true, true},
        {"QuadrelManager.exe /exit /Bootup", false, false},
        {"QuadrelManager.exe x/EXITy", true, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        const Switches switches = ParseSwitches(c.line);
        EXPECT_EQ(switches.exit, c.exit) << c.line;
        EXPECT_EQ(switches.bootUp, c.bootUp) << c.line;
    }
}

// The blank is added even when there are no arguments, so "notepad.exe" becomes "notepad.exe "
// with a trailing blank. Quotes pass through unchanged.
TEST(StartRules, CommandAndArgumentsJoinedByABlank) {
    EXPECT_EQ(JoinCommand("Tessaly.exe", "/BOOTUP"), "Tessaly.exe /BOOTUP");
    EXPECT_EQ(JoinCommand("\"C:\\A B\\Ravelo.exe\"", "-x y"), "\"C:\\A B\\Ravelo.exe\" -x y");
    EXPECT_EQ(JoinCommand("notepad.exe", ""), "notepad.exe ");
}

// Only a dot after the last separator, of either kind, can start an extension: the one in "dir.v2"
// leaves "Tool" whole. Of several dots the last one counts, and a name that begins with its only
// dot is kept entire.
TEST(StartRules, ApplicationNameIsTheFileNameWithoutExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Program Files\\Quadrel\\QuadrelManager.exe", "QuadrelManager"},
        {"Z:/work/bin/QuadrelManager.exe", "QuadrelManager"},
        {"QuadrelManager.exe", "QuadrelManager"},
        {"C:\\dir.v2\\Tool", "Tool"},
        {"C:\\dir\\archive.tar.gz", "archive.tar"},
        {"C:\\dir\\.hidden", ".hidden"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(ApplicationName(path), name) << path;
}

TEST(StartRules, LoadIsRetriedOnlyForAFailureWorthRetryingAndAtMostTriesTimes) {
    struct Case {
        const char* outcomes;  // per call: 'y' loaded, 'r' failed worth retrying, 'n' failed otherwise
        int tries;
        bool loaded;
        int calls;
    };
    // "rrrrrrrr" with 4 tries gives up after the fourth call, while "rrry" still succeeds on that
    // last one. "rn" shows that the kind of failure is judged anew after each call: the first is
    // retried, the second ends it.
    const Case cases[] = {
        {"y", kBootUpLoadTries, true, 1},
        {"rry", kBootUpLoadTries, true, 3},
        {"rrrrrrrr", 4, false, 4},
        {"rrry", 4, true, 4},
        {"n", kBootUpLoadTries, false, 1},
        {"rn", kBootUpLoadTries, false, 2},
        {"r", 1, false, 1},
    };
    for (const Case& c : cases) {
        // Shared by the first two lambdas: the load takes the next outcome and advances the count,
        // and the retry question looks back at calls - 1, the outcome just given. It therefore has
        // to be asked after a load, never before the first.
        int calls = 0;
        int pauses = 0;
        const bool loaded = LoadRetrying([&] { return c.outcomes[calls++] == 'y'; },
                                         [&] { return c.outcomes[calls - 1] == 'r'; }, [&] { ++pauses; }, c.tries);
        EXPECT_EQ(loaded, c.loaded) << c.outcomes;
        EXPECT_EQ(calls, c.calls) << c.outcomes;
        // A pause belongs between two tries only: "rry" makes three calls and two pauses, and a
        // single "r" with one try makes none, so giving up costs no extra wait.
        EXPECT_EQ(pauses, c.calls - 1) << c.outcomes;
    }
}
