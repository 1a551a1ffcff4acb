// Closing to Everyone what the installed copy runs with rights other than the writing user's, after the
// whole copy has been opened to Everyone. See access_rules.h for what is closed and why.
#include "install/engine/access_rules.h"

#include "install/config/tiny_lua.h"
#include "install/engine/product_folder.h"
#include "common/scope_guards.h"
#include "common/trace_line.h"

#include <aclapi.h>

#include <algorithm>
#include <cwchar>

namespace {

// What Everyone keeps on a folder that holds closed items: it may look into it, nothing more.
constexpr ACCESS_MASK kLookInto = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;

bool SameName(const std::wstring& a, const std::wstring& b) {
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// A relative path of plain names joined by backslashes: it names something inside the folder it is
// joined to, never the folder itself or anything above or beside it.
bool StaysInside(const std::wstring& relative) {
    size_t begin = 0;
    for (;;) {
        const size_t end = relative.find(L'\\', begin);
        if (!IsPlainName(
                relative.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin)))
            return false;
        if (end == std::wstring::npos)
            return true;
        begin = end + 1;
    }
}

void AddItem(std::vector<std::wstring>& items, const std::wstring& relative) {
    if (relative.empty())
        return;
    if (!StaysInside(relative)) {
        TraceLine(L"[ElevatedItems]%s does not name a file of the install folder: not closed",
                  relative.c_str());
        return;
    }
    if (std::none_of(items.begin(), items.end(),
                     [&](const std::wstring& item) { return SameName(item, relative); }))
        items.push_back(relative);
}

bool WellKnownSid(WELL_KNOWN_SID_TYPE type, BYTE (&buffer)[SECURITY_MAX_SID_SIZE]) {
    DWORD size = sizeof(buffer);
    return CreateWellKnownSid(type, nullptr, buffer, &size) != FALSE;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// An ACL in a plain buffer, grown by whole ACEs.
class AclBuilder {
public:
    AclBuilder(DWORD capacity, DWORD revision)
        : buffer_(capacity + sizeof(ACL) + sizeof(DWORD) - 1), revision_(revision) {
        ok_ = InitializeAcl(acl(), static_cast<DWORD>(buffer_.size()) & ~3u, revision_) != FALSE;
    }
    PACL acl() { return reinterpret_cast<PACL>(buffer_.data()); }
    bool ok() const { return ok_; }
    void allow(PSID sid, ACCESS_MASK mask, DWORD flags) {
        ok_ = ok_ && AddAccessAllowedAceEx(acl(), revision_, flags, mask, sid) != FALSE;
    }
    void copy(const ACE_HEADER* ace, BYTE flags) {
        if (ace->AceSize < sizeof(ACE_HEADER)) { // a damaged entry: nothing sound to copy
            ok_ = false;
            return;
        }
        std::vector<BYTE> entry(reinterpret_cast<const BYTE*>(ace),
                                reinterpret_cast<const BYTE*>(ace) + ace->AceSize);
        reinterpret_cast<ACE_HEADER*>(entry.data())->AceFlags = flags;
        ok_ = ok_ && AddAce(acl(), revision_, MAXDWORD, entry.data(), ace->AceSize) != FALSE;
    }

private:
    std::vector<BYTE> buffer_;
    DWORD revision_;
    bool ok_ = false;
};

DWORD CloseItem(const std::wstring& path) {
    BYTE system[SECURITY_MAX_SID_SIZE];
    BYTE admins[SECURITY_MAX_SID_SIZE];
    BYTE users[SECURITY_MAX_SID_SIZE];
    if (!WellKnownSid(WinLocalSystemSid, system) || !WellKnownSid(WinBuiltinAdministratorsSid, admins) ||
        !WellKnownSid(WinBuiltinUsersSid, users))
        return GetLastError();
    // A closed folder hands its rules down to what it holds; a file has nobody to hand them to.
    const DWORD inherit = IsFolder(path) ? OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE : 0;
    AclBuilder dacl(3 * (sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE), ACL_REVISION);
    dacl.allow(system, FILE_ALL_ACCESS, inherit);
    dacl.allow(admins, FILE_ALL_ACCESS, inherit);
    dacl.allow(users, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, inherit);
    if (!dacl.ok())
        return GetLastError();
    return SetNamedSecurityInfoW(const_cast<LPWSTR>(path.c_str()), SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                 nullptr, dacl.acl(), nullptr);
}

bool IsDeny(const ACE_HEADER* ace) {
    return ace->AceType == ACCESS_DENIED_ACE_TYPE || ace->AceType == ACCESS_DENIED_OBJECT_ACE_TYPE;
}

// The DACL of a file or folder; it points into the security descriptor that `descriptor` takes.
DWORD ReadDacl(const std::wstring& path, guard::LocalMem& descriptor, PACL& dacl) {
    dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    const DWORD status = GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                               nullptr, nullptr, &dacl, nullptr, &sd);
    descriptor.reset(sd);
    return status;
}

// Takes Everyone's grant from a folder that holds closed items: Everyone may still look into it, but
// no longer add, delete or rename what it holds (a closed program could be swapped through its folder,
// or get a library planted beside it), and nothing of Everyone's reaches below any more. An entry of
// Everyone that reaches the folder from above cannot be taken there: the folder then keeps its rules
// as its own (protected).
DWORD TakeEveryonesGrant(const std::wstring& folder) {
    BYTE everyone[SECURITY_MAX_SID_SIZE];
    if (!WellKnownSid(WinWorldSid, everyone))
        return GetLastError();
    guard::LocalMem descriptor;
    PACL old = nullptr; // points into the descriptor
    const DWORD status = ReadDacl(folder, descriptor, old);
    if (status != ERROR_SUCCESS)
        return status;
    if (!old)
        return ERROR_INVALID_ACL; // a NULL DACL is open to everybody: not ours to replace blindly

    std::vector<const ACE_HEADER*> aces;
    bool inheritedEveryone = false;
    for (DWORD i = 0; i < old->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(old, i, &ace))
            return GetLastError();
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        aces.push_back(header);
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE && (header->AceFlags & INHERITED_ACE) &&
            EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, everyone))
            inheritedEveryone = true;
    }
    const bool protect = inheritedEveryone;
    AclBuilder dacl(old->AclSize + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE,
                    std::max<DWORD>(old->AclRevision, ACL_REVISION));
    // Deny entries first, as Windows orders them, also when inherited ones become the folder's own.
    for (int pass = 0; pass < 2; ++pass) {
        for (const ACE_HEADER* header : aces) {
            if (IsDeny(header) != (pass == 0))
                continue;
            if ((header->AceFlags & INHERITED_ACE) && !protect)
                continue; // given again by the parent when the rules are written
            const auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
            if (header->AceType == ACCESS_ALLOWED_ACE_TYPE &&
                EqualSid(const_cast<DWORD*>(&allowed->SidStart), everyone))
                continue;
            dacl.copy(header, static_cast<BYTE>(header->AceFlags & ~INHERITED_ACE));
        }
    }
    dacl.allow(everyone, kLookInto, 0);
    if (!dacl.ok())
        return GetLastError();
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION | (protect ? PROTECTED_DACL_SECURITY_INFORMATION : 0);
    return SetNamedSecurityInfoW(const_cast<LPWSTR>(folder.c_str()), SE_FILE_OBJECT, what, nullptr, nullptr,
                                 dacl.acl(), nullptr);
}

size_t Depth(const std::wstring& relative) {
    return std::count(relative.begin(), relative.end(), L'\\');
}

} // namespace

std::vector<std::wstring> ElevatedItems() {
    std::vector<std::wstring> items;
    AddItem(items, L"Uninstall");
    AddItem(items, L"Driver");
    for (const wchar_t* key :
         {L"DriverAppNameX86", L"DriverAppNameX64", L"EjectDiskAppX86", L"EjectDiskAppX64"})
        for (const std::wstring& name : ConfigList(key))
            AddItem(items, name);
    // The eject step runs a parameter ending with ".bat" as a batch file of the install folder.
    for (const std::wstring& param : ConfigList(L"EjectDiskAppParams"))
        if (param.size() > 4 && EndsWith(param, L".bat"))
            AddItem(items, param);
    const std::wstring helper = ConfigValue(L"VKOapkinstallName");
    if (!helper.empty())
        AddItem(items, L"Bin\\" + helper);
    for (const std::wstring& name : ConfigList(L"PowerOnLoadFileName"))
        if (!name.empty())
            AddItem(items, L"Bin\\" + name);
    const std::wstring mainProgram = ConfigValue(L"AppFileName");
    for (const std::wstring& name : ConfigList(L"AfterLoadApps"))
        if (!name.empty() && !SameName(name, mainProgram))
            AddItem(items, L"Bin\\" + name);
    return items;
}

DWORD OpenToEveryone(const std::wstring& path) {
    BYTE everyone[SECURITY_MAX_SID_SIZE];
    if (!WellKnownSid(WinWorldSid, everyone))
        return GetLastError();
    guard::LocalMem descriptor;
    PACL old = nullptr; // points into the descriptor
    DWORD status = ReadDacl(path, descriptor, old);
    if (status != ERROR_SUCCESS)
        return status;
    EXPLICIT_ACCESSW access = {};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = IsFolder(path) ? OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE : NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(everyone);
    PACL opened = nullptr;
    status = SetEntriesInAclW(1, &access, old, &opened);
    guard::LocalMem openedOwner(opened);
    if (status != ERROR_SUCCESS)
        return status;
    return SetNamedSecurityInfoW(const_cast<LPWSTR>(path.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                 nullptr, nullptr, opened, nullptr);
}

BOOL CloseElevatedItems(const std::wstring& root) {
    const std::wstring base = WithTrailingBackslash(root);
    const std::vector<std::wstring> items = ElevatedItems();
    auto isItem = [&](const std::wstring& relative) {
        return std::any_of(items.begin(), items.end(),
                           [&](const std::wstring& item) { return SameName(item, relative); });
    };
    auto closedOrBelow = [&](const std::wstring& relative) {
        return std::any_of(items.begin(), items.end(), [&](const std::wstring& item) {
            return SameName(relative, item) ||
                   (relative.size() > item.size() && relative[item.size()] == L'\\' &&
                    SameName(relative.substr(0, item.size()), item));
        });
    };

    // The folders between the root and an existing item, the root ("") included, outer ones first.
    std::vector<std::wstring> folders{L""};
    for (const std::wstring& item : items) {
        if (!Exists(base + item))
            continue;
        for (size_t slash = item.find(L'\\'); slash != std::wstring::npos;
             slash = item.find(L'\\', slash + 1)) {
            const std::wstring folder = item.substr(0, slash);
            if (closedOrBelow(folder))
                break;
            if (std::none_of(folders.begin(), folders.end(),
                             [&](const std::wstring& f) { return SameName(f, folder); }))
                folders.push_back(folder);
        }
    }
    std::stable_sort(folders.begin(), folders.end(), [](const std::wstring& a, const std::wstring& b) {
        return a.empty() != b.empty() ? a.empty() : Depth(a) < Depth(b);
    });
    auto isFolderOnTheWay = [&](const std::wstring& relative) {
        return std::any_of(folders.begin(), folders.end(),
                           [&](const std::wstring& f) { return SameName(f, relative); });
    };

    // Taken first, so that whatever cannot be closed explicitly below still gets its folder's closed rules
    // (and a closed item made afterwards takes nothing of Everyone's from its folder).
    bool closed = true;
    for (const std::wstring& folder : folders) {
        const DWORD status = TakeEveryonesGrant(base + folder);
        if (status != ERROR_SUCCESS) {
            TraceLine(L"[CloseElevatedItems]%s keeps Everyone's grant: error %u", (base + folder).c_str(),
                      status);
            closed = false;
        }
    }
    for (const std::wstring& item : items) {
        const std::wstring path = base + item;
        if (!Exists(path))
            continue;
        const DWORD status = CloseItem(path);
        if (status != ERROR_SUCCESS) {
            TraceLine(L"[CloseElevatedItems]%s not closed: error %u", path.c_str(), status);
            closed = false;
        }
    }
    // Everything else in these folders stays the application's to write, each with a grant of its own.
    for (const std::wstring& folder : folders) {
        const std::wstring prefix = folder.empty() ? folder : folder + L"\\";
        WIN32_FIND_DATAW data;
        guard::Find find(FindFirstFileW((base + prefix + L"*").c_str(), &data));
        if (!find)
            continue;
        do {
            const std::wstring name = data.cFileName;
            const std::wstring relative = prefix + name;
            if (name == L"." || name == L".." || isItem(relative) || isFolderOnTheWay(relative))
                continue;
            const DWORD status = OpenToEveryone(base + relative);
            if (status != ERROR_SUCCESS)
                TraceLine(L"[CloseElevatedItems]%s not opened to Everyone: error %u",
                          (base + relative).c_str(), status);
        } while (FindNextFileW(find.get(), &data));
    }
    return closed ? TRUE : FALSE;
}
