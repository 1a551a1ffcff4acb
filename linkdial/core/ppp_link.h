// What the core asks of the PPP layer (linkdial/ppp/), which implements these functions over its
// VKOCPppServiceImpl and VKOCPppComp. All results are core result codes.
#pragma once

#include <string>

#include "linkdial/core/core.h"

// Life of the PPP objects. The service is created by VKOCServicePack::PppService on first use and
// destroyed with the pack (stopping its link monitor first); the component is created by the device
// control on first use (it registers itself with the pack's service) and destroyed at core tear-down.
VKOCPppServiceImpl* VKOCPppService_Create(VKOCServicePack& pack);
void VKOCPppService_Destroy(VKOCPppServiceImpl* service);
VKOCPppComp* VKOCPppComp_Create(VKOCServicePack& pack);
void VKOCPppComp_Destroy(VKOCPppComp* component);

// Prepares the next dial when a connect request is accepted, so that a hang-up (a cancel) that comes
// before the dial has begun still stops it.
void VKOCPppService_ArmDial(VKOCPppServiceImpl& service);
// Dial with the parameter set (blocks until RAS completes or gives up; 27 at once when a hang-up came
// since the dial was armed): 0, 13, 18, 27 or 30.
int VKOCPppComp_Connect(VKOCPppComp& component, const VKOCConnectParaSet& paras);
// Hang up (also releases a dial that waits): 0 or 24.
int VKOCPppComp_DisConnect(VKOCPppComp& component);
// Link statistics: 0, 27 or 30.
int VKOCPppComp_GetStatistics(VKOCPppComp& component, VKODC_Statistics* statistics);

// Whether RAS reports the connection of the set's DeviceName up.
bool VKOCPppService_IsConnected(VKOCPppServiceImpl& service, const VKOCConnectParaSet& paras);
// IP address, gateway and DNS servers of the connection: 0, 27 or 30.
int VKOCPppService_IPInfo(VKOCPppServiceImpl& service, std::string& ipAddress, std::string& gateway,
                          std::string& preferredDns, std::string& alternateDns);
// Text of the last RAS error (UTF-8, empty when RAS gives none); returns the error number.
int VKOCPppService_LastErrorText(VKOCPppServiceImpl& service, std::string& text);
