// Worker threads: created suspended, report by sent and posted messages that arrive in
// order, and end through the stop sequence, also while blocked in a send.
#include <fw/Application.h>
#include <fw/CustomWindow.h>
#include <fw/WorkerThread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr UINT kSent = WM_USER + 20;
constexpr UINT kPosted = WM_USER + 21;
constexpr UINT kDone = WM_USER + 22;

// A message-only window that records what the worker reports.
class CSink : public fw::CCustomWindow {
public:
    // HWND_MESSAGE as parent makes the window message-only. It belongs to the calling thread, so
    // WindowProc runs there and the vectors need no lock.
    bool Open() {
        return RegisterClass("fwtest.WorkerSink") &&
               Create("fwtest.WorkerSink", "", 0, 0, 0, 0, 0, 0, HWND_MESSAGE);
    }
    // Destroyed here rather than left to the base, while WindowProc and the vectors still exist
    // for messages sent during destruction.
    ~CSink() override {
        if (IsWindow())
            DestroyWindow();
    }
    std::vector<WPARAM> sent;
    std::vector<WPARAM> posted;

protected:
    bool WindowProc(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
        switch (message) {
        case kSent:
            sent.push_back(wParam);
            // The answer travels back as SendMessage's return value: 3 gives 30.
            result = static_cast<LRESULT>(wParam * 10);
            return true;
        case kPosted:
            posted.push_back(wParam);
            return true;
        // The worker posts this after its last kPosted, so the message loop ends only when the
        // five posted numbers are recorded.
        case kDone:
            ::PostQuitMessage(0);
            return true;
        default:
            return false;
        }
    }
};

class CReporter : public fw::CWorkerThread {
public:
    explicit CReporter(HWND sink) : sink_(sink) {}
    // Stop belongs in the most derived destructor: Run uses this class's members, which are gone
    // by the time the base destructor runs.
    ~CReporter() override { Stop(); }
    std::vector<LRESULT> answers;  // read once the thread has ended
    std::atomic<bool> ran{false};

protected:
    DWORD Run() override {
        ran = true;
        for (WPARAM i = 1; i <= 5; ++i) {
            // Blocks until the sink's thread handles the message, so the worker gets no further
            // than its first send until the test runs its message loop.
            answers.push_back(::SendMessageA(sink_, kSent, i, 0));
            ::PostMessageA(sink_, kPosted, i, 0);
        }
        ::PostMessageA(sink_, kDone, 0, 0);
        ::WaitForSingleObject(GetStopEvent(), INFINITE);
        // Differs from the 0 of a thread that never ran, so the test can tell that Run's own
        // return value came through.
        return 17;
    }

private:
    HWND sink_;
};

TEST(WorkerThread, SentAndPostedMessagesArriveInOrderAndStopEndsIt) {
    CSink sink;
    ASSERT_TRUE(sink.Open());
    CReporter worker(sink.GetSafeHwnd());
    ASSERT_TRUE(worker.Create());
    EXPECT_FALSE(worker.Create());
    EXPECT_TRUE(worker.IsCreated());
    ASSERT_TRUE(worker.Resume());
    // The thread already runs, so a second Resume is refused.
    EXPECT_FALSE(worker.Resume());

    fw::RunMessageLoop();
    const std::vector<WPARAM> inOrder = {1, 2, 3, 4, 5};
    EXPECT_EQ(sink.sent, inOrder);
    EXPECT_EQ(sink.posted, inOrder);

    // Stop comes before the look at answers, which the worker fills without a lock.
    ASSERT_TRUE(worker.Stop());
    EXPECT_FALSE(worker.IsCreated());
    EXPECT_EQ(worker.GetExitCode(), 17u);
    const std::vector<LRESULT> answers = {10, 20, 30, 40, 50};
    EXPECT_EQ(worker.answers, answers);
}

// Sends until told to stop: the stopping thread must keep answering the sends.
class CChatterbox : public fw::CWorkerThread {
public:
    explicit CChatterbox(HWND sink) : sink_(sink) {}
    ~CChatterbox() override { Stop(); }
    std::atomic<bool> started{false};

protected:
    DWORD Run() override {
        WPARAM count = 0;
        started = true;
        // The stop request is seen only between sends, so a send in progress must be answered
        // before the loop can end.
        while (!StopRequested())
            ::SendMessageA(sink_, kSent, ++count, 0);
        return 3;
    }

private:
    HWND sink_;
};

TEST(WorkerThread, StopEndsAWorkerThatIsBlockedInASend) {
    CSink sink;
    ASSERT_TRUE(sink.Open());
    CChatterbox worker(sink.GetSafeHwnd());
    ASSERT_TRUE(worker.Create());
    ASSERT_TRUE(worker.Resume());
    // Waits until Run has been entered, so that Stop meets a running thread and not a suspended
    // one.
    while (!worker.started)
        ::Sleep(1);
    ASSERT_TRUE(worker.Stop());
    EXPECT_EQ(worker.GetExitCode(), 3u);
    EXPECT_FALSE(sink.sent.empty());
    // The numbers must run 1, 2, 3 and so on without a gap, so no send was lost or repeated while
    // stopping.
    for (size_t i = 0; i < sink.sent.size(); ++i)
        EXPECT_EQ(sink.sent[i], i + 1);
}

TEST(WorkerThread, ThreadNeverResumedStopsWithoutRunning) {
    // A null sink will do, as Run must not be reached; exit code 0 instead of 17 confirms it.
    CReporter worker(nullptr);
    ASSERT_TRUE(worker.Create());
    ASSERT_TRUE(worker.Stop());
    EXPECT_FALSE(worker.ran);
    EXPECT_EQ(worker.GetExitCode(), 0u);
    EXPECT_FALSE(worker.Resume());  // nothing left to resume
}

class CThrower : public fw::CWorkerThread {
public:
    ~CThrower() override { Stop(); }

protected:
    DWORD Run() override { throw std::runtime_error("worker failure"); }
};

TEST(WorkerThread, ExceptionInRunEndsTheThreadWithTheFailureCode) {
    CThrower worker;
    ASSERT_TRUE(worker.Create());
    ASSERT_TRUE(worker.Resume());
    // Waiting before Stop shows that the exception itself ended the thread, with no stop request
    // needed.
    ASSERT_TRUE(worker.Wait());
    ASSERT_TRUE(worker.Stop());
    EXPECT_EQ(worker.GetExitCode(), fw::CWorkerThread::kFailedExitCode);
}

} // namespace
