// An installable driver for the taskbar manager's tests. It answers the exclusion
// service's register message from a fixed table and logs every register and unregister,
// so a test can see which applications were probed and which were taken back.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr UINT kRegister = DRV_USER + 1;
constexpr UINT kUnregister = DRV_USER + 2;

char g_log[4096];

void Log(char kind, LPARAM id) {
    const size_t used = std::strlen(g_log);
    std::snprintf(g_log + used, sizeof(g_log) - used, "%c%ld ", kind, static_cast<long>(id));
}

LRESULT RegisterAnswer(LPARAM id) {
    switch (id) {
    case 4:
        return 0x401;  // a configuration conflict
    case 5:
        return 0x800;  // a refusal the user may ignore
    case 6:
        return 0x001;  // refused because the bank manager runs
    default:
        return 0xFFFF;
    }
}

} // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK DriverProc(DWORD_PTR id, HDRVR driver, UINT message, LPARAM first,
                                                             LPARAM second) {
    switch (message) {
    case DRV_LOAD:
    case DRV_FREE:
    case DRV_OPEN:
    case DRV_CLOSE:
    case DRV_ENABLE:
    case DRV_DISABLE:
        return 1;
    case kRegister:
        Log('R', first);
        return RegisterAnswer(first);
    case kUnregister:
        Log('U', first);
        return 0xFFFF;
    default:
        return DefDriverProc(id, driver, message, first, second);
    }
}

// What the driver was asked since the last clear, as "R4 R8 U8 ".
extern "C" __declspec(dllexport) const char* TestDriverLog() {
    return g_log;
}

extern "C" __declspec(dllexport) void ClearTestDriverLog() {
    g_log[0] = '\0';
}
