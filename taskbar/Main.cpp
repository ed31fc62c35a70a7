// QuadrelManager start-up.
#include <windows.h>

#include <fw/PlaceholderWindow.h>

#include "Lumora.h"
#include "manager_res.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    SetHInstance(instance);
    InitAppLanguage();
    char caption[2048];
    LoadStringTableW32(caption, IDS_APP_TITLE);
    return fw::RunPlaceholderWindow(instance, caption);
}
