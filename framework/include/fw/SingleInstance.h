// The named mutex that keeps a program to one instance. Its access list grants full
// access to the current user and to SYSTEM only (never a null access list), which is
// enough for every instance of the same user to find it.
#pragma once

#include <windows.h>

#include <fw/Handles.h>

namespace fw {

class CSingleInstance {
public:
    // Creates the mutex (not owned), or opens it when another instance made it first.
    // False when neither worked; AlreadyExisted() then still tells whether the name is
    // taken (by an object this user may not open).
    bool Create(const char* name);
    // Whether the mutex existed before Create, that is another instance runs.
    bool AlreadyExisted() const { return existed_; }
    HANDLE GetHandle() const { return mutex_.Get(); }
    bool Close() { return mutex_.Close(); }

private:
    CHandle mutex_;
    bool existed_ = false;
};

} // namespace fw
