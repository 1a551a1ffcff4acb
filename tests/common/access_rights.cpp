/*
 * Works out which rights the standard-user groups hold on a file or folder, and lists the ways
 * such a user could change or replace an installed object. StandardUserRights reads the DACL of
 * the object, then of each folder above it, through Read. It feeds each DACL to Evaluation::Apply
 * with a growing depth. It stops at a protected DACL, at an unreadable descriptor or once Parent
 * runs out of folders. HowReplaceable calls StandardUserRights on the object and on every folder
 * from its parent up to the root, and turns the rights it finds into a readable text.
 */
#include "tests/common/access_rights.h"

#include "common/text.h"

#include <aclapi.h>

#include <cstdio>
#include <vector>

namespace accesstest {

namespace {

// Any one of these on the object itself lets the user alter its contents, remove it or take over
// its rules, so HowReplaceable reports the object when its rights hold at least one.
constexpr ACCESS_MASK kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC | WRITE_OWNER;

// Owns the buffer GetNamedSecurityInfoW returns; dacl points into that buffer, so it is usable
// only while the Descriptor lives. read is false when the call failed, and then sd and dacl are
// not used.
struct Descriptor {
    PSECURITY_DESCRIPTOR sd = nullptr;
    PACL dacl = nullptr;
    bool protectedDacl = false;
    bool read = false;
    ~Descriptor() {
        if (sd)
            ::LocalFree(sd);
    }
};

// protectedDacl stays false when the descriptor or its control bits could not be read, so the walk
// stops early only for a protection flag it actually saw.
void Read(const std::wstring& path, Descriptor& d) {
    d.read = ::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                     nullptr, &d.dacl, nullptr, &d.sd) == ERROR_SUCCESS;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (d.read && ::GetSecurityDescriptorControl(d.sd, &control, &revision))
        d.protectedDacl = (control & SE_DACL_PROTECTED) != 0;
}

// True only for the four group SIDs listed; entries for any other SID, such as Administrators, are
// ignored by Apply.
bool IsStandardUserSid(PSID sid) {
    for (WELL_KNOWN_SID_TYPE type :
         {WinWorldSid, WinBuiltinUsersSid, WinAuthenticatedUserSid, WinInteractiveSid})
        if (::IsWellKnownSid(sid, type))
            return true;
    return false;
}

// Searches for a backslash before the last character, so a trailing one is skipped. "C:\a\b" and
// "C:\a\b\" both give "C:\a\", and "C:\a\" gives "C:\". For "C:\" the search covers only "C:",
// finds nothing and returns empty, which ends both callers' loops.
std::wstring Parent(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'\\', path.size() - 2);
    if (slash == std::wstring::npos || slash < 2)
        return std::wstring();
    return path.substr(0, slash + 1); // "C:\" for the drive root
}

// Accumulates rights in the order DACLs are fed, object first and then folders upward; a bit
// already allowed is never denied later, and a bit already denied is never allowed later.
struct Evaluation {
    ACCESS_MASK allowed = 0;
    ACCESS_MASK denied = 0;
    // Set only by a NULL DACL on the object itself, which gives everyone full access.
    bool everything = false; // a NULL DACL
    // `depth` 0 = the object's own entries, 1 = its folder's, 2 and more = folders further up.
    void Apply(PACL dacl, int depth, bool folder) {
        // A folder without a DACL has no inheritable entries, so it adds nothing.
        if (!dacl) {
            everything = depth == 0;
            return;
        }
        for (DWORD i = 0; i < dacl->AceCount; ++i) {
            void* ace = nullptr;
            if (!::GetAce(dacl, i, &ace))
                continue;
            const auto* header = static_cast<const ACE_HEADER*>(ace);
            const BYTE flags = header->AceFlags;
            // On the object itself, inherit-only entries apply to its children, not to it.
            if (depth == 0 && (flags & INHERIT_ONLY_ACE))
                continue;
            // From a folder, an entry reaches a subfolder only with container inheritance and a
            // file only with object inheritance.
            if (depth > 0 && !(flags & (folder ? CONTAINER_INHERIT_ACE : OBJECT_INHERIT_ACE)))
                continue;
            // No-propagate entries reach direct children only, so they count at depth 1 but not
            // from folders further up.
            if (depth > 1 && (flags & NO_PROPAGATE_INHERIT_ACE))
                continue;
            if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_DENIED_ACE_TYPE)
                continue;
            // Allow and deny entries share one layout, so the SID and mask of both are read
            // through the allowed-entry type.
            const auto* entry = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
            if (!IsStandardUserSid(const_cast<DWORD*>(&entry->SidStart)))
                continue;
            ACCESS_MASK mask = entry->Mask;
            GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                                       FILE_ALL_ACCESS};
            ::MapGenericMask(&mask, &mapping);
            // Example: a deny of DELETE followed by an allow of FILE_ALL_ACCESS leaves DELETE out
            // of allowed, since the allow is masked by what is already denied.
            if (header->AceType == ACCESS_DENIED_ACE_TYPE)
                denied |= mask & ~allowed;
            else
                allowed |= mask & ~denied;
        }
    }
};

// FILE_ALL_ACCESS, for instance, is written as 0x1f01ff.
std::string Hex(ACCESS_MASK mask) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%lx", static_cast<unsigned long>(mask));
    return text;
}

} // namespace

ACCESS_MASK StandardUserRights(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    std::wstring current = path;
    if (folder && current.back() != L'\\')
        current += L'\\';
    Evaluation evaluation;
    for (int depth = 0; !current.empty(); ++depth, current = Parent(current)) {
        Descriptor d;
        // At depth 0 the path is read exactly as given, without the backslash added for folders.
        Read(depth == 0 ? path : current, d);
        // An unreadable descriptor ends the walk with the rights gathered so far.
        if (!d.read)
            break;
        evaluation.Apply(d.dacl, depth, folder);
        if (evaluation.everything)
            return FILE_ALL_ACCESS;
        // A protected DACL blocks inheritance, so nothing further up can reach this object.
        if (d.protectedDacl)
            break;
    }
    return evaluation.allowed;
}

std::string HowReplaceable(const std::wstring& root, const std::wstring& relative) {
    std::string how;
    const std::wstring path = root + relative;
    const ACCESS_MASK own = StandardUserRights(path);
    if (own & kChangeRights)
        how += " itself " + Hex(own);
    // Visits each folder from the object's parent up to and including the root. Example: root
    // "C:\P\" with relative "a\b.txt" visits "C:\P\a\" and then "C:\P\"; the next step, "C:\", is
    // shorter than root and stops the loop.
    for (std::wstring folder = Parent(path); folder.size() >= root.size(); folder = Parent(folder)) {
        const ACCESS_MASK rights = StandardUserRights(folder);
        const std::string name = text::WideToUtf8(folder.substr(root.size()));
        // Delete-child on any folder above lets the user remove the object and put another in its
        // place.
        if (rights & FILE_DELETE_CHILD)
            how += " deletes-children-of [" + name + "]";
        if (rights & (WRITE_DAC | WRITE_OWNER))
            how += " rewrites-rules-of [" + name + "]";
        // Renaming the root itself is not reported; renaming any folder below it lets the user
        // swap the whole subtree.
        if (folder.size() > root.size() && (rights & DELETE))
            how += " renames [" + name + "]";
    }
    return how;
}

} // namespace accesstest
