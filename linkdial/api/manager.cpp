#include "linkdial/api/manager.h"

#include <atomic>

#include "linkdial/api/result.h"
#include "linkdial/api/text.h"
#include "linkdial/core/core.h"
#include "linkdial/log/log.h"

namespace {
std::atomic<VKOCBIManager*> g_manager{nullptr};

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

VKOCBIManager::VKOCBIManager() {
    VKO_ENTER("VKOCBIManager::VKOCBIManager");
    disconnectFinished_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    VKOCPMMonitor_InitRecord(powerMonitor_);
    powerMonitor_.callback = &PMMonitor_Callback;
    VKOCPMMonitor_Start(powerMonitor_);
    Start();
}

VKOCBIManager::~VKOCBIManager() {
    VKO_ENTER("VKOCBIManager::~VKOCBIManager");
    Stop();
    // No suspend or resume may run while the objects it works on go away.
    VKOCPMMonitor_Stop(powerMonitor_);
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
    VKO_LEAVE("VKOCBIManager::~VKOCBIManager");
    if (powerMonitor_.doneEvent)
        ::CloseHandle(powerMonitor_.doneEvent);
    powerMonitor_.doneEvent = nullptr;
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
