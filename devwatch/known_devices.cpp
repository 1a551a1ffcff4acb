#include "devwatch/known_devices.h"

#include <cwchar>

namespace devwatch {

const wchar_t kKnownDevicesMutexName[] = L"Parvel_Class_ff&SubClass_42";

// Ownership of the mutex for one list operation. An abandoned mutex (another instance died holding it)
// is ours all the same; it is released only if it was really taken.
class KnownDevices::Hold {
public:
    explicit Hold(HANDLE mutex) : mutex_(mutex) {
        DWORD r = mutex_ ? WaitForSingleObject(mutex_, INFINITE) : WAIT_FAILED;
        owned_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    }
    ~Hold() {
        if (owned_)
            ReleaseMutex(mutex_);
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    HANDLE mutex_;
    bool owned_ = false;
};

bool KnownDevices::ContainsUnlocked(const std::wstring& instanceId) const {
    for (const std::wstring& id : ids_)
        if (_wcsicmp(id.c_str(), instanceId.c_str()) == 0)
            return true;
    return false;
}

bool KnownDevices::IsKnownDevice(const std::wstring& instanceId) const {
    Hold hold(mutex_);
    return ContainsUnlocked(instanceId);
}

int KnownDevices::AddKnownDevice(const std::wstring& instanceId) {
    // The test and the append happen under one hold, so no one can slip the same ID in between.
    Hold hold(mutex_);
    if (ContainsUnlocked(instanceId))
        return 0;
    ids_.push_back(instanceId);
    return 1;
}

void KnownDevices::Clear() {
    Hold hold(mutex_);
    ids_.clear();
}

void KnownDevices::Replace(std::vector<std::wstring> present) {
    Hold hold(mutex_);
    ids_ = std::move(present);
}

std::vector<std::wstring> KnownDevices::Snapshot() const {
    Hold hold(mutex_);
    return ids_;
}

} // namespace devwatch
