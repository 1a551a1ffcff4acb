/*
 * Checks whether Parvel.exe already runs for the current user. It lists every process ID, then
 * opens each process in turn and compares its token's account name with GetUserNameW. Only after
 * the account matches is the module base name compared. A process that cannot be opened or queried
 * counts as not Parvel. A failure to list the processes or to read the user name gives false, so
 * the caller then treats the application as not running.
 */
#include "devwatch/parvel_process.h"

#include "common/scope_guards.h"

#include <windows.h>
#include <psapi.h>

#include <cwchar>
#include <vector>

namespace devwatch {

const wchar_t kParvelExeName[] = L"Parvel.exe";

namespace {

constexpr DWORD kNameChars = 260;

// Every process identifier; the array grows until the list fits, so a busy machine is not cut short.
bool ListProcesses(std::vector<DWORD>& ids) {
    // The list starts at 1024 IDs and doubles up to 8 times, reaching 131072 IDs. A result that
    // fills the whole array may have been cut, so only used < bytes counts as complete.
    ids.assign(1024, 0);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const DWORD bytes = static_cast<DWORD>(ids.size() * sizeof(DWORD));
        DWORD used = 0;
        if (!EnumProcesses(ids.data(), bytes, &used))
            return false;
        if (used < bytes) {
            ids.resize(used / sizeof(DWORD));
            return true;
        }
        ids.assign(ids.size() * 2, 0);
    }
    return false;
}

// The first GetTokenInformation call only asks for the size. An answer smaller than TOKEN_USER
// means there is no usable data. Only the account name is returned; the domain is read and
// dropped, and a name longer than 260 characters makes the lookup fail.
bool AccountName(HANDLE process, wchar_t (&name)[kNameChars]) {
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &rawToken))
        return false;
    guard::KernelObject token(rawToken);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size < sizeof(TOKEN_USER))
        return false;
    std::vector<BYTE> buffer(size);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        return false;
    const TOKEN_USER* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
    DWORD nameChars = kNameChars;
    wchar_t domain[kNameChars] = {};
    DWORD domainChars = kNameChars;
    SID_NAME_USE use = SidTypeUnknown;
    return LookupAccountSidW(nullptr, user->User.Sid, name, &nameChars, domain, &domainChars, &use) != FALSE;
}

bool IsParvelOfUser(DWORD id, const wchar_t* currentUser) {
    guard::Process process(
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE, FALSE, id));
    if (!process)
        return false;
    wchar_t account[kNameChars] = {};
    // The names are compared with wcscmp, so case matters.
    if (!AccountName(process.get(), account) || wcscmp(account, currentUser) != 0)
        return false;
    wchar_t baseName[kNameChars] = L"<unknown>";
    if (!GetModuleBaseNameW(process.get(), nullptr, baseName, kNameChars))
        return false;
    return wcscmp(baseName, kParvelExeName) == 0;
}

} // namespace

bool IsParvelRunning() {
    std::vector<DWORD> ids;
    if (!ListProcesses(ids))
        return false;
    wchar_t currentUser[kNameChars] = {};
    DWORD userChars = kNameChars;
    if (!GetUserNameW(currentUser, &userChars))
        return false;
    // ID 0 is skipped before any attempt to open it.
    for (DWORD id : ids)
        if (id != 0 && IsParvelOfUser(id, currentUser))
            return true;
    return false;
}

} // namespace devwatch
