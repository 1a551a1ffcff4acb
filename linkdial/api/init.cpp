// Start-up and tear-down of the library's manager: VKOBI_Init and VKOBI_Uninit.
#include <windows.h>

#include <new>

#include "linkdial/api/linkdial.h"
#include "linkdial/api/manager.h"
#include "linkdial/api/text.h"
#include "linkdial/crash/crash_report.h"
#include "linkdial/log/log.h"

namespace {

const char kSdkVersion[] = "1.0.0.2";
const char kReleaseDate[] = "Dec  6 2012";
const char kReleaseTime[] = "10:04:35";

bool g_crashHandlerInstalled = false; // never cleared

// The directory of the process's program with its trailing backslash, or ".\".
std::string ProgramDirectory() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, &name[0], static_cast<DWORD>(name.size()));
        if (n == 0)
            return ".\\";
        if (n < name.size()) {
            name.resize(n);
            break;
        }
        name.resize(name.size() * 2);
    }
    size_t slash = name.rfind(L'\\');
    if (slash == std::wstring::npos)
        return ".\\";
    return WideToUtf8(name.substr(0, slash + 1));
}

} // namespace

extern "C" int VKOBI_CALL VKOBI_Init(VKOBI_Callback callback, const char* appPath) {
    const char* label = "VKOBI_Init";
    VKO_LOG(label, "================================= SDK Start ===============================");
    VKO_LOGF(label, "SDK Version: %s", kSdkVersion);
    VKO_LOGF(label, "SDK Release Time: %s - %s", kReleaseDate, kReleaseTime);
    VKO_LOGF(label, "OS Version:%s", GetOSName().c_str());
    VKO_ENTER(label);
    if (VKOCBIManager::Current())
        return VKOBI_ERR_ALREADY_INIT;
    if (!callback)
        return VKOBI_ERR_INVALID_PARAM;
    // A manager torn down from inside its own callback (or while a completion lingered) may still be
    // on its way out.
    if (!VKOCBIManager::WaitForDisposals()) {
        VKO_LOG(label, "Previous Manager Still Destroying");
        return VKOBI_ERR_ALREADY_INIT;
    }

    VKO_LOG(label, "Creat VKOCBIManager");
    auto* manager = new (std::nothrow) VKOCBIManager;
    if (!manager)
        return VKOBI_ERR_NO_MEMORY;
    VKOCBIManager::SetCurrent(manager);

    std::string path = appPath ? std::string(appPath) : ProgramDirectory();
    if (!g_crashHandlerInstalled) {
        std::string dumpPath = path + "/Logs";
        if (::GetFileAttributesW(Utf8ToWide(dumpPath).c_str()) == INVALID_FILE_ATTRIBUTES)
            dumpPath = path;
        VKO_LOGF(label, "Dump Path:%s", dumpPath.c_str());
        VKOCCrash_Install(dumpPath.c_str());
        g_crashHandlerInstalled = true;
    }

    int result = manager->Instance(path, callback);
    if (result != VKOBI_OK) {
        VKO_LOG(label, "Instance Failed");
        VKOBI_Uninit();
    }
    VKO_LEAVE(label);
    return result;
}

extern "C" int VKOBI_CALL VKOBI_Uninit(void) {
    VKO_ENTER("VKOBI_Uninit");
    // Forgotten first: completions that arrive while the manager goes find no manager and do nothing;
    // the ones already inside it finish before it is destroyed.
    VKOCBIManager* manager = VKOCBIManager::Retire();
    if (!manager)
        return VKOBI_ERR_NOT_INIT;
    VKOCBIManager::Dispose(manager);
    VKO_LEAVE("VKOBI_Uninit");
    return VKOBI_OK;
}
