/*
 * Switches a device out of storage mode by drive letter. eject_drives_of collects the USB drive
 * letters, keeps those whose device ID matches, and hands each to apply, which runs one or both
 * request kinds in the chosen order. Each request opens the volume, sends one device control
 * request and passes the outcome to switched, where only the drop-off failure counts as 0. All
 * platform access goes through DeviceApi, and DeviceFile closes the volume on every return path.
 */
#include "mediaswitch/drive_eject.h"

#include "mediaswitch/usb_devices.h"
#include "mediaswitch/usb_drives.h"
#include "mediaswitch/vendor_command.h"

namespace mediaswitch {

namespace {

constexpr DWORD kDroppedOffBus = ERROR_SEM_TIMEOUT;

static_assert(sizeof(OSVERSIONINFOA) == 148, "the version structure the system fills");

// For letter 'E' the path is \\.\E:, the volume device rather than its root directory. Read/write
// sharing lets the open succeed while others hold the volume.
HANDLE open_volume_for_requests(DeviceApi& api, char letter) {
    const char path[] = {'\\', '\\', '.', '\\', letter, ':', '\0'};
    return api.createFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          OPEN_EXISTING);
}

// The error of a failed request is read before the handle is closed, which may change it.
int switched(DeviceApi& api, DeviceFile& volume, bool completed) {
    const DWORD error = completed ? ERROR_SUCCESS : api.lastError();
    volume.close();
    // Worked cases: completed gives -1, a failure with ERROR_SEM_TIMEOUT gives 0, and any other
    // failure, such as access denied, gives -1.
    return !completed && error == kDroppedOffBus ? 0 : -1;
}

int apply(DeviceApi& api, char letter, int method) {
    switch (method) {
    case kStorageRequestOnly:
        return eject_by_storage_request(api, letter);
    case kVendorCommandOnly:
        return eject_by_vendor_command(api, letter);
    case kStorageRequestThenVendorCommand:
        // The second request is sent only when the first returned nonzero. With method 3, a
        // storage request that switched the device means the vendor command is never sent.
        return eject_by_storage_request(api, letter) == 0 ? 0 : eject_by_vendor_command(api, letter);
    case kVendorCommandThenStorageRequest:
        return eject_by_vendor_command(api, letter) == 0 ? 0 : eject_by_storage_request(api, letter);
    default:
        return -1;
    }
}

} // namespace

int eject_drives_of(DeviceApi& api, const std::string& hwid, int method) {
    // Checked before enumerating, so a method outside 1 to 4 sends no request at all.
    if (method < kStorageRequestOnly || method > kVendorCommandThenStorageRequest)
        return -1;
    std::string letters;
    if (collect_usb_drives(api, letters) != 0)
        return -1;
    for (const char letter : letters) {
        std::string drive_hwid;
        // Letters whose ID cannot be read are skipped. apply's result is ignored, so this still
        // returns 0 when nothing switched.
        if (hwid_of_drive(api, letter, drive_hwid) == 0 && same_hwid(drive_hwid, hwid))
            apply(api, letter, method);
    }
    return 0;
}

int eject_by_storage_request(DeviceApi& api, char letter) {
    letter = drive_letter(letter);
    if (!letter)
        return -1;
    DeviceFile volume(api, open_volume_for_requests(api, letter));
    if (!volume)
        return -1;
    DWORD returned = 0;
    const bool completed =
        api.deviceIoControl(volume.get(), kIoctlStorageEjectMedia, nullptr, 0, nullptr, 0, &returned);
    return switched(api, volume, completed);
}

int eject_by_vendor_command(DeviceApi& api, char letter) {
    letter = drive_letter(letter);
    if (!letter)
        return -1;
    DeviceFile volume(api, open_volume_for_requests(api, letter));
    if (!volume)
        return -1;
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    // A failed version read returns -1 before anything is sent, and DeviceFile closes the volume.
    if (!api.getVersion(version))
        return -1;
    unsigned char data[kVendorDataLength] = {};
    using Pointer = decltype(NativePassThroughBlock{}.sptd.DataBuffer);
    // Pointer is the DataBuffer type of this process's block, 32 or 64 bits, so the address of
    // data is stored at the width the driver reads. data stays alive because the call below is
    // synchronous within this scope.
    NativePassThroughBlock block =
        make_vendor_block<Pointer>(reinterpret_cast<Pointer>(data), vendor_cdb_byte4(version));
    DWORD returned = 0;
    // The block is both input and output, so the driver writes its status and sense data back into
    // it.
    const bool completed = api.deviceIoControl(volume.get(), kIoctlScsiPassThroughDirect, &block,
                                               sizeof(block), &block, sizeof(block), &returned);
    return switched(api, volume, completed);
}

} // namespace mediaswitch
