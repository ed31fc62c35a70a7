// Security attributes whose access list grants the current user and SYSTEM alone the
// access given: for the named objects a program creates (its single-instance mutex, the
// virtual card's pipe and name claim), so another user's processes can neither open nor
// take them. Never a null access list.
#pragma once

#include <windows.h>

#include <vector>

namespace fw {

class COwnerOnlySecurity {
public:
    // Builds the list; false when the token's user or the list could not be had.
    bool Build(DWORD access);
    // Valid after a successful Build, for the life of the object.
    SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }

private:
    std::vector<BYTE> user_;
    std::vector<BYTE> acl_;  // DWORD-aligned by the allocator
    SECURITY_DESCRIPTOR descriptor_ = {};
    SECURITY_ATTRIBUTES attributes_ = {};
};

} // namespace fw
