/*
 * Keeps the manager's power-state name and connection state in one zeroed area behind a lock. The
 * constructor resets it to "Normal" and state 0, and each getter and setter takes the lock for its
 * single field.
 */
#include "linkdial/api/state_info.h"

#include <cstring>

#include "linkdial/api/text.h"
#include "linkdial/log/log.h"

VKOCBIStateInfo::VKOCBIStateInfo() {
    ResetAllStateInfo();
}

void VKOCBIStateInfo::ResetAllStateInfo() {
    VKO_ENTER("VKOCBIStateInfo::ResetAllStateInfo");
    VKOCLockGuard hold(lock_);
    // Zeroing first leaves every unused slot empty and terminated.
    std::memset(&area_, 0, sizeof(area_));
    CopyText(area_.powerState, "Normal");
    area_.connectState = 0;
}

std::string VKOCBIStateInfo::GetStateInfo() {
    VKO_LOG_LEVEL(0, "VKOCBIStateInfo::GetStateInfo", "Enter");
    VKOCLockGuard hold(lock_);
    // The name is returned as a copy, so the caller can read it after the lock is released.
    return std::string(area_.powerState);
}

void VKOCBIStateInfo::UpdateStateInfo(const char* powerState) {
    VKO_ENTER("VKOCBIStateInfo::UpdateStateInfo");
    VKOCLockGuard hold(lock_);
    // CopyText cuts a longer name to the 15 characters that fit before the terminator.
    CopyText(area_.powerState, powerState);
}

void VKOCBIStateInfo::UpdateStateInfo(int connectState) {
    VKO_ENTER("VKOCBIStateInfo::UpdateStateInfo");
    VKOCLockGuard hold(lock_);
    area_.connectState = connectState;
}

int VKOCBIStateInfo::ConnectState() {
    VKOCLockGuard hold(lock_);
    return area_.connectState;
}
