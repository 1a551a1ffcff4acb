// The library's locks: an abstract lockable object, its critical-section form (recursive on the owning
// thread) and the scope guard through which every lock is taken.
#pragma once

#include <windows.h>

class VKOCLockableObject {
public:
    VKOCLockableObject() = default;
    VKOCLockableObject(const VKOCLockableObject&) = delete;
    VKOCLockableObject& operator=(const VKOCLockableObject&) = delete;
    virtual ~VKOCLockableObject() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

class VKOCCriticalSection : public VKOCLockableObject {
public:
    VKOCCriticalSection() { ::InitializeCriticalSection(&cs_); }
    ~VKOCCriticalSection() override { ::DeleteCriticalSection(&cs_); }
    void Lock() override { ::EnterCriticalSection(&cs_); }
    void Unlock() override { ::LeaveCriticalSection(&cs_); }

private:
    CRITICAL_SECTION cs_;
};

// Holds a lock for the scope; unlocks on every exit path.
class VKOCLockGuard {
public:
    explicit VKOCLockGuard(VKOCLockableObject& lock) : lock_(lock) { lock_.Lock(); }
    ~VKOCLockGuard() { lock_.Unlock(); }
    VKOCLockGuard(const VKOCLockGuard&) = delete;
    VKOCLockGuard& operator=(const VKOCLockGuard&) = delete;

private:
    VKOCLockableObject& lock_;
};
