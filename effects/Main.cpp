// Ravelo.exe, the effects console.
#include <windows.h>

#include "EffectsConsoleApp.h"

namespace {
// Constructed before WinMain starts, so Run is called on a finished object.
ravelo::CEffectsConsoleApp theApp;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
    return theApp.Run(instance, commandLine, show);
}
