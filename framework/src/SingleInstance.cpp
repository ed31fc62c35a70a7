#include <fw/SingleInstance.h>

#include <fw/Security.h>

namespace fw {

bool CSingleInstance::Create(const char* name) {
    mutex_.Close();
    existed_ = false;
    COwnerOnlySecurity security;
    // Without the explicit list the mutex takes the token's default one, which is just
    // as closed; a null access list is never used.
    const bool explicitAcl = security.Build(MUTEX_ALL_ACCESS);
    HANDLE mutex = ::CreateMutexA(explicitAcl ? security.Attributes() : nullptr, FALSE, name);
    DWORD error = ::GetLastError();
    mutex_.Attach(mutex);
    existed_ = error == ERROR_ALREADY_EXISTS || (!mutex_ && error == ERROR_ACCESS_DENIED);
    return mutex_.IsValid();
}

} // namespace fw
