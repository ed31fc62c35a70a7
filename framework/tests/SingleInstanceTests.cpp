// The single-instance mutex: a second create finds the first, and the mutex carries an
// access list for the user and SYSTEM, never a null one.
#include <fw/SingleInstance.h>

#include <aclapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The process id keeps two test runs at the same time from finding each other's mutex, and `test`
// keeps the tests of one run apart.
std::string UniqueName(const char* test) {
    return std::string("fwtest-single-") + test + "-" + std::to_string(::GetCurrentProcessId());
}

TEST(SingleInstance, SecondCreateOfTheSameNameReportsAlreadyExists) {
    const std::string name = UniqueName("second");
    fw::CSingleInstance first;
    ASSERT_TRUE(first.Create(name.c_str()));
    EXPECT_FALSE(first.AlreadyExisted());

    fw::CSingleInstance second;
    // Create succeeds on a name already in use; only AlreadyExisted tells the second holder from
    // the first.
    ASSERT_TRUE(second.Create(name.c_str()));
    EXPECT_TRUE(second.AlreadyExisted());

    EXPECT_TRUE(second.Close());
    EXPECT_TRUE(first.Close());

    // Once every instance closed it, the name is free again.
    fw::CSingleInstance third;
    ASSERT_TRUE(third.Create(name.c_str()));
    EXPECT_FALSE(third.AlreadyExisted());
}

// Returns the raw TOKEN_USER buffer, not a bare SID: the structure's Sid pointer leads into the
// same bytes, so the vector must outlive any use of it. Empty when the token can't be opened or
// read.
std::vector<BYTE> CurrentUserSid() {
    HANDLE token = nullptr;
    std::vector<BYTE> user;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return user;
    // The first query passes no buffer and only fetches the size needed; the second fills the
    // buffer. A size still at zero counts as failure.
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user.resize(size);
    if (size == 0 || !::GetTokenInformation(token, TokenUser, user.data(), size, &size))
        user.clear();
    ::CloseHandle(token);
    return user;
}

TEST(SingleInstance, AccessListGrantsTheUserAndSystemOnly) {
    const std::string name = UniqueName("acl");
    fw::CSingleInstance instance;
    ASSERT_TRUE(instance.Create(name.c_str()));

    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The returned acl points into descriptor, so descriptor is freed only after the last look at
    // the entries.
    ASSERT_EQ(::GetSecurityInfo(instance.GetHandle(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                &acl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(acl, nullptr);  // a null access list would let every process in
    // Together with the two matches below, a count of two leaves no room for a third party.
    EXPECT_EQ(acl->AceCount, 2);

    std::vector<BYTE> user = CurrentUserSid();
    ASSERT_FALSE(user.empty());
    PSID userSid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID systemSid = nullptr;
    // Builds S-1-5-18, the SYSTEM account, from one sub-authority.
    ASSERT_TRUE(::AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &systemSid));

    bool userFound = false;
    bool systemFound = false;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* ace = nullptr;
        ASSERT_TRUE(::GetAce(acl, i, &ace));
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        // Masking first means that all the MUTEX_ALL_ACCESS bits must be there, while extra bits
        // do no harm.
        EXPECT_EQ(allowed->Mask & MUTEX_ALL_ACCESS, static_cast<DWORD>(MUTEX_ALL_ACCESS));
        // The SID is stored inline in the entry; SidStart is just its first DWORD.
        PSID sid = &allowed->SidStart;
        userFound = userFound || ::EqualSid(sid, userSid);
        systemFound = systemFound || ::EqualSid(sid, systemSid);
    }
    EXPECT_TRUE(userFound);
    EXPECT_TRUE(systemFound);
    ::FreeSid(systemSid);
    ::LocalFree(descriptor);
}

} // namespace
