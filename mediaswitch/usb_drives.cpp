/*
 * Finds the drive letters that may sit on USB, and maps one drive back to the HwID of its USB
 * device. collect_usb_drives scans the logical-drive mask. It keeps removable drives outright and
 * asks fixed and CD-ROM volumes for their storage bus. hwid_of_drive reads the volume's device
 * number and picks a disk, CD-ROM or floppy interface class from the drive type and DOS device
 * name. It then finds the interface with that number, takes the instance ID of that node's parent,
 * and strips the ID's last component.
 */
#include "mediaswitch/usb_drives.h"

#include "mediaswitch/storage_requests.h"
#include "mediaswitch/usb_devices.h"

#include <cstring>
#include <vector>

namespace mediaswitch {

namespace {

// The interface search compares device numbers only within one class, so the class chosen must
// match the kind of drive.
constexpr GUID kDiskInterface = {
    0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
constexpr GUID kCdromInterface = {
    0x53F56308, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
constexpr GUID kFloppyInterface = {
    0x53F56311, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};

// SetupAPI checks cbSize against its own packing: 5 bytes in a 32-bit process, 8 in a 64-bit one.
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) == (sizeof(void*) == 8 ? 8 : 5),
              "interface detail head");
// Both cbSize fields are set from sizeof, so a packing other than the system's is caught here at
// build time rather than showing up as calls that fail.
static_assert(sizeof(SP_DEVINFO_DATA) == (sizeof(void*) == 8 ? 32 : 28), "device data");

// Caps the detail buffer; an interface that reports a zero or larger size is skipped without being
// read.
constexpr DWORD kMaxInterfaceDetailSize = 1024;
constexpr DWORD kDosDeviceBufferSize = 260;

bool is_on_usb_bus(DeviceApi& api, char letter) {
    // \\?\X: with no trailing backslash names the volume itself rather than its root directory.
    const char path[] = {'\\', '\\', '?', '\\', letter, ':', '\0'};
    DeviceFile volume(api,
                      api.createFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
    if (!volume)
        return false;
    StoragePropertyQuery query = {}; // device property, standard query
    std::vector<unsigned char> answer(kDeviceDescriptorBufferSize, 0);
    StorageDeviceDescriptorHead head = {};
    head.Size = kDeviceDescriptorBufferSize;
    std::memcpy(answer.data(), &head, sizeof(head));
    DWORD returned = 0;
    if (!api.deviceIoControl(volume.get(), kIoctlStorageQueryProperty, &query, sizeof(query), answer.data(),
                             kDeviceDescriptorBufferSize, &returned))
        return false;
    // A short answer carries no bus type; what lies beyond it is not the device's.
    if (returned < offsetof(StorageDeviceDescriptorHead, BusType) + sizeof(head.BusType))
        return false;
    // Copied out rather than cast, because the byte vector gives the head no alignment.
    std::memcpy(&head, answer.data(), sizeof(head));
    return head.BusType == kBusTypeUsb;
}

// The device number of a volume or disk, opened without access rights (no media access needed).
bool device_number_of(DeviceApi& api, const char* path, uint32_t& number) {
    DeviceFile file(api, api.createFile(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
    if (!file)
        return false;
    StorageDeviceNumber answer = {};
    DWORD returned = 0;
    // The answer must fill the whole structure, or DeviceNumber could be the zero it was
    // initialised with.
    if (!api.deviceIoControl(file.get(), kIoctlStorageGetDeviceNumber, nullptr, 0, &answer, sizeof(answer),
                             &returned) ||
        returned < sizeof(answer))
        return false;
    number = answer.DeviceNumber;
    return true;
}

const GUID* interface_class_for(UINT drive_type, const char* dos_device) {
    switch (drive_type) {
    case DRIVE_REMOVABLE:
        // A DOS device containing \Floppy, such as \Device\Floppy0, is searched among floppy
        // interfaces; any other removable drive is searched among disks.
        return std::strstr(dos_device, "\\Floppy") ? &kFloppyInterface : &kDiskInterface;
    case DRIVE_FIXED:
        return &kDiskInterface;
    case DRIVE_CDROM:
        return &kCdromInterface;
    default:
        // Remote, RAM-disk and unknown drive types have no class, so hwid_of_drive returns -1 for
        // them.
        return nullptr;
    }
}

// The device node of the first present interface of `cls` whose device number is `number`.
bool find_interface_node(DeviceApi& api, const GUID& cls, uint32_t number, DEVINST& node) {
    DeviceSet set(api, api.getClassDevs(cls, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
    if (!set)
        return false;
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA iface = {};
        iface.cbSize = sizeof(iface);
        // Enumeration ends at the first index that fails, so a number that no interface has yields
        // false.
        if (!api.enumDeviceInterfaces(set.get(), cls, index, iface))
            return false;
        DWORD size = 0;
        // Size query: with no buffer the call fails but still writes the needed size, so its
        // result is ignored.
        api.getDeviceInterfaceDetail(set.get(), iface, nullptr, 0, &size, nullptr);
        if (size == 0 || size > kMaxInterfaceDetailSize)
            continue;
        // One spare zero byte past the answer keeps the path terminated whatever the answer holds.
        std::vector<ULONG_PTR> storage(size / sizeof(ULONG_PTR) + 2, 0);
        // ULONG_PTR elements give the head its alignment. For example, a size of 100 on 64-bit
        // gives 100/8 + 2 = 14 elements, which is 112 bytes.
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(storage.data());
        // The head size (8 or 5, per the assertions above), never the buffer size.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        SP_DEVINFO_DATA device = {};
        device.cbSize = sizeof(device);
        // Passing size rather than the vector's byte count keeps the answer within its first size
        // bytes, so the spare zeros stay zero.
        if (!api.getDeviceInterfaceDetail(set.get(), iface, detail, size, nullptr, &device))
            continue;
        uint32_t interface_number = 0;
        // An interface whose path cannot be opened or asked is passed over, and the search goes
        // on.
        if (device_number_of(api, detail->DevicePath, interface_number) && interface_number == number) {
            node = device.DevInst;
            return true;
        }
    }
}

bool parent_instance_id(DeviceApi& api, DEVINST node, std::string& instance_id) {
    DEVINST parent = 0;
    // The parent of the disk, CD-ROM or floppy node is the device whose instance ID becomes the
    // HwID.
    if (api.getParent(parent, node) != CR_SUCCESS)
        return false;
    ULONG length = 0;
    // length excludes the terminating zero; IDs of 512 characters or more are refused, the same
    // limit as instance IDs read elsewhere.
    if (api.getDeviceIdSize(length, parent) != CR_SUCCESS || length >= kInstanceIdBufferSize)
        return false;
    std::vector<char> id(length + 1, '\0');
    if (api.getDeviceId(parent, id.data(), length + 1) != CR_SUCCESS)
        return false;
    // Terminated again in case the answer fills all length + 1 bytes.
    id[length] = '\0';
    instance_id = id.data();
    return true;
}

} // namespace

char drive_letter(char letter) {
    // Clearing bit 0x20 maps a-z onto A-Z, so 'e' (0x65) becomes 'E' (0x45); any other character
    // lands outside A-Z and gives 0.
    const char upper = static_cast<char>(letter & ~0x20);
    return upper >= 'A' && upper <= 'Z' ? upper : '\0';
}

int collect_usb_drives(DeviceApi& api, std::string& letters) {
    letters.clear();
    const DWORD present = api.getLogicalDrives();
    // Bit 0 of the mask is A: and bit 25 is Z:; any higher bits are ignored.
    for (int bit = 0; bit < 26; ++bit) {
        if (!(present & (DWORD(1) << bit)))
            continue;
        const char letter = static_cast<char>('A' + bit);
        const char root[] = {letter, ':', '\\', '\0'};
        switch (api.getDriveType(root)) {
        // Removable drives count without a bus check.
        case DRIVE_REMOVABLE:
            letters += letter;
            break;
        case DRIVE_FIXED:
        case DRIVE_CDROM:
            if (is_on_usb_bus(api, letter))
                letters += letter;
            break;
        default:
            break;
        }
    }
    return 0;
}

int hwid_of_drive(DeviceApi& api, char letter, std::string& hwid) {
    letter = drive_letter(letter);
    if (!letter)
        return -1;
    // \\.\X: opens the volume; device_number_of opens it without access rights.
    const char volume[] = {'\\', '\\', '.', '\\', letter, ':', '\0'};
    uint32_t number = 0;
    if (!device_number_of(api, volume, number))
        return -1;
    const char root[] = {letter, ':', '\\', '\0'};
    const char name[] = {letter, ':', '\0'};
    const UINT type = api.getDriveType(root);
    // One spare zero byte: a name that fills the buffer still ends inside it.
    char dos_device[kDosDeviceBufferSize + 1] = {};
    // A return of 0 means failure, including a target too long for the 260-character buffer.
    if (api.queryDosDevice(name, dos_device, kDosDeviceBufferSize) == 0)
        return -1;
    const GUID* cls = interface_class_for(type, dos_device);
    if (!cls)
        return -1;
    DEVINST node = 0;
    std::string instance_id;
    // Either step failing gives -1, and hwid is written only on success.
    if (!find_interface_node(api, *cls, number, node) || !parent_instance_id(api, node, instance_id))
        return -1;
    hwid = hwid_of(instance_id);
    return 0;
}

} // namespace mediaswitch
