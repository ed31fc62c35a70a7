// CCompileBanksObject through Brisane.dll's import library, as the bank editor uses it:
// its messages in the shared message box (answered by Lumora's dialog script), progress
// texts sent to a real status window, and a save cancelled from that window.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "Brisane.h"
#include "Lumora.h"

namespace {

// The tests hand this same number to SetStatusWindow; StatusProc records nothing that arrives
// under another one.
constexpr UINT kStatusMessage = WM_USER + 100;
constexpr UINT kMessageBoxDialog = 4098;
constexpr UINT kMessageText = 106;
constexpr UINT kButton1 = 108;
constexpr UINT kBankManagerIcon = 193;

// These are globals because the window procedure is a free function that cannot reach the fixture;
// SetUp empties them for each test.
std::vector<std::string> g_texts;
std::vector<LPARAM> g_params;
std::vector<LRESULT> g_answers;  // answers of the status window, 1 once they run out

LRESULT CALLBACK StatusProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kStatusMessage)
        return ::DefWindowProcA(window, message, wParam, lParam);
    // The text arrives as a pointer in wParam and is copied into a string here, so the checks do
    // not depend on how long the sender keeps its buffer.
    g_texts.push_back(reinterpret_cast<const char*>(wParam));
    g_params.push_back(lParam);
    // The text has just been appended, so the size counts this one as well and its answer sits one
    // place lower. With answers {1, 0} the first text gets 1, the second 0, and a third would get
    // 1 again.
    return g_texts.size() <= g_answers.size() ? g_answers[g_texts.size() - 1] : 1;
}

class ExportedObject : public ::testing::Test {
protected:
    void SetUp() override {
        g_texts.clear();
        g_params.clear();
        g_answers.clear();
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = StatusProc;
        windowClass.hInstance = ::GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "BrisaneObjectTestsStatus";
        ::RegisterClassA(&windowClass);
        // A parent of HWND_MESSAGE makes a message-only window: it is not shown on screen but
        // still receives what is sent to it.
        status_ = ::CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    windowClass.hInstance, nullptr);
        ASSERT_NE(status_, nullptr);

        char temp[MAX_PATH];
        ASSERT_NE(::GetTempPathA(sizeof temp, temp), 0u);
        // The directory carries the name of the running test, so tests of this fixture do not meet
        // each other's files.
        dir_ = std::string(temp) + "brisane_object_tests_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        ::CreateDirectoryA(dir_.c_str(), nullptr);
        const UINT none = 0;
        ScriptDialogAnswers(&none, 0);
    }
    void TearDown() override {
        ScriptDialogAnswers(nullptr, 0);
        // One test destroys the window itself and sets the handle to null, which keeps it from
        // being destroyed a second time here.
        if (status_ != nullptr)
            ::DestroyWindow(status_);
        // RemoveDirectoryA removes only an empty directory, so a test that leaves a file under a
        // new name needs that name added to this list.
        for (const char* name : {"song.94k", "piano.94i", "94L.tmp"})
            ::DeleteFileA((dir_ + name).c_str());
        ::RemoveDirectoryA(dir_.c_str());
    }

    // An instrument file with parameter data and no waves.
    void MakeInstrument(const std::string& name) const {
        // The size after .94I is 12 in little-endian order: 4 bytes of MINS, 4 of its own size
        // field and the 4 data bytes it announces.
        const char data[] = ".94I\x0c\0\0\0MINS\x04\0\0\0abcd";
        // The length comes from sizeof because the data contains zero bytes; subtracting 1 drops
        // the terminator, which leaves 20 bytes.
        std::ofstream(dir_ + name, std::ios::binary).write(data, sizeof data - 1);
    }

    static std::string FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    HWND status_ = nullptr;
    std::string dir_;
};

TEST_F(ExportedObject, MessagesGoToTheSharedBoxWithTheExclamationIcon) {
    const UINT ok = kButton1;
    ScriptDialogAnswers(&ok, 1);
    CCompileBanksObject object;
    // The first call takes program 5, variation 0. The second uses another name on the same place,
    // so the clash is about the number and not the name.
    ASSERT_EQ(object.PutIns("piano", 5, 0, 0), 1);
    EXPECT_EQ(object.PutIns("organ", 5, 0, 0), 0);
    EXPECT_EQ(object.MessageBuffer(), "Prog nb 5  Variation 0 already used...");

    // A single dialog also proves that the successful first call showed none.
    ASSERT_EQ(GetShownDialogCount(), 1u);
    LUMORA_SHOWN_DIALOG shown;
    ASSERT_TRUE(GetShownDialog(0, &shown));
    EXPECT_EQ(shown.dialog, kMessageBoxDialog);
    EXPECT_EQ(shown.style, UINT(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(shown.icon, kBankManagerIcon);
    EXPECT_EQ(shown.result, IDOK);
    std::string text;
    // The text control is found by its id, so the check does not depend on the order in which the
    // controls were recorded.
    for (UINT i = 0; i < shown.controlCount; ++i)
        if (shown.controls[i].id == kMessageText)
            text = shown.controls[i].text;
    EXPECT_EQ(text, "Prog nb 5  Variation 0 already used...");
}

TEST_F(ExportedObject, ProgressGoesToTheStatusWindowWhileItExists) {
    CCompileBanksObject object;
    // With no status window set the answer is 1, which means go on; a missing listener must not
    // look like a cancel.
    EXPECT_EQ(object.DisplayMessageAndTestOut("nobody listens", 1), 1);
    object.SetStatusWindow(status_, kStatusMessage);
    // A zero from the window has to come back as the return value of the call.
    g_answers = {0};
    EXPECT_EQ(object.DisplayMessageAndTestOut("Saving", 7), 0);
    EXPECT_EQ(g_texts, std::vector<std::string>{"Saving"});
    EXPECT_EQ(g_params, std::vector<LPARAM>{7});

    ::DestroyWindow(status_);
    status_ = nullptr;
    // The object still holds the old handle. The answer is again 1, and the count below shows that
    // no text reached StatusProc.
    EXPECT_EQ(object.DisplayMessageAndTestOut("gone", 2), 1);
    EXPECT_EQ(g_texts.size(), 1u);
}

TEST_F(ExportedObject, ASaveReportsToTheWindowAndStopsWhenItSaysCancel) {
    CCompileBanksObject object;
    const std::string bank = dir_ + "song.94k";
    ASSERT_EQ(object.NewEmptyFile(bank), 1);
    MakeInstrument("piano.94i");
    ASSERT_EQ(object.AddIns("piano.94i", 0, 0, 0, 1), 1);
    object.SetStatusWindow(status_, kStatusMessage);
    ASSERT_EQ(object.Save94KFile("song", 1, bank, 1), 1) << object.MessageBuffer();
    EXPECT_EQ(g_texts, std::vector<std::string>{"Saving instrument number 0..."});
    const std::string saved = FileBytes(bank);
    // The chunk size 10 covers the name, padded with blanks to 8 characters, and the two bytes
    // that hold the flag 1. The explicit length 18 is needed because the literal contains zero
    // bytes.
    EXPECT_EQ(saved.substr(0, 18), std::string("PRIO\x0a\0\0\0song    \x01\0", 18));

    ASSERT_EQ(object.AddIns("piano.94i", 1, 0, 0, 1), 1);
    // Answers are picked by the number of recorded texts, so the old text must go first. The bank
    // now has two program entries: the first is let through and the second is answered with 0,
    // which cancels.
    g_texts.clear();
    g_answers = {1, 0};
    EXPECT_EQ(object.Save94KFile("song", 1, bank, 1), 0);
    EXPECT_EQ(g_texts.size(), 2u);
    EXPECT_EQ(FileBytes(bank), saved);
    EXPECT_EQ(::GetFileAttributesA((dir_ + "94k.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(object.ClearFiles(), 1);
}

} // namespace
