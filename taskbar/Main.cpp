// QuadrelManager start-up.
#include <windows.h>

#include "Manager.h"

namespace {

taskbar::CManagerApp theApp;

} // namespace

// What Run returns becomes the process exit code, which a starting program can read.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    return theApp.Run(instance, commandLine, showCommand);
}
