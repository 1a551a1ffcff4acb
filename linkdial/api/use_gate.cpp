#include "linkdial/api/use_gate.h"

namespace {
// One lock for every gate, living as long as the process: the last use leaves (and signals) under it,
// and the owner takes it once more after its wait, so the gate is never freed while a leaving use still
// holds a lock inside it.
VKOCCriticalSection& GatesLock() {
    static VKOCCriticalSection lock;
    return lock;
}
} // namespace

VKOCUseGate::VKOCUseGate() : unused_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

bool VKOCUseGate::Enter() {
    VKOCLockGuard hold(GatesLock());
    if (retired_ || !unused_)
        return false;
    ++uses_;
    return true;
}

void VKOCUseGate::Leave() {
    VKOCLockGuard hold(GatesLock());
    if (--uses_ == 0 && retired_)
        ::SetEvent(unused_.get());
}

void VKOCUseGate::Retire() {
    VKOCLockGuard hold(GatesLock());
    retired_ = true;
    if (uses_ == 0 && unused_)
        ::SetEvent(unused_.get());
}

bool VKOCUseGate::Retired() const {
    VKOCLockGuard hold(GatesLock());
    return retired_;
}

bool VKOCUseGate::WaitUntilUnused(DWORD ms) const {
    if (unused_ && ::WaitForSingleObject(unused_.get(), ms) != WAIT_OBJECT_0)
        return false;
    VKOCLockGuard hold(GatesLock()); // the last use has let go of the lock as well
    return retired_ && uses_ == 0;
}
