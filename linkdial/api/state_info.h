// The manager's state record: the power state name ("Normal", "Suspend", ...) and the current connection
// state, each read and written under the record's own lock.
#pragma once

#include <string>

#include "linkdial/api/lock.h"

class VKOCBIStateInfo {
public:
    VKOCBIStateInfo();
    void ResetAllStateInfo();
    std::string GetStateInfo();
    void UpdateStateInfo(const char* powerState);
    void UpdateStateInfo(int connectState);
    int ConnectState();

private:
    // The record is a zeroed area of slots; slot 1 holds the power state name (at most 15 characters),
    // slot 10 the connection state.
    struct Area {
        char slot0[16];
        char powerState[16];
        char slots2to9[8][16];
        int connectState;
    };
    Area area_;
    VKOCCriticalSection lock_;
};
