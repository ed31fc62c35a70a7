// The lock that makes each read-modify-write of the card's tables one step for every
// process of the session: memAlloc, memFree, bankLoad, bankUnload and bankSetPriority
// read the tables, change them and write them back (or, for a bank load, let the card
// place a bank in them), so two programs doing this at once would lose one change or
// leave blocks twice. One named mutex per card (the driver's device, or the pipe the
// virtual card serves); the card itself knows nothing of it.
#pragma once

#include <windows.h>

#include <fw/Handles.h>

#include <string>

namespace pendrel {

// How long an operation waits for another process's operation before it fails.
constexpr DWORD kCardTablesWait = 30000;

// Names the lock after the card the channel reaches (at attach).
void SetCardTablesLockName(const std::string& card);

// Held from construction to destruction; Held() is false when the lock could not be
// had (another operation ran past kCardTablesWait, or the mutex could not be made).
class CCardTablesLock {
public:
    CCardTablesLock();
    ~CCardTablesLock();
    CCardTablesLock(const CCardTablesLock&) = delete;
    CCardTablesLock& operator=(const CCardTablesLock&) = delete;

    bool Held() const { return held_; }

private:
    fw::CHandle mutex_;
    bool held_ = false;
};

} // namespace pendrel
