#include "CardTablesLock.h"

namespace pendrel {

namespace {

std::string g_name;  // set at attach, before any export runs

} // namespace

void SetCardTablesLockName(const std::string& card) {
    // Backslashes are not allowed in an object name outside its namespace prefix.
    g_name = "quadrel-card-tables:" + card;
    for (char& c : g_name)
        if (c == '\\')
            c = '/';
}

CCardTablesLock::CCardTablesLock() : mutex_(CreateMutexA(nullptr, FALSE, g_name.c_str())) {
    if (!mutex_)
        return;
    // An abandoned lock is ours: its holder ended half way, and the tables are whatever
    // it left; the operation reads them afresh either way.
    const DWORD waited = WaitForSingleObject(mutex_.Get(), kCardTablesWait);
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

CCardTablesLock::~CCardTablesLock() {
    if (held_)
        ReleaseMutex(mutex_.Get());
}

} // namespace pendrel
