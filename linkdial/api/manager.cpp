#include "linkdial/api/manager.h"

#include <atomic>
#include <new>

#include "linkdial/api/result.h"
#include "linkdial/api/text.h"
#include "linkdial/core/core.h"
#include "linkdial/log/log.h"

namespace {
std::atomic<VKOCBIManager*> g_manager{nullptr};

// How long VKOBI_Uninit waits for uses still in progress (a completion in the application's callback,
// a suspend being handled) before it leaves the destruction to a thread of its own.
constexpr DWORD kUsesGoneWaitMs = 10000;

// Lives as long as the process: a use may begin or end while a manager is being torn down.
VKOCCriticalSection& UseLock() {
    static VKOCCriticalSection lock;
    return lock;
}
// Uses held by the current thread, of any manager.
thread_local int t_uses = 0;
// Managers handed to a disposing thread and not yet destroyed; under the use lock.
int g_disposals = 0;
// How long VKOBI_Init waits for such a manager.
constexpr DWORD kDisposalWaitMs = 15000;

struct DisposeJob {
    VKOCBIManager* manager;
    HMODULE pinned;
};

bool FileExists(const std::string& utf8Path) {
    return ::GetFileAttributesW(Utf8ToWide(utf8Path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
} // namespace

VKOCBIManager* VKOCBIManager::Current() {
    return g_manager.load(std::memory_order_acquire);
}

void VKOCBIManager::SetCurrent(VKOCBIManager* manager) {
    g_manager.store(manager, std::memory_order_release);
}

VKOCBIManager* VKOCBIManager::Retire() {
    VKOCLockGuard hold(UseLock());
    VKOCBIManager* manager = Current();
    if (!manager)
        return nullptr;
    SetCurrent(nullptr);
    manager->retired_ = true;
    if (manager->users_ == 0 && manager->usersGone_)
        ::SetEvent(manager->usersGone_);
    return manager;
}

void VKOCBIManager::Dispose(VKOCBIManager* manager) {
    const char* label = "VKOCBIManager::Dispose";
    if (t_uses == 0 && manager->WaitUsesGone(kUsesGoneWaitMs)) {
        delete manager;
        return;
    }
    VKO_LOG(label, "Destroy Deferred");
    // The disposing thread keeps the library loaded: the application may unload it as soon as
    // VKOBI_Uninit has returned.
    HMODULE pinned = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                         reinterpret_cast<LPCWSTR>(&VKOCBIManager::DisposeThread), &pinned);
    auto* job = new (std::nothrow) DisposeJob{manager, pinned};
    {
        VKOCLockGuard hold(UseLock());
        ++g_disposals;
    }
    HANDLE thread =
        job ? ::CreateThread(nullptr, 0, &VKOCBIManager::DisposeThread, job, 0, nullptr) : nullptr;
    if (thread) {
        ::CloseHandle(thread);
        return;
    }
    // Never freed under a use: without a thread to wait for the last one, the manager is left as it is
    // (its record store stays open, so it cannot close the one of a later manager either).
    VKO_LOG(label, "Destroy Thread Failed");
    {
        VKOCLockGuard hold(UseLock());
        --g_disposals;
    }
    delete job;
    if (pinned)
        ::FreeLibrary(pinned);
}

DWORD WINAPI VKOCBIManager::DisposeThread(LPVOID param) {
    DisposeJob job = *static_cast<DisposeJob*>(param);
    delete static_cast<DisposeJob*>(param);
    job.manager->WaitUsesGone(INFINITE);
    delete job.manager;
    {
        VKOCLockGuard hold(UseLock());
        --g_disposals;
    }
    if (job.pinned)
        ::FreeLibraryAndExitThread(job.pinned, 0);
    return 0;
}

bool VKOCBIManager::WaitUsesGone(DWORD ms) {
    if (usersGone_)
        return ::WaitForSingleObject(usersGone_, ms) == WAIT_OBJECT_0;
    const DWORD begin = ::GetTickCount(); // without its event: looked at every 20 ms
    for (;;) {
        {
            VKOCLockGuard hold(UseLock());
            if (users_ == 0)
                return true;
        }
        if (ms != INFINITE && ::GetTickCount() - begin >= ms)
            return false;
        ::Sleep(20);
    }
}

bool VKOCBIManager::WaitForDisposals() {
    const DWORD begin = ::GetTickCount();
    for (;;) {
        {
            VKOCLockGuard hold(UseLock());
            if (g_disposals == 0)
                return true;
        }
        if (t_uses > 0 || ::GetTickCount() - begin >= kDisposalWaitMs)
            return false;
        ::Sleep(20);
    }
}

VKOCBIManagerUse::VKOCBIManagerUse() {
    VKOCLockGuard hold(UseLock());
    VKOCBIManager* manager = VKOCBIManager::Current();
    if (!manager || manager->retired_)
        return;
    ++manager->users_;
    ++t_uses;
    manager_ = manager;
}

VKOCBIManagerUse::~VKOCBIManagerUse() {
    if (!manager_)
        return;
    VKOCLockGuard hold(UseLock());
    --t_uses;
    if (--manager_->users_ == 0 && manager_->retired_ && manager_->usersGone_)
        ::SetEvent(manager_->usersGone_);
}

VKOCBIManager::VKOCBIManager() : powerMonitor_(new VKOCPMMonitorRecord) {
    VKO_ENTER("VKOCBIManager::VKOCBIManager");
    disconnectFinished_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    usersGone_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    VKOCPMMonitor_InitRecord(*powerMonitor_);
    powerMonitor_->callback = &PMMonitor_Callback;
    VKOCPMMonitor_Start(*powerMonitor_);
    Start();
}

VKOCBIManager::~VKOCBIManager() {
    VKO_ENTER("VKOCBIManager::~VKOCBIManager");
    Stop();
    // No suspend or resume may run while the objects it works on go away. A window thread that does
    // not end keeps its record (and the library, which the power layer pins then) for good.
    const bool monitorStopped = VKOCPMMonitor_Stop(*powerMonitor_);
    // The connection object goes before the record store: its timer and completions may still save a
    // record until its thread has stopped.
    if (dataConnection_) {
        VKOCBIDataConnect_Destroy(dataConnection_);
        dataConnection_ = nullptr;
    }
    recordStore_.Unload();
    VKO_LOG("VKOCBIManager::~VKOCBIManager", "Recbase Lib Destroy Finished");
    if (disconnectFinished_)
        ::CloseHandle(disconnectFinished_);
    disconnectFinished_ = nullptr;
    if (usersGone_)
        ::CloseHandle(usersGone_);
    usersGone_ = nullptr;
    VKO_LEAVE("VKOCBIManager::~VKOCBIManager");
    if (monitorStopped) {
        if (powerMonitor_->doneEvent)
            ::CloseHandle(powerMonitor_->doneEvent);
        delete powerMonitor_;
    }
    powerMonitor_ = nullptr;
}

void VKOCBIManager::Run() {
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
        if (msg.message == WM_THREAD_QUIT)
            return;
}

int VKOCBIManager::Instance(const std::string& path, VKOBI_Callback callback) {
    const char* label = "VKOCBIManager::Instance";
    VKO_ENTER(label);
    RegisterNotifyCallback(callback);
    appPath_ = path;
    VKO_LOGF(label, "App Path:%s", appPath_.c_str());

    if (recordStore_.Load(Utf8ToWide(appPath_ + "\\Recbase.dll").c_str())) {
        VKO_LOG(label, "Load DB dll success");
        std::string store = appPath_ + "/../native.db";
        if (!FileExists(store))
            store = appPath_ + "/native.db";
        if (!FileExists(store))
            VKO_LOG(label, "DB File Not Found");
        else if (!recordStore_.OpenDB(store.c_str()))
            VKO_LOG(label, "Open DB Failed");
    }

    dataConnection_ = VKOCBIDataConnect_Create();
    return InitCoreSDK(appPath_);
}

int VKOCBIManager::InitCoreSDK(const std::string& path) {
    VKO_ENTER("VKOCBIManager::InitCoreSDK");
    int r = VKODC_Init(path.c_str());
    if (r == VKODC_OK) {
        VKO_LOG("VKOCBIManager::InitCoreSDK", "Register Callback");
        r = VKODC_RegisterCallback();
    }
    return TranslateCoreResult(r);
}

int VKOCBIManager::DoCoreSDKAndDeviceInit() {
    VKO_ENTER("VKOCBIManager::DoCoreSDKAndDeviceInit");
    int r = InitCoreSDK(appPath_);
    VKO_LOGF("VKOCBIManager::DoCoreSDKAndDeviceInit", "InitCoreSDK Res: %d", r);
    return r;
}

void VKOCBIManager::RegisterNotifyCallback(VKOBI_Callback callback) {
    VKO_ENTER("VKOCBIManager::RegisterNotifyCallback");
    callback_ = callback;
}

bool VKOCBIManager::DoAppCallback(VKOBI_DataStateInfo* info) {
    const char* label = "VKOCBIManager::DoAppCallback";
    VKO_ENTER(label);
    VKOBI_Callback callback = callback_;
    if (!callback)
        return false;
    VKO_LOGF(label, "AppCallback Type:%d", VKOBI_CB_DATASTATE);
    callback(VKOBI_CB_DATASTATE, info);
    VKO_LEAVE(label);
    return true;
}

void VKOCPMMonitor_InitRecord(VKOCPMMonitorRecord& record) {
    record.window = nullptr;
    record.callback = nullptr;
    record.thread = nullptr;
    record.doneEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}
