#include <fw/SingleInstance.h>

#include <vector>

namespace fw {

namespace {

// The access list: full mutex access for the token's user and for SYSTEM.
class COwnerOnlyAcl {
public:
    bool Build() {
        CHandle token;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Receive()))
            return false;
        DWORD size = 0;
        ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
        if (size == 0)
            return false;
        user_.resize(size);
        if (!::GetTokenInformation(token.Get(), TokenUser, user_.data(), size, &size))
            return false;
        PSID userSid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;

        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        PSID systemSid = nullptr;
        if (!::AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &systemSid))
            return false;
        DWORD aclSize = sizeof(ACL) + 2 * (sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD)) + ::GetLengthSid(userSid) +
                        ::GetLengthSid(systemSid);
        acl_.resize(aclSize);
        PACL acl = reinterpret_cast<PACL>(acl_.data());
        bool built = ::InitializeAcl(acl, aclSize, ACL_REVISION) &&
                     ::AddAccessAllowedAce(acl, ACL_REVISION, MUTEX_ALL_ACCESS, userSid) &&
                     ::AddAccessAllowedAce(acl, ACL_REVISION, MUTEX_ALL_ACCESS, systemSid) &&
                     ::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
                     ::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE);
        ::FreeSid(systemSid);
        return built;
    }

    SECURITY_ATTRIBUTES Attributes() {
        return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), &descriptor_, FALSE};
    }

private:
    std::vector<BYTE> user_;
    std::vector<BYTE> acl_;  // DWORD-aligned by the allocator
    SECURITY_DESCRIPTOR descriptor_ = {};
};

} // namespace

bool CSingleInstance::Create(const char* name) {
    mutex_.Close();
    existed_ = false;
    COwnerOnlyAcl acl;
    SECURITY_ATTRIBUTES attributes = {};
    // Without the explicit list the mutex takes the token's default one, which is just
    // as closed; a null access list is never used.
    bool explicitAcl = acl.Build();
    if (explicitAcl)
        attributes = acl.Attributes();
    HANDLE mutex = ::CreateMutexA(explicitAcl ? &attributes : nullptr, FALSE, name);
    DWORD error = ::GetLastError();
    mutex_.Attach(mutex);
    existed_ = error == ERROR_ALREADY_EXISTS || (!mutex_ && error == ERROR_ACCESS_DENIED);
    return mutex_.IsValid();
}

} // namespace fw
