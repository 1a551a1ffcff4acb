/*
 * Decides administrator rights by running an access check of the caller's token. The check uses a
 * security descriptor built on the spot, whose single entry grants the local Administrators group
 * read and write.
 */
#include "install/app/install_app.h"

#include "common/scope_guards.h"

namespace {

constexpr DWORD kAccessRead = 1;
constexpr DWORD kAccessWrite = 2;

} // namespace

BOOL IsAdministrator() {
    // Reverted on every path, not only after a good check, so the thread never stays on the copy.
    guard::SelfImpersonation impersonation;
    if (!impersonation.active())
        return FALSE;

    guard::KernelObject token;
    // Opened with the process's own context (the TRUE argument). ERROR_NO_TOKEN means the thread
    // holds no token, and the process token is used instead.
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, token.out())) {
        if (GetLastError() != ERROR_NO_TOKEN)
            return FALSE;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.out()))
            return FALSE;
    }

    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    guard::Sid admins;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                  0, admins.out()))
        return FALSE;

    guard::LocalMem descriptorMemory(LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH));
    auto* descriptor = static_cast<PSECURITY_DESCRIPTOR>(descriptorMemory.get());
    if (!descriptor || !InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION))
        return FALSE;
    const DWORD aclSize = GetLengthSid(admins.get()) + 16; // ACL header, ACE header and mask, SID
    guard::LocalMem aclMemory(LocalAlloc(LPTR, aclSize));
    auto* acl = static_cast<PACL>(aclMemory.get());
    // AccessCheck needs owner and group set as well as the DACL, so all three name Administrators.
    if (!acl || !InitializeAcl(acl, aclSize, ACL_REVISION2) ||
        !AddAccessAllowedAce(acl, ACL_REVISION2, kAccessRead | kAccessWrite, admins.get()) ||
        !SetSecurityDescriptorDacl(descriptor, TRUE, acl, FALSE) ||
        !SetSecurityDescriptorOwner(descriptor, admins.get(), FALSE) ||
        !SetSecurityDescriptorGroup(descriptor, admins.get(), FALSE) ||
        !IsValidSecurityDescriptor(descriptor))
        return FALSE;

    // Generic read maps to kAccessRead, generic write to kAccessWrite, and generic all to both.
    // The check asks only for kAccessRead, so status comes out TRUE only when the token carries
    // the Administrators group that the single ACE allows.
    GENERIC_MAPPING mapping = {kAccessRead, kAccessWrite, 0, kAccessRead | kAccessWrite};
    union {
        PRIVILEGE_SET set;
        BYTE bytes[20];
    } privileges = {};
    DWORD privilegesSize = sizeof(privileges);
    DWORD granted = 0;
    BOOL status = FALSE;
    if (!AccessCheck(descriptor, token.get(), kAccessRead, &mapping, &privileges.set, &privilegesSize,
                     &granted, &status))
        return FALSE;
    // A failed revert returns FALSE even after a passing check.
    if (!impersonation.revert())
        return FALSE;
    return status;
}
