// The command-line switches and the command lines of started programs.
#include <gtest/gtest.h>

#include "core/StartRules.h"

using namespace taskbar;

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

TEST(StartRules, CommandAndArgumentsJoinedByABlank) {
    EXPECT_EQ(JoinCommand("Tessaly.exe", "/BOOTUP"), "Tessaly.exe /BOOTUP");
    EXPECT_EQ(JoinCommand("\"C:\\A B\\Ravelo.exe\"", "-x y"), "\"C:\\A B\\Ravelo.exe\" -x y");
    EXPECT_EQ(JoinCommand("notepad.exe", ""), "notepad.exe ");
}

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
