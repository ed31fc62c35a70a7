// The application object: start, message loop while the main window lives, exit code,
// and the message-box hook that every framework message box goes through.
#include <fw/Application.h>
#include <fw/Dialog.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "framework_tests_res.h"

namespace {

// A modeless main window that closes itself at once.
class CClosingDialog : public fw::CDialog {
public:
    CClosingDialog() : CDialog(IDD_TEST_DIALOG) {}

protected:
    BOOL OnInitDialog() override {
        // Posted, not sent: the Cancel waits in the queue until the message loop runs, after
        // InitInstance has stored the main window.
        PostMessage(WM_COMMAND, IDCANCEL);
        return TRUE;
    }
};

// An application whose start is chosen by the Start value: it opens a window, refuses or throws.
// The public fields record which hooks ran and what the last message box asked.
class CTestApp : public fw::CApplication {
public:
    enum class Start { MainWindow, Refuse, Throw };
    explicit CTestApp(Start start) : start_(start) {}

    bool initialised = false;
    bool exited = false;
    bool loopRan = false;
    std::string boxText;
    UINT boxStyle = 0;
    UINT boxHelp = 0;

    // Opens no real box, so the tests never wait for a user. IDYES is the answer the caller has to
    // get back.
    int DoMessageBox(const char* text, UINT style, UINT helpId) override {
        boxText = text;
        boxStyle = style;
        boxHelp = helpId;
        return IDYES;
    }

protected:
    bool InitInstance() override {
        initialised = true;
        if (start_ == Start::Throw)
            throw std::runtime_error("start-up failure");
        if (start_ == Start::Refuse)
            return false;
        if (!dialog_.Create())
            return false;
        // The loop lives as long as this window, so it has to be set before InitInstance returns.
        SetMainWindow(dialog_.GetSafeHwnd());
        return true;
    }
    int ExitInstance() override {
        exited = true;
        // The main window must be forgotten by the application and really destroyed by the time
        // this hook runs.
        loopRan = GetMainWindow() == nullptr && !dialog_.IsWindow();
        // The added 20 makes the stored exit code visible: a refused start with code 0 gives 20, a
        // thrown one with code 1 gives 21.
        return start_ == Start::MainWindow ? 5 : exitCode_ + 20;
    }

private:
    Start start_;
    CClosingDialog dialog_;
};

TEST(Application, RunsTheLoopUntilTheMainWindowIsGone) {
    CTestApp app(CTestApp::Start::MainWindow);
    ASSERT_EQ(fw::CApplication::Get(), &app);
    // The 5 comes from ExitInstance, whose return value becomes the result of Run.
    EXPECT_EQ(app.Run(::GetModuleHandleA(nullptr), "/BOOTUP", SW_SHOWNORMAL), 5);
    EXPECT_TRUE(app.initialised);
    EXPECT_TRUE(app.exited);
    EXPECT_TRUE(app.loopRan);
    EXPECT_EQ(app.GetCommandLine(), "/BOOTUP");
}

TEST(Application, RefusedOrFailedStartStillExits) {
    {
        CTestApp app(CTestApp::Start::Refuse);
        // The null command line has to read back as an empty string.
        EXPECT_EQ(app.Run(::GetModuleHandleA(nullptr), nullptr, SW_SHOWNORMAL), 20);
        EXPECT_TRUE(app.exited);
        EXPECT_EQ(app.GetCommandLine(), "");
    }
    {
        // The exception must not leave Run; it becomes exit code 1, and ExitInstance is still
        // called.
        CTestApp app(CTestApp::Start::Throw);
        EXPECT_EQ(app.Run(::GetModuleHandleA(nullptr), "", SW_SHOWNORMAL), 21);
        EXPECT_TRUE(app.exited);
    }
    // Both objects have left their scopes, and the destroyed application must no longer be
    // registered.
    EXPECT_EQ(fw::CApplication::Get(), nullptr);
}

TEST(Application, MessageBoxesGoThroughTheHook) {
    CTestApp app(CTestApp::Start::Refuse);
    // Works without Run, because the object registers itself on construction.
    EXPECT_EQ(fw::AppMessageBox("Can't read the card's memory...", MB_YESNO | MB_ICONEXCLAMATION, 77), IDYES);
    EXPECT_EQ(app.boxText, "Can't read the card's memory...");
    EXPECT_EQ(app.boxStyle, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
    EXPECT_EQ(app.boxHelp, 77u);
}

TEST(Application, OnlyTheFirstObjectIsTheApplication) {
    CTestApp first(CTestApp::Start::Refuse);
    // Constructed while the first one lives, so it must not take over the registration or receive
    // the box.
    CTestApp second(CTestApp::Start::Refuse);
    EXPECT_EQ(fw::CApplication::Get(), &first);
    fw::AppMessageBox("to the first", MB_OK);
    EXPECT_EQ(first.boxText, "to the first");
    EXPECT_EQ(second.boxText, "");
}

} // namespace
