/*
 * Lists the present USB devices by instance ID and compares the hardware IDs derived from them.
 * collect_usb_devinst walks a present-only set of the USB setup class under the "USB" enumerator
 * and keeps the IDs that carry the vendor prefix. hwid_of cuts off the last backslash component,
 * and same_hwid compares the results ignoring case.
 */
#include "mediaswitch/usb_devices.h"

namespace mediaswitch {

namespace {

// Device setup class of USB devices.
constexpr GUID kUsbDeviceClass = {
    0x36FC9E60, 0xC465, 0x11CF, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

const std::string kUsbVendorPrefix = "USB\\VID_";

// Takes its argument by value, so the caller's string is left as it was.
std::string upper_case(std::string text) {
    if (!text.empty())
        ::CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

} // namespace

int collect_usb_devinst(DeviceApi& api, std::vector<std::string>& instance_ids) {
    instance_ids.clear();
    DeviceSet set(api, api.getClassDevs(kUsbDeviceClass, "USB", DIGCF_PRESENT));
    if (!set)
        return -1;
    for (DWORD index = 0;; ++index) {
        SP_DEVINFO_DATA device = {};
        device.cbSize = sizeof(device);
        if (!api.enumDeviceInfo(set.get(), index, device))
            break;
        char id[kInstanceIdBufferSize] = {};
        // A failed read leaves an empty ID, which the prefix test below drops.
        if (!api.getDeviceInstanceId(set.get(), device, id, sizeof(id)))
            id[0] = '\0';
        id[sizeof(id) - 1] = '\0'; // whatever the answer, the ID ends inside the buffer
        const std::string instance_id(id);
        // An ID shorter than the prefix gives a shorter substring, which same_hwid rejects on size
        // alone.
        if (same_hwid(instance_id.substr(0, kUsbVendorPrefix.size()), kUsbVendorPrefix))
            instance_ids.push_back(instance_id);
    }
    return 0;
}

std::string hwid_of(const std::string& instance_id) {
    const std::string::size_type last = instance_id.rfind('\\');
    // For example, USB\VID_1&PID_2\X gives USB\VID_1&PID_2, and an ID ending in a backslash loses
    // only that backslash.
    return last == std::string::npos ? instance_id : instance_id.substr(0, last);
}

bool same_hwid(const std::string& a, const std::string& b) {
    return a.size() == b.size() && upper_case(a) == upper_case(b);
}

} // namespace mediaswitch
