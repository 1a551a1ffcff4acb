// A device tree read from a text file, for running the watcher where no USB devices exist (tests under
// Wine). Only the tests and the stand-in build of devwatch.exe contain it; the shipped program always
// asks SetupAPI.
//
// The file is read again every time a device set is opened, so a test changes the devices between two
// passes by rewriting it. UTF-8 text, one device node per line, in enumeration order:
//
//     # comment
//     <instance ID> | <hardware IDs> | <compatible IDs>
//
// Lists are separated by ';'. An empty field means the device has no such property (an empty
// instance ID: one that cannot be read). A list field that
// begins with '~' is delivered without its terminating zeros, as a misbehaving driver might. A line that
// reads "unavailable" makes the whole set impossible to open, and so does a missing file.
#pragma once

#include "devwatch/device_source.h"

#include <string>

namespace devwatch {

class ScriptedDeviceSource : public DeviceSource {
public:
    explicit ScriptedDeviceSource(std::wstring scriptPath) : path_(std::move(scriptPath)) {}
    std::unique_ptr<DeviceSet> OpenPresentUsbDevices() override;

private:
    std::wstring path_;
};

} // namespace devwatch
