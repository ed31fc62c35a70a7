// Pendrel.dll attach and detach: NT only, one device handle per process.
#include <windows.h>

#include "DeviceChannel.h"

namespace {

OSVERSIONINFOA g_version;

bool IsNtFamily() {
    // GetVersionExA fails unless the structure's size is filled in first.
    g_version.dwOSVersionInfoSize = sizeof(g_version);
    return GetVersionExA(&g_version) && g_version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

} // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        // Checked before the channel is opened, so a refusal here leaves nothing to close.
        if (!IsNtFamily()) {
            MessageBoxA(nullptr, "Microsoft Windows(R) NT4.0 or later must be running", "Pendrel error",
                        MB_OK | MB_ICONERROR);
            return FALSE;
        }
        OutputDebugStringA("DLL_PROCESS_ATTACH\n");
        // FALSE makes the load fail. Windows then calls the detach case as well, so
        // CloseDeviceChannel also runs after an open that failed.
        if (!pendrel::OpenDeviceChannel())
            return FALSE;
        OutputDebugStringA("Device zezar_ud opened successfully\n");
        return TRUE;
    case DLL_PROCESS_DETACH:
        OutputDebugStringA("DLL_PROCESS_DETACH\n");
        pendrel::CloseDeviceChannel();
        return TRUE;
    default:
        return TRUE;
    }
}
