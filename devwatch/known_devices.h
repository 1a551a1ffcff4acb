// The instance IDs of the device nodes already acted on, in insertion order. Every operation holds the
// named mutex "Parvel_Class_ff&SubClass_42" for its own duration only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace devwatch {

extern const wchar_t kKnownDevicesMutexName[];

class KnownDevices {
public:
    explicit KnownDevices(HANDLE mutex) : mutex_(mutex) {}

    bool IsKnownDevice(const std::wstring& instanceId) const;
    // 0 if the ID is already known (ignoring case); otherwise appends it and returns 1.
    int AddKnownDevice(const std::wstring& instanceId);
    void Clear();
    // The list becomes exactly `present`, in its order.
    void Replace(std::vector<std::wstring> present);
    std::vector<std::wstring> Snapshot() const;

private:
    class Hold;
    bool ContainsUnlocked(const std::wstring& instanceId) const;

    HANDLE mutex_;
    std::vector<std::wstring> ids_;
};

} // namespace devwatch
