/*
 * Builds security attributes that grant the requested access to the process's user and the local
 * system account, and to no other account. Build takes the user's SID from the process token and
 * writes one entry for each account into an access list. The attributes point to the descriptor
 * and the descriptor to the list, so the object must outlive their use.
 */
#include <fw/Security.h>

#include <fw/Handles.h>

namespace fw {

bool COwnerOnlySecurity::Build(DWORD access) {
    CHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Receive()))
        return false;
    // This call only asks for the size; it is expected to fail and leave the needed byte count in
    // size.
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
    // An entry structure already counts the first DWORD of its SID, so that is subtracted before
    // the SID lengths are added. With SIDs of 28 and 12 bytes: 8 + 2 * (12 - 4) + 28 + 12 = 64.
    const DWORD aclSize = sizeof(ACL) + 2 * (sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD)) + ::GetLengthSid(userSid) +
                          ::GetLengthSid(systemSid);
    acl_.resize(aclSize);
    PACL acl = reinterpret_cast<PACL>(acl_.data());
    const bool built = ::InitializeAcl(acl, aclSize, ACL_REVISION) &&
                       ::AddAccessAllowedAce(acl, ACL_REVISION, access, userSid) &&
                       ::AddAccessAllowedAce(acl, ACL_REVISION, access, systemSid) &&
                       ::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
                       ::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE);
    ::FreeSid(systemSid);
    attributes_ = SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), &descriptor_, FALSE};
    return built;
}

} // namespace fw
