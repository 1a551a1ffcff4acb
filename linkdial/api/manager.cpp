#include "linkdial/api/manager.h"

#include <atomic>
#include <new>

#include "linkdial/api/result.h"
#include "linkdial/api/text.h"
#include "linkdial/connection/data_connect.h"
#include "linkdial/core/core.h"
#include "linkdial/log/log.h"

namespace {
std::atomic<VKOCBIManager*> g_manager{nullptr};

// How long VKOBI_Uninit waits for uses still in progress (a completion in the application's callback,
// a suspend being handled) before it leaves the destruction to a thread of its own.
constexpr DWORD kUsesGoneWaitMs = 10000;

// Lives as long as the process: a use may begin or end while a manager is being torn down. It makes
// looking up the current manager and entering its gate one step, so no use gets in after a retire.
VKOCCriticalSection& UseLock() {
    static VKOCCriticalSection lock;
    return lock;
}
// Uses held by the current thread, of any manager.
thread_local int t_uses = 0;
// Managers handed to a disposing thread and not yet destroyed; under the use lock.
int g_disposals = 0;
// Manual reset, set while g_disposals is 0 (changed under the use lock); lives as long as the process.
HANDLE NoDisposalsEvent() {
    static guard::Event event(::CreateEventW(nullptr, TRUE, TRUE, nullptr));
    return event.get();
}
// How long VKOBI_Init waits for such a manager.
constexpr DWORD kDisposalWaitMs = 15000;

void CountDisposal(int change) {
    VKOCLockGuard hold(UseLock());
    g_disposals += change;
    if (HANDLE none = NoDisposalsEvent()) {
        if (g_disposals == 0)
            ::SetEvent(none);
        else
            ::ResetEvent(none);
    }
}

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
    manager->uses_.Retire();
    return manager;
}

void VKOCBIManager::Dispose(VKOCBIManager* manager) {
    const char* label = "VKOCBIManager::Dispose";
    if (t_uses == 0 && manager->uses_.WaitUntilUnused(kUsesGoneWaitMs)) {
        delete manager;
        return;
    }
    VKO_LOG(label, "Destroy Deferred");
    // The disposing thread keeps the library loaded: the application may unload it as soon as
    // VKOBI_Uninit has returned.
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                         reinterpret_cast<LPCWSTR>(&VKOCBIManager::DisposeThread), &self);
    guard::Module pinned(self);
    auto* job = new (std::nothrow) DisposeJob{manager, pinned.get()};
    CountDisposal(+1);
    guard::Thread thread(job ? ::CreateThread(nullptr, 0, &VKOCBIManager::DisposeThread, job, 0, nullptr)
                             : nullptr);
    if (thread) {
        pinned.release(); // the thread lets go of it as it ends
        return;
    }
    // Never freed under a use: without a thread to wait for the last one, the manager is left as it is
    // (its record store stays open, so it cannot close the one of a later manager either).
    VKO_LOG(label, "Destroy Thread Failed");
    CountDisposal(-1);
    delete job;
}

DWORD WINAPI VKOCBIManager::DisposeThread(LPVOID param) {
    DisposeJob job = *static_cast<DisposeJob*>(param);
    delete static_cast<DisposeJob*>(param);
    job.manager->uses_.WaitUntilUnused(INFINITE);
    delete job.manager;
    CountDisposal(-1);
    if (job.pinned)
        ::FreeLibraryAndExitThread(job.pinned, 0);
    return 0;
}

bool VKOCBIManager::WaitForDisposals() {
    {
        VKOCLockGuard hold(UseLock());
        if (g_disposals == 0)
            return true;
    }
    HANDLE none = NoDisposalsEvent();
    if (t_uses > 0 || !none)
        return false;
    return ::WaitForSingleObject(none, kDisposalWaitMs) == WAIT_OBJECT_0;
}

VKOCBIManagerUse::VKOCBIManagerUse() {
    VKOCLockGuard hold(UseLock());
    VKOCBIManager* manager = VKOCBIManager::Current();
    if (!manager || !manager->uses_.Enter())
        return;
    ++t_uses;
    manager_ = manager;
}

VKOCBIManagerUse::~VKOCBIManagerUse() {
    if (!manager_)
        return;
    --t_uses;
    manager_->uses_.Leave();
}

VKOCBIManager::VKOCBIManager()
    : disconnectFinished_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      powerMonitor_(new VKOCPMMonitorRecord) {
    VKO_ENTER("VKOCBIManager::VKOCBIManager");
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
    dataConnection_.reset();
    recordStore_.Unload();
    VKO_LOG("VKOCBIManager::~VKOCBIManager", "Recbase Lib Destroy Finished");
    disconnectFinished_.reset();
    VKO_LEAVE("VKOCBIManager::~VKOCBIManager");
    if (!monitorStopped)
        (void)powerMonitor_.release(); // left to the window thread that still runs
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

    dataConnection_.reset(new (std::nothrow) VKOCBIDataConnectBase(*this));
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
