// The device source of a real machine: SetupAPI over the present USB device nodes.
#pragma once

#include "devwatch/device_source.h"

namespace devwatch {

class SetupApiDeviceSource : public DeviceSource {
public:
    std::unique_ptr<DeviceSet> OpenPresentUsbDevices() override;
};

} // namespace devwatch
