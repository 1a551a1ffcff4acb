// The narrow view of the device-setup interface the watcher needs: the present USB device nodes, their
// hardware and compatible ID lists and their instance IDs. Production binds it to SetupAPI; tests bind
// it to a scripted device tree. Results follow SetupAPI's conventions so the detection code reads the
// same against either: a Win32 error code (ERROR_SUCCESS on success), and for a too-small buffer
// ERROR_INSUFFICIENT_BUFFER with the size that would have been needed.
#pragma once

#include <windows.h>

#include <memory>

namespace devwatch {

// One enumeration of the present devices; released when the object goes.
class DeviceSet {
public:
    virtual ~DeviceSet() = default;
    // Makes device `index` (0-based, enumeration order) the current one; false past the last device.
    virtual bool SelectDevice(DWORD index) = 0;
    // A registry property of the current device (SPDRP_HARDWAREID, SPDRP_COMPATIBLEIDS) as raw bytes.
    // buffer may be null with bufferBytes 0 to ask for the size only.
    virtual DWORD ReadProperty(DWORD property, BYTE* buffer, DWORD bufferBytes, DWORD* requiredBytes) = 0;
    // The current device's instance ID, zero-terminated, into at most `chars` characters.
    virtual DWORD ReadInstanceId(wchar_t* buffer, DWORD chars) = 0;
};

class DeviceSource {
public:
    virtual ~DeviceSource() = default;
    // Present devices of all setup classes under the "USB" enumerator; null when the set cannot be opened.
    virtual std::unique_ptr<DeviceSet> OpenPresentUsbDevices() = 0;
};

} // namespace devwatch
