/*
 * Answers the mediaswitch code's device-setup, configuration-manager, volume and file calls from
 * an in-memory tree of nodes, interfaces and drive letters, which tests build with add_usb_device,
 * add_node, add_interface and add_drive. The tree records what a test may check: set queries,
 * opened paths with their access, IO control requests with their input bytes, and pauses. Device
 * sets and files take their handles from one counter and stay in sets_ and files_ until
 * destroyDeviceInfoList or closeHandle removes them. A set fixes its interface indexes or node IDs
 * when it is created, so the enum calls index into that list. Per-node and per-drive flags script
 * failures, odd sizes and answers.
 */
#include "scripted_device_tree.h"

#include <cstring>

namespace scripted {

// same_guid compares these by their bytes, and getClassDevs accepts a device (non-interface) query
// only for kUsbDeviceClass.
const GUID kUsbDeviceClass = {0x36FC9E60, 0xC465, 0x11CF, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID kDiskInterface = {0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
const GUID kCdromInterface = {0x53F56308, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
const GUID kFloppyInterface = {0x53F56311, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};

namespace {

bool same_guid(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// A detail's natural size is this head plus the path and its terminator; the first path,
// \\?\storage#interface0, has 22 characters, so it needs the head plus 23.
constexpr DWORD kDetailHead = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath);

} // namespace

// The node hangs under parent 1 and is marked usb_class, which is what the USB device-set query
// lists.
DEVINST DeviceTree::add_usb_device(const std::string& instance_id) {
    const DEVINST id = add_node(1, instance_id);
    nodes_[id].usb_class = true;
    return id;
}

// IDs are handed out consecutively from next_node_, and the parent is stored without any check
// that it exists.
DEVINST DeviceTree::add_node(DEVINST parent, const std::string& instance_id) {
    const DEVINST id = next_node_++;
    nodes_[id].instance_id = instance_id;
    nodes_[id].parent = parent;
    return id;
}

// The path is numbered by how many interfaces came before, so it is unique and follows insertion
// order. A negative claimed size makes the detail call report the natural size.
void DeviceTree::add_interface(const GUID& cls, DEVINST node, uint32_t device_number,
                               int64_t claimed_detail_size) {
    Interface iface{cls, "\\\\?\\storage#interface" + std::to_string(interfaces_.size()), node, device_number,
                    claimed_detail_size};
    interfaces_.push_back(iface);
}

// The drive is created or reused and returned by reference so tests can set flags on it. A
// non-CD-ROM drive gets a volume name from its number: F with 2 becomes \Device\HarddiskVolume2.
Drive& DeviceTree::add_drive(char letter, UINT type, uint32_t device_number) {
    Drive& drive = drives_[letter];
    drive.type = type;
    drive.device_number = device_number;
    if (type != DRIVE_CDROM)
        drive.dos_name = "\\Device\\HarddiskVolume" + std::to_string(device_number);
    return drive;
}

// This counts the USB device-set queries made so far, which pause compares with max_passes.
int DeviceTree::usb_passes() const {
    int passes = 0;
    for (const SetQuery& query : set_queries)
        passes += same_guid(query.cls, kUsbDeviceClass) ? 1 : 0;
    return passes;
}

std::vector<std::string> DeviceTree::requests_of(DWORD code) const {
    std::vector<std::string> targets;
    for (const Request& request : requests)
        if (request.code == code)
            targets.push_back(request.target);
    return targets;
}

// The query is recorded before it is checked, so failed queries are counted too. A device query
// needs kUsbDeviceClass and the exact, case-sensitive enumerator USB; otherwise, or when
// usb_enumeration_fails is set, it fails with ERROR_INVALID_DATA.
HDEVINFO DeviceTree::getClassDevs(const GUID& cls, const char* enumerator, DWORD flags) {
    set_queries.push_back({cls, enumerator ? enumerator : "", flags});
    OpenSet set{(flags & DIGCF_DEVICEINTERFACE) != 0, {}, {}};
    if (set.interfaces) {
        for (size_t i = 0; i < interfaces_.size(); ++i)
            if (same_guid(interfaces_[i].cls, cls) && nodes_.at(interfaces_[i].node).present)
                set.members.push_back(i);
    } else {
        if (usb_enumeration_fails || !same_guid(cls, kUsbDeviceClass) || !enumerator ||
            std::string(enumerator) != "USB") {
            fail(ERROR_INVALID_DATA);
            return INVALID_HANDLE_VALUE;
        }
        for (const auto& [id, node] : nodes_)
            if (node.usb_class && node.present)
                set.devices.push_back(id);
    }
    const HDEVINFO handle = reinterpret_cast<HDEVINFO>(next_handle_++);
    sets_[handle] = set;
    return handle;
}

// sets_.at throws for an unknown or destroyed set. An index past the end gives
// ERROR_NO_MORE_ITEMS, which ends a caller's loop.
bool DeviceTree::enumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA& device) {
    const OpenSet& open = sets_.at(set);
    if (device.cbSize != sizeof(SP_DEVINFO_DATA))
        return fail(ERROR_INVALID_USER_BUFFER);
    if (index >= open.devices.size())
        return fail(ERROR_NO_MORE_ITEMS);
    device.DevInst = open.devices[index];
    return true;
}

// The lookup in sets_ only checks that the set is still open. The buffer must hold the ID and its
// terminator: the phone's 29-character ID needs a size of 30.
bool DeviceTree::getDeviceInstanceId(HDEVINFO set, SP_DEVINFO_DATA& device, char* id, DWORD size) {
    sets_.at(set);
    const Node& node = nodes_.at(device.DevInst);
    if (node.unreadable_id)
        return fail(ERROR_INVALID_DATA);
    if (node.instance_id.size() + 1 > size)
        return fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(id, node.instance_id.c_str(), node.instance_id.size() + 1);
    return true;
}

// Membership was fixed when the set was created, so cls is only echoed back, and Reserved carries
// the index into interfaces_ for the detail call.
bool DeviceTree::enumDeviceInterfaces(HDEVINFO set, const GUID& cls, DWORD index,
                                      SP_DEVICE_INTERFACE_DATA& iface) {
    const OpenSet& open = sets_.at(set);
    if (iface.cbSize != sizeof(SP_DEVICE_INTERFACE_DATA))
        return fail(ERROR_INVALID_USER_BUFFER);
    if (index >= open.members.size())
        return fail(ERROR_NO_MORE_ITEMS);
    iface.InterfaceClassGuid = cls;
    iface.Reserved = open.members[index];
    return true;
}

// The required size is written before any check, so a size query with a null detail still gets it.
// A claimed size replaces the reported value, but the copy still needs only the natural size: a
// claim of 1024 with a 1024-byte buffer succeeds, and a claim of 0 reports 0.
bool DeviceTree::getDeviceInterfaceDetail(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& iface,
                                          SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD size,
                                          DWORD* required, SP_DEVINFO_DATA* device) {
    sets_.at(set);
    const Interface& entry = interfaces_.at(iface.Reserved);
    const DWORD natural = kDetailHead + static_cast<DWORD>(entry.path.size()) + 1;
    if (required)
        *required = entry.claimed_detail_size >= 0 ? static_cast<DWORD>(entry.claimed_detail_size) : natural;
    if (!detail)
        return fail(ERROR_INSUFFICIENT_BUFFER);
    if (detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A))
        return fail(ERROR_INVALID_USER_BUFFER);
    if (size < natural)
        return fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(detail->DevicePath, entry.path.c_str(), entry.path.size() + 1);
    if (device) {
        if (device->cbSize != sizeof(SP_DEVINFO_DATA))
            return fail(ERROR_INVALID_USER_BUFFER);
        device->DevInst = entry.node;
    }
    return true;
}

// Erasing a set that is already gone does nothing.
void DeviceTree::destroyDeviceInfoList(HDEVINFO set) {
    sets_.erase(set);
}

// Only a present node reports a parent; an absent or unknown one gives CR_NO_SUCH_DEVNODE.
CONFIGRET DeviceTree::getParent(DEVINST& parent, DEVINST node) {
    const auto found = nodes_.find(node);
    if (found == nodes_.end() || !found->second.present)
        return CR_NO_SUCH_DEVNODE;
    parent = found->second.parent;
    return CR_SUCCESS;
}

// The length excludes the terminator. A nonzero claimed_id_size replaces it, so the phone can
// claim 512 while its ID is 29 characters.
CONFIGRET DeviceTree::getDeviceIdSize(ULONG& length, DEVINST node) {
    const auto found = nodes_.find(node);
    if (found == nodes_.end())
        return CR_NO_SUCH_DEVNODE;
    length = found->second.claimed_id_size ? found->second.claimed_id_size
                                           : static_cast<ULONG>(found->second.instance_id.size());
    return CR_SUCCESS;
}

// An ID longer than the buffer is refused. An ID of exactly the buffer's size is copied without a
// terminator, so 29 characters into 29 bytes are left unterminated.
CONFIGRET DeviceTree::getDeviceId(DEVINST node, char* id, ULONG size) {
    const auto found = nodes_.find(node);
    if (found == nodes_.end())
        return CR_NO_SUCH_DEVNODE;
    const std::string& text = found->second.instance_id;
    if (text.size() > size)
        return CR_BUFFER_SMALL;
    // Like the system: the terminator is written only when it fits.
    std::memcpy(id, text.c_str(), text.size() < size ? text.size() + 1 : text.size());
    return CR_SUCCESS;
}

// Each drive sets the bit at its distance from 'A': drives A, C and E give 0x15.
DWORD DeviceTree::getLogicalDrives() {
    DWORD mask = 0;
    for (const auto& [letter, drive] : drives_)
        mask |= DWORD(1) << (letter - 'A');
    return mask;
}

UINT DeviceTree::getDriveType(const char* root) {
    if (std::strlen(root) != 3 || root[1] != ':' || root[2] != '\\' || !drives_.count(root[0]))
        return DRIVE_NO_ROOT_DIR;
    return drives_.at(root[0]).type;
}

// The buffer must hold the name and two terminators: \Device\Floppy0 has 15 characters and needs
// 17, which is also the count returned.
DWORD DeviceTree::queryDosDevice(const char* name, char* target, DWORD size) {
    if (std::strlen(name) != 2 || name[1] != ':' || !drives_.count(name[0]))
        return fail(ERROR_FILE_NOT_FOUND), 0;
    const std::string& text = drives_.at(name[0]).dos_name;
    if (text.size() + 2 > size)
        return fail(ERROR_INSUFFICIENT_BUFFER), 0;
    std::memcpy(target, text.c_str(), text.size() + 1);
    target[text.size() + 1] = '\0'; // a list of names, ended by an empty one
    return static_cast<DWORD>(text.size() + 2);
}

const Drive* DeviceTree::volume_of(const std::string& path) const {
    if (path.size() != 6 || (path.compare(0, 4, "\\\\?\\") != 0 && path.compare(0, 4, "\\\\.\\") != 0) ||
        path[5] != ':')
        return nullptr;
    const auto found = drives_.find(path[4]);
    return found == drives_.end() ? nullptr : &found->second;
}

const Interface* DeviceTree::interface_of(const std::string& path) const {
    for (const Interface& iface : interfaces_)
        if (iface.path == path && nodes_.at(iface.node).present)
            return &iface;
    return nullptr;
}

// Only OPEN_EXISTING succeeds, and only for an interface of a present node or an openable volume.
// The share mode is ignored, and each open is recorded with its access.
HANDLE DeviceTree::createFile(const char* path, DWORD access, DWORD, DWORD disposition) {
    const Drive* volume = volume_of(path);
    if (disposition != OPEN_EXISTING || (!interface_of(path) && !(volume && volume->openable))) {
        fail(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(next_handle_++);
    files_[handle] = path;
    opened.emplace_back(path, access);
    return handle;
}

// Every request is recorded with its input bytes before it is answered, including requests that
// fail, and the returned count starts at 0.
bool DeviceTree::deviceIoControl(HANDLE file, DWORD code, void* in, DWORD in_size, void* out, DWORD out_size,
                                 DWORD* returned) {
    const std::string path = files_.at(file);
    const auto* bytes = static_cast<const unsigned char*>(in);
    requests.push_back({path, code, std::vector<unsigned char>(bytes, bytes + (in ? in_size : 0))});
    *returned = 0;
    const Drive* volume = volume_of(path);
    const Interface* iface = interface_of(path);
    switch (code) {
    // This answers three 32-bit values: the disk device type for a volume or 0 for an interface,
    // then the device number, then 0. An output buffer smaller than 12 bytes fails.
    case 0x002D1080: { // device number
        if ((volume && volume->number_fails) || out_size < 12)
            return fail(ERROR_INVALID_FUNCTION);
        const uint32_t answer[3] = {volume ? uint32_t(FILE_DEVICE_DISK) : 0,
                                    volume ? volume->device_number : iface->device_number, 0};
        std::memcpy(out, answer, sizeof(answer));
        *returned = sizeof(answer);
        return true;
    }
    // The buffer is filled with 0xEE, starts with 40 and 40, and holds the bus value at offset 28
    // when it has at least 32 bytes. The count returned is property_returned, so a count of 28 or
    // less leaves the bus field outside the answer.
    case 0x002D1400: { // device property
        if (!volume || volume->property_fails)
            return fail(ERROR_INVALID_FUNCTION);
        std::vector<unsigned char> answer(out_size, 0xEE); // anything beyond the answer is noise
        const uint32_t head[2] = {40, 40};
        std::memcpy(answer.data(), head, sizeof(head));
        if (answer.size() >= 32)
            std::memcpy(answer.data() + 28, &volume->bus, 4);
        std::memcpy(out, answer.data(), out_size);
        *returned = volume->property_returned;
        return true;
    }
    // Both codes work only on volumes: an answer of 0 succeeds, and any other value fails with
    // that value as the error.
    case 0x002D4808:   // storage eject
    case 0x0004D014: { // pass-through
        if (!volume)
            return fail(ERROR_INVALID_FUNCTION);
        const DWORD answer = code == 0x002D4808 ? volume->storage_answer : volume->vendor_answer;
        return answer == 0 ? true : fail(answer);
    }
    default:
        return fail(ERROR_INVALID_FUNCTION);
    }
}

// Closing clears the last error, so a caller must read the error before it closes the handle.
void DeviceTree::closeHandle(HANDLE file) {
    files_.erase(file);
    last_error_ = 0; // closing may change the last error, as on the system
}

// A scripted failure or a wrong structure size gives ERROR_INVALID_PARAMETER; otherwise the
// scripted version is copied out.
bool DeviceTree::getVersion(OSVERSIONINFOA& info) {
    if (version_fails || info.dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))
        return fail(ERROR_INVALID_PARAMETER);
    info = version;
    return true;
}

// The pause is recorded, on_pause sees the number of USB passes so far, and the result allows
// another pass only while that number is below max_passes: with max_passes 3, two passes return
// true and three return false.
bool DeviceTree::pause(DWORD milliseconds) {
    pauses.push_back(milliseconds);
    const int passes = usb_passes();
    if (on_pause)
        on_pause(passes);
    return passes < max_passes;
}

} // namespace scripted
