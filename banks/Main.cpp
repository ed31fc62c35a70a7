// Tessaly.exe, the bank manager.
#include <windows.h>

#include "BankManagerApp.h"

namespace {
// As a global it is constructed before WinMain and destroyed after it.
tessaly::CBankManagerApp theApp;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
    return theApp.Run(instance, commandLine, show);
}
