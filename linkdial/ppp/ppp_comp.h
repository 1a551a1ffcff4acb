// The PPP component: what the core calls to connect, disconnect and read the link's figures. It keeps the
// statistics memory from which the rates are worked out and relays a link lost to the core.
#pragma once

#include <cstdint>

#include "linkdial/core/core.h"
#include "linkdial/ppp/ppp_service.h"

class VKOCPppComp : public VKOCPppServiceNotify {
public:
    explicit VKOCPppComp(VKOCServicePack& pack);
    ~VKOCPppComp() override;

    int Connect(const VKOCConnectParaSet& paras);
    int DisConnect();
    int GetStatistics(VKODC_Statistics* statistics);
    void PppServiceNotifyAbnormalDisconnect() override;

private:
    void ZeroStatistics();
    static int64_t NowMilliseconds(); // since 1970-01-01 UTC

    VKOCServicePack& pack_;
    VKOCCriticalSection statLock_;
    uint64_t lastSent_ = 0;
    uint64_t lastReceived_ = 0;
    int64_t startMs_ = 0; // zero while unknown
    int lastSeconds_ = 0;
};
