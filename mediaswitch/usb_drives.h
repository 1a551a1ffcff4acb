// Drive letters of USB-attached volumes and the USB device each one belongs to.
#pragma once

#include "mediaswitch/device_api.h"

#include <string>

namespace mediaswitch {

// Upper-case letters, ascending, of the drives that may belong to a USB device: every removable drive,
// and every fixed or CD-ROM drive whose storage bus is USB. Always 0.
int collect_usb_drives(DeviceApi& api, std::string& letters);

// The HwID of the USB device (or USB interface of a composite device) that carries the drive: the
// parent of the disk, CD-ROM or floppy node with the volume's device number. 0, or -1 when the letter is
// not a drive letter, the volume cannot be opened or asked, or no such node is found.
int hwid_of_drive(DeviceApi& api, char letter, std::string& hwid);

// Upper-case drive letter, or 0 for anything that is not one.
char drive_letter(char letter);

} // namespace mediaswitch
