/*
 * Runs Run on a thread of its own, with an event that asks it to stop. Create makes the thread
 * suspended, Resume lets it go, and Stop signals the event, waits, stores the exit code and closes
 * both handles. An open thread handle means the object is in use, so Create refuses until Stop has
 * succeeded.
 */
#include <fw/WorkerThread.h>

#include "Internal.h"

namespace fw {

CWorkerThread::~CWorkerThread() { Stop(); }

bool CWorkerThread::Create(int priority) {
    if (thread_)
        return false;
    // Manual reset: once set, the event stays set for every later check.
    stop_.Attach(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!stop_)
        return false;
    DWORD id = 0;
    // Suspended, so the priority and the fields below are set before ThreadProc can run.
    thread_.Attach(::CreateThread(nullptr, 0, ThreadProc, this, CREATE_SUSPENDED, &id));
    if (!thread_)
        return false;
    ::SetThreadPriority(thread_.Get(), priority);
    resumed_ = false;
    exitCode_ = STILL_ACTIVE;
    return true;
}

bool CWorkerThread::Resume() {
    if (!thread_ || resumed_)
        return false;
    if (::ResumeThread(thread_.Get()) == static_cast<DWORD>(-1))
        return false;
    resumed_ = true;
    return true;
}

bool CWorkerThread::SignalStop() { return stop_ && ::SetEvent(stop_.Get()) != FALSE; }

bool CWorkerThread::Wait(DWORD milliseconds) {
    if (!thread_)
        return true;
    HANDLE thread = thread_.Get();
    DWORD start = ::GetTickCount();
    for (;;) {
        DWORD remaining = INFINITE;
        if (milliseconds != INFINITE) {
            // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives
            // 32 ms.
            DWORD elapsed = ::GetTickCount() - start;
            remaining = elapsed < milliseconds ? milliseconds - elapsed : 0;
        }
        // Wakes for sent messages too; otherwise a worker sending to this thread and this wait
        // would block each other.
        DWORD woke = ::MsgWaitForMultipleObjects(1, &thread, FALSE, remaining, QS_SENDMESSAGE);
        if (woke == WAIT_OBJECT_0)
            return true;
        if (woke != WAIT_OBJECT_0 + 1)
            return false;
        // Delivers the messages other threads sent to this one; posted ones stay queued.
        MSG message;
        ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

bool CWorkerThread::Stop(DWORD milliseconds) {
    if (!thread_)
        return true;
    SignalStop();
    // A thread never resumed could not end. Once released, it finds the stop request in ThreadProc
    // and returns 0 without calling Run.
    if (!resumed_)
        Resume();
    // On a timeout the handles stay open, so Stop can be called again.
    if (!Wait(milliseconds))
        return false;
    DWORD code = kFailedExitCode;
    if (::GetExitCodeThread(thread_.Get(), &code))
        exitCode_ = code;
    thread_.Close();
    stop_.Close();
    return true;
}

DWORD WINAPI CWorkerThread::ThreadProc(void* parameter) {
    auto* self = static_cast<CWorkerThread*>(parameter);
    if (self->StopRequested())
        return 0;
    // An exception leaving a thread procedure would end the whole process.
    try {
        return self->Run();
    } catch (...) {
        detail::ReportStoppedException("thread procedure");
        return kFailedExitCode;
    }
}

} // namespace fw
