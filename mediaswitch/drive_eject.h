// Requests that switch a device out of its storage mode by way of its drive letters.
//
// A switching device leaves the bus in the middle of the request, which therefore fails with
// ERROR_SEM_TIMEOUT (121): that failure is the only sign of success. A request that completes (a real
// optical drive opening its tray) or fails otherwise did not switch anything.
#pragma once

#include "mediaswitch/device_api.h"

#include <string>

namespace mediaswitch {

enum EjectMethod {
    kStorageRequestOnly = 1,
    kVendorCommandOnly = 2,
    kStorageRequestThenVendorCommand = 3, // the vendor command only if the storage request did not switch
    kVendorCommandThenStorageRequest = 4, // the storage request only if the vendor command did not switch
};

// Applies `method` to every drive letter of the device named `hwid`, each in turn, whatever the
// results. 0 once all are handled; -1 for a method number outside 1 to 4 (nothing is then sent).
int eject_drives_of(DeviceApi& api, const std::string& hwid, int method);

// The storage eject request (START STOP UNIT with the eject bit). 0 if the device dropped off, else -1.
int eject_by_storage_request(DeviceApi& api, char letter);

// The vendor command. 0 if the device dropped off, else -1.
int eject_by_vendor_command(DeviceApi& api, char letter);

} // namespace mediaswitch
