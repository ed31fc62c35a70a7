// CWinThreadExtractDLS through Brisane.dll's import library, as the bank manager drives
// it: a record, a worker thread, and a real window that receives the progress texts and
// the end message.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Brisane.h"
#include "CompilerTestKit.h"

using namespace common;

#ifndef QUADREL_DLS_FIXTURE
#error QUADREL_DLS_FIXTURE names the real collection
#endif

namespace toolkit {
namespace {

constexpr UINT kSucceeded = WM_APP + 1;
constexpr UINT kFailed = WM_APP + 2;
constexpr UINT kStatus = WM_APP + 3;
constexpr char kWindowClass[] = "QuadrelCompilerWorkerTestWindow";

// What the caller's window saw.
struct Seen {
    std::vector<std::string> status;
    std::string stopAt;  // answer non-zero to the first text starting with this
    // 0 stands for no end message; the real ones lie above WM_APP.
    UINT end = 0;
    std::string endPath;
    // Starts at -1 because the worker sends 0, so a received value differs from the initial one.
    LPARAM endParam = -1;
};

// The window procedure gets no pointer to the fixture, so it reaches the running test's record
// through this global. It is null outside SetUp to TearDown.
Seen* g_seen = nullptr;
std::vector<std::string> g_messages;

void CollectMessage(const char* text) { g_messages.push_back(text); }

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_seen != nullptr && message == kStatus) {
        // wParam carries the address of the text. The copy keeps it for the checks after the
        // sender has gone on.
        const std::string text = reinterpret_cast<const char*>(wParam);
        g_seen->status.push_back(text);
        // rfind at position 0 tests for a prefix. An empty stopAt would match every text, hence
        // the check in front of it.
        return !g_seen->stopAt.empty() && text.rfind(g_seen->stopAt, 0) == 0 ? 1 : 0;
    }
    if (g_seen != nullptr && (message == kSucceeded || message == kFailed)) {
        g_seen->end = message;
        g_seen->endPath = reinterpret_cast<const char*>(wParam);
        g_seen->endParam = lParam;
        return 0;
    }
    // A second status number with a fixed answer. 5 can't be mistaken for a plain yes or no, so a
    // test can tell that the reply came back unchanged.
    if (message == kStatus + 1)
        return 5;
    return ::DefWindowProcA(window, message, wParam, lParam);
}

class Worker : public ::testing::Test {
protected:
    void SetUp() override {
        // The class stays registered for the life of the process, so from the second test on
        // RegisterClassA fails and the earlier class serves. Its result is therefore not checked;
        // creating the window is what must succeed.
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = ::GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kWindowClass;
        ::RegisterClassA(&windowClass);
        // HWND_MESSAGE makes a window that is not shown and just receives messages. It belongs to
        // this thread, which must pump for it.
        window_ = ::CreateWindowA(kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(window_, nullptr);
        g_seen = &seen_;
        // The list is global, so texts of an earlier test would still be in it.
        g_messages.clear();
        SetToolkitMessageRoutine(CollectMessage);
    }
    void TearDown() override {
        // Both links into the test are cut before the fixture goes away, as g_seen points to its
        // member seen_.
        SetToolkitMessageRoutine(nullptr);
        g_seen = nullptr;
        ::DestroyWindow(window_);
    }

    SXtractDLSParams Record(const std::string& input, const std::string& output) {
        SXtractDLSParams params = {};
        params.failureMessage = kFailed;
        params.successMessage = kSucceeded;
        params.endWindow = window_;
        params.samples = 1;
        params.parameters = 1;
        params.statusWindow = window_;
        params.statusMessage = kStatus;
        lstrcpynA(params.inputPath, input.c_str(), MAX_PATH);
        lstrcpynA(params.outputPath, output.c_str(), MAX_PATH);
        params.worker = &worker_;
        return params;
    }

    // Runs the job and pumps this thread's messages until it is over.
    void RunJob(SXtractDLSParams& params) {
        // The end of the job shows in the record itself, as threadId returning to 0, so `params`
        // must live until then. If this ASSERT fails it leaves RunJob, not the calling test.
        ASSERT_NE(worker_.Run(&params), 0u);
        while (params.threadId != 0) {
            MSG message;
            // A message sent from the worker's thread is delivered only while this thread fetches
            // messages, so simply waiting for the thread could leave both waiting for each other.
            // The wait below ends with a message or after 10 ms, so threadId is looked at again
            // even when nothing arrives.
            while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
                ::DispatchMessageA(&message);
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT | QS_SENDMESSAGE);
        }
    }

    HWND window_ = nullptr;
    Seen seen_;
    CWinThreadExtractDLS worker_;
};

// The bank holds the single instrument Kick, and `list` decides the outcome: a line naming Kick
// compiles, another name makes the job fail.
void WriteBank(const std::string& path, const std::string& list) {
    const WaveFile wave = MakeWave("w", 64, 1);
    testing::WriteFile(path, BuildUserBank({MakeInstrument("Kick", {&wave})}, {wave}, list));
}

TEST_F(Worker, CompilesOnItsThreadAndSendsTheEndMessage) {
    TempDir dir;
    WriteBank(dir.File("bank.94k"), "Kick $ins 0\n");
    SXtractDLSParams params = Record(dir.File("bank.94k"), dir.File("bank.94b"));
    RunJob(params);
    EXPECT_EQ(seen_.end, kSucceeded);
    EXPECT_EQ(seen_.endPath, dir.File("bank.94b"));
    EXPECT_EQ(seen_.endParam, 0);
    ASSERT_FALSE(seen_.status.empty());
    EXPECT_EQ(seen_.status.front(), "Compiling waves:\t0 %\n");
    EXPECT_EQ(seen_.status.back(), "Ready");
    EXPECT_TRUE(g_messages.empty());
    const Bytes bank = testing::ReadFileBytes(dir.File("bank.94b"));
    CompiledBank parsed;
    std::string error;
    EXPECT_TRUE(CheckCompiledBank(bank.data(), bank.size(), "bank.94b", parsed, error)) << error;
    EXPECT_EQ(parsed.instruments.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir.File("Report.txt")));
}

TEST_F(Worker, AnAnswerFromTheStatusWindowStopsTheJob) {
    TempDir dir;
    WriteBank(dir.File("bank.94k"), "Kick $ins 0\n");
    // Matched as a prefix, so the percentage that follows doesn't matter.
    seen_.stopAt = "Compiling instruments";
    SXtractDLSParams params = Record(dir.File("bank.94k"), dir.File("bank.94b"));
    RunJob(params);
    EXPECT_EQ(seen_.end, kFailed);
    // No text may follow the refused one, not even "Ready". A stop is no error either, so the
    // message routine stays unused.
    EXPECT_EQ(seen_.status.back(), "Compiling instruments:\t0 %\n");
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(Worker, ErrorsGoThroughTheToolkitMessageRoutine) {
    TempDir dir;
    // Snare isn't in the bank. The error must reach the message routine once and also stand in the
    // report.
    WriteBank(dir.File("bank.94k"), "Snare $ins 0\n");
    SXtractDLSParams params = Record(dir.File("bank.94k"), dir.File("bank.94b"));
    RunJob(params);
    EXPECT_EQ(seen_.end, kFailed);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "error : instrument isn't in user bank (Snare)");
    const Bytes report = testing::ReadFileBytes(dir.File("Report.txt"));
    EXPECT_NE(std::string(report.begin(), report.end()).find("(Snare)"), std::string::npos);
}

TEST_F(Worker, WithoutItsReportTheJobEndsSilently) {
    TempDir dir;
    // The input's folder doesn't exist, while the output's does. The job still starts and
    // finishes, since RunJob returns, but sends neither a status text nor an end message.
    SXtractDLSParams params = Record(dir.File("missing\\bank.94k"), dir.File("bank.94b"));
    RunJob(params);
    EXPECT_EQ(seen_.end, 0u);
    EXPECT_TRUE(seen_.status.empty());
}

TEST_F(Worker, TheStatusWindowsAnswerIsReturned) {
    CWinThreadExtractDLS worker;
    // With no status window set the answer is 0, which lets a job go on. The calls here come from
    // the window's own thread, so no pumping is needed.
    EXPECT_EQ(worker.DisplayMessageAndTestOut("text", 0), 0);
    worker.SetStatusWindow(window_, kStatus + 1);
    EXPECT_EQ(worker.DisplayMessageAndTestOut("text", 7), 5);
    // A handle taken to name no window. The answer must again be 0, so a status window that is
    // gone doesn't stop a job.
    worker.SetStatusWindow(reinterpret_cast<HWND>(0x7FFF0), kStatus + 1);
    EXPECT_EQ(worker.DisplayMessageAndTestOut("text", 7), 0);
}

TEST_F(Worker, DirectCallsCompileAndClearFilesRemovesTheLeftovers) {
    TempDir dir;
    WriteBank(dir.File("bank.94k"), "Kick $ins 0\n");
    CWinThreadExtractDLS worker;
    // Without a record or Run, the worker takes its paths from SetFileNames, and Compile94K
    // returns the outcome directly: 1 for success, 0 for failure.
    worker.SetFileNames(dir.File("bank.94k").c_str(), dir.File("one.94b").c_str());
    EXPECT_EQ(worker.Compile94K(), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.File("one.94b")));

    const HANDLE source = ::CreateFileA(dir.File("bank.94k").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(source, INVALID_HANDLE_VALUE);
    // Convert reads from an open handle instead of a path. By the size check below, this call's
    // output is 1024 - 2 * 50 = 924 bytes longer than one.94b.
    EXPECT_EQ(worker.Convert(source, dir.File("two.94b").c_str(), TRUE, 1024), 1);
    ::CloseHandle(source);
    EXPECT_EQ(testing::ReadFileBytes(dir.File("one.94b")).size() + 1024 - 2 * 50,
              testing::ReadFileBytes(dir.File("two.94b")).size());

    // Drops the file names set above, so the next compile fails and its message ends without a
    // name.
    worker.InitXTractBank();
    EXPECT_EQ(worker.Compile94K(), 0);
    EXPECT_EQ(g_messages.back(), "Can't open ");

    // The compiles leave 94L.tmp in the folder. ClearFiles is static and gets the folder as its
    // argument, so it needs no worker; the source bank must survive it.
    EXPECT_TRUE(std::filesystem::exists(dir.File("94L.tmp")));
    CWinThreadExtractDLS::ClearFiles(fw::CString(dir.File("")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("94L.tmp")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("bank.94k")));
}

// The working files the extraction makes beside the output.
constexpr const char* kExtractionFiles[] = {"gs.94K", "gs.NSX", "gs.CMX", "gs.94L"};

// Where `text` first appears among the status texts; the count when it never does.
std::size_t StatusIndex(const Seen& seen, const std::string& text) {
    // For a missing text find gives end(), so the result equals status.size() and must be checked
    // before it is used as a position.
    return static_cast<std::size_t>(std::find(seen.status.begin(), seen.status.end(), text) - seen.status.begin());
}

TEST_F(Worker, ADlsCollectionIsExtractedAndCompiled) {
    TempDir dir;
    // Works on a copy in the temporary folder, so the job creates nothing beside the fixture.
    testing::WriteFile(dir.File("gs.dls"), testing::ReadFileBytes(QUADREL_DLS_FIXTURE));
    SXtractDLSParams params = Record(dir.File("gs.dls"), dir.File("gs.94b"));
    RunJob(params);
    EXPECT_EQ(seen_.end, kSucceeded) << (g_messages.empty() ? "" : g_messages[0]);
    EXPECT_EQ(seen_.endPath, dir.File("gs.94b"));
    EXPECT_TRUE(g_messages.empty());

    // The extraction's steps, then the compile's, in order.
    const std::vector<std::string> steps = {"0 Drum Sets extraction", "1 Drum Sets extracted...",
                                            "0 Instruments Extraction", "32 Instruments Extracted...",
                                            "Samples extraction", "48 Samples extracted...",
                                            "Compiling", "Compiling waves:\t0 %\n"};
    std::size_t previous = 0;
    for (const std::string& step : steps) {
        const std::size_t at = StatusIndex(seen_, step);
        // A missing step has the index status.size(), which would pass the order check below, so
        // it has to be caught here.
        ASSERT_LT(at, seen_.status.size()) << step;
        EXPECT_GE(at, previous) << step;
        previous = at;
    }
    ASSERT_FALSE(seen_.status.empty());
    EXPECT_EQ(seen_.status.back(), "Ready");

    const Bytes file = testing::ReadFileBytes(dir.File("gs.94b"));
    CompiledBank bank;
    std::string error;
    ASSERT_TRUE(CheckCompiledBank(file.data(), file.size(), "gs.94b", bank, error)) << error;
    // The file's base name, filled up with spaces to eight characters.
    EXPECT_EQ(bank.name, "gs      ");
    EXPECT_EQ(bank.flag, 127);
    EXPECT_EQ(bank.instruments.size(), 32u);
    EXPECT_EQ(bank.drums.size(), 1u);
    EXPECT_TRUE(bank.hasSamples);
    for (const char* left : kExtractionFiles)
        EXPECT_FALSE(std::filesystem::exists(dir.File(left))) << left;
}

TEST_F(Worker, AStopDuringTheExtractionEndsTheJobAndRemovesItsFiles) {
    TempDir dir;
    testing::WriteFile(dir.File("gs.dls"), testing::ReadFileBytes(QUADREL_DLS_FIXTURE));
    // The drum sets and instruments have been extracted by then, so the stop comes in the middle
    // of the work and the working files must still be gone afterwards.
    seen_.stopAt = "Samples extraction";
    SXtractDLSParams params = Record(dir.File("gs.dls"), dir.File("gs.94b"));
    RunJob(params);
    EXPECT_EQ(seen_.end, kFailed);
    ASSERT_FALSE(seen_.status.empty());
    EXPECT_EQ(seen_.status.back(), "Samples extraction");
    EXPECT_TRUE(g_messages.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("gs.94b")));
    for (const char* left : kExtractionFiles)
        EXPECT_FALSE(std::filesystem::exists(dir.File(left))) << left;
}

TEST_F(Worker, AFileThatIsNotADlsCollectionFailsWithAMessage) {
    TempDir dir;
    // The length 12 is needed because the text contains null bytes and would otherwise end after
    // five. The result is a RIFF header whose size, 4, covers just the form type WAVE, so the
    // container is well formed but holds no DLS collection.
    testing::WriteFile(dir.File("gs.dls"), testing::ToBytes(std::string("RIFF\x04\0\0\0WAVE", 12)));
    SXtractDLSParams params = Record(dir.File("gs.dls"), dir.File("gs.94b"));
    RunJob(params);
    EXPECT_EQ(seen_.end, kFailed);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].rfind("Not a DLS file", 0), 0u) << g_messages[0];
    const Bytes report = testing::ReadFileBytes(dir.File("Report.txt"));
    EXPECT_NE(std::string(report.begin(), report.end()).find("Not a DLS file"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.File("gs.94b")));
}

} // namespace
} // namespace toolkit
