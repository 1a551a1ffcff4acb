// Present USB devices and the identifiers hosts name them by.
//
// A HwID is a device instance ID without its last backslash-separated component (usually a serial
// number): USB\VID_1234&PID_ABCD\0123456789 gives USB\VID_1234&PID_ABCD, and an interface of a
// composite device keeps its &MI_ part.
#pragma once

#include "mediaswitch/device_api.h"

#include <string>
#include <vector>

namespace mediaswitch {

// Instance IDs are read into buffers of this size; a longer one cannot be read and counts as empty.
constexpr DWORD kInstanceIdBufferSize = 512;

// Fills `instance_ids` with the full instance IDs of the present USB devices, in enumeration order
// (only those beginning with USB\VID_). 0, or -1 when the device set cannot be opened (the list is
// then empty).
int collect_usb_devinst(DeviceApi& api, std::vector<std::string>& instance_ids);

// The HwID of an instance ID. An ID without a backslash is returned unchanged.
std::string hwid_of(const std::string& instance_id);

// Equal ignoring case (upper-cased in the current ANSI code page, so multibyte text compares
// correctly); whole strings only, no trimming.
bool same_hwid(const std::string& a, const std::string& b);

} // namespace mediaswitch
