// A program the taskbar manager's tests start in place of the suite's programs: it
// appends the command line it was given to the file named by its first argument.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include <fw/Handles.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc < 2)
        return 2;
    fw::CFileHandle file(CreateFileA(__argv[1], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return 1;
    const char* line = GetCommandLineA();
    DWORD written = 0;
    const bool ok = WriteFile(file.Get(), line, static_cast<DWORD>(std::strlen(line)), &written, nullptr) &&
                    WriteFile(file.Get(), "\r\n", 2, &written, nullptr);
    return ok ? 0 : 1;
}
