// Recognising the phone among the present USB device nodes: a listed hardware ID (the phone in its
// storage mode) or a debug-bridge interface (compatible ID "USB\Class_ff&SubClass_42..."). Each device
// node acted on is remembered by its instance ID until a rebuild finds it gone.
#pragma once

#include "devwatch/device_source.h"
#include "devwatch/known_devices.h"
#include "devwatch/settings_files.h"

#include <functional>
#include <string>

namespace devwatch {

extern const wchar_t kDebugBridgeCompatibleId[];

class DeviceDetection {
public:
    // runParvel is the launch decision, run when a new supported device turns up.
    DeviceDetection(DeviceSource& source, KnownDevices& known, const SettingsFiles& settings,
                    std::function<int()> runParvel);

    // One detection pass: the launch result if a new supported device was found, else 0.
    int IsAndroiDev();
    // 1 if the first present device with a listed hardware ID was newly remembered.
    int CheckCDROM();
    // 1 if at least one debug-bridge device of the set was newly remembered.
    int FindDevice(DeviceSet& set);
    // Rebuilds the known-device list from the supported devices present; 0 if the set cannot be opened.
    int RemoveAndroiDev();

private:
    DeviceSource& source_;
    KnownDevices& known_;
    const SettingsFiles& settings_;
    std::function<int()> runParvel_;
};

// Device property readers, exposed for the tests of odd device answers.
// First entry of the hardware-ID list, read into a 2048-byte buffer; false if it cannot be read.
bool ReadFirstHardwareId(DeviceSet& set, std::wstring& id);
// First entry of the compatible-ID list, sized by asking first; false if it cannot be read.
bool ReadFirstCompatibleId(DeviceSet& set, std::wstring& id);
bool ReadInstanceId(DeviceSet& set, std::wstring& id);
bool IsDebugBridgeId(const std::wstring& compatibleId);

} // namespace devwatch
