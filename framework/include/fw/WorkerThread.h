// A worker thread: created suspended, resumed explicitly, reports to windows only by
// sent or posted window messages, and is stopped in the order signal, wait, close.
// The derived class holds the thread's data and runs in Run(); it calls Stop() in its
// own destructor so that Run never sees a half-destroyed object.
#pragma once

#include <windows.h>

#include <fw/Handles.h>

namespace fw {

class CWorkerThread {
public:
    // Exit code of a Run that ended by an exception.
    static constexpr DWORD kFailedExitCode = 0xFFFFFFFF;

    CWorkerThread() = default;
    virtual ~CWorkerThread();  // stops a thread that is still there
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Creates the thread suspended. False when it could not be created or one exists.
    bool Create(int priority = THREAD_PRIORITY_NORMAL);
    // Lets a created thread start. False when there is none or it was already resumed.
    bool Resume();
    // Asks Run to return; Run sees it through StopRequested().
    bool SignalStop();
    // Waits for the thread to end. The waiting thread goes on answering messages that
    // are sent to its windows, so a worker blocked in SendMessage can finish. True when
    // the thread has ended (or there is none).
    bool Wait(DWORD milliseconds = INFINITE);
    // Signal, wait, close. A thread never resumed ends without running Run. False when
    // it did not end in time; it is then still open and can be stopped again.
    bool Stop(DWORD milliseconds = INFINITE);

    bool IsCreated() const { return thread_.IsValid(); }
    // Run's result once the thread has ended (STILL_ACTIVE before).
    DWORD GetExitCode() const { return exitCode_; }
    HANDLE GetStopEvent() const { return stop_.Get(); }

protected:
    // The thread's work. Runs on the worker thread.
    virtual DWORD Run() = 0;
    bool StopRequested() const { return ::WaitForSingleObject(stop_.Get(), 0) == WAIT_OBJECT_0; }

private:
    static DWORD WINAPI ThreadProc(void* parameter);

    CHandle thread_;
    CHandle stop_;
    bool resumed_ = false;
    DWORD exitCode_ = STILL_ACTIVE;
};

} // namespace fw
