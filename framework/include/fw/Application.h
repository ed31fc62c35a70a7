// The program's application object: one static instance per program, run from WinMain.
//
//   class CMyApp : public fw::CApplication { bool InitInstance() override; ... };
//   CMyApp theApp;
//   int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
//       return theApp.Run(instance, commandLine, show);
//   }
#pragma once

#include <windows.h>

#include <string>

namespace fw {

namespace detail {
void WindowGone(HWND window);
} // namespace detail

class CApplication {
public:
    // The first application object constructed becomes the program's instance.
    CApplication();
    virtual ~CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    // The program's application object, null when there is none.
    static CApplication* Get();

    // Initialises the common controls, runs InitInstance, then the message loop while
    // the main window exists, then ExitInstance. Returns ExitInstance's exit code.
    int Run(HINSTANCE instance, const char* commandLine, int showCommand);

    HINSTANCE GetInstance() const { return instance_; }
    const std::string& GetCommandLine() const { return commandLine_; }
    int GetShowCommand() const { return showCommand_; }

    // The window whose destruction ends the message loop (a modal sheet run from
    // InitInstance may be set too: it is gone when InitInstance returns).
    void SetMainWindow(HWND window) { mainWindow_ = window; }
    HWND GetMainWindow() const { return mainWindow_; }

    // Every framework message box goes through here; programs override it to show
    // their shared message box. Returns the button pressed (IDOK, IDYES...).
    virtual int DoMessageBox(const char* text, UINT style, UINT helpId);

protected:
    // Program start; false ends the program at once (ExitInstance still runs).
    virtual bool InitInstance() { return true; }
    // Program end; returns the process exit code.
    virtual int ExitInstance() { return exitCode_; }

    int exitCode_ = 0;

private:
    friend void detail::WindowGone(HWND window);
    void OnWindowGone(HWND window);

    HINSTANCE instance_ = nullptr;
    std::string commandLine_;
    int showCommand_ = SW_SHOWNORMAL;
    HWND mainWindow_ = nullptr;
    bool looping_ = false;
};

// Shows a message box through the application's hook (a plain message box when the
// program has no application object). Returns the button pressed.
int AppMessageBox(const char* text, UINT style = MB_OK, UINT helpId = 0);

// Runs messages until WM_QUIT, with the keyboard handling of modeless dialogs and
// sheets; destroys a modeless sheet once OK or Cancel closed it. Returns WM_QUIT's code.
int RunMessageLoop();

} // namespace fw
