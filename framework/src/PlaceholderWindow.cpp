/*
 * Shows one plain window and runs its message loop until that window is destroyed. Destruction
 * posts WM_QUIT, whose exit code becomes the function's result; a failure to register the class or
 * create the window returns 1.
 */
#include <fw/PlaceholderWindow.h>

namespace fw {

namespace {

LRESULT CALLBACK PlaceholderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int RunPlaceholderWindow(HINSTANCE instance, const char* caption) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = PlaceholderProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour index is passed as a class brush with one added to it.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = "QuadrelPlaceholder";
    if (!RegisterClassA(&windowClass))
        return 1;
    HWND window = CreateWindowA(windowClass.lpszClassName, caption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                480, 320, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    MSG message;
    // GetMessageA gives 0 for WM_QUIT and -1 for an error, so the comparison ends the loop on
    // both.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

} // namespace fw
