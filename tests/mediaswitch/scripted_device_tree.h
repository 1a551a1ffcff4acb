// A device tree played behind the device interface: USB device nodes and their storage children,
// disk / CD-ROM / floppy interfaces with device numbers, drive letters with their types, buses and DOS
// names, and the answers the volumes give to eject requests. Every request sent is recorded, and every
// set and handle given out is counted so a test can see that all were released.
#pragma once

#include "mediaswitch/device_api.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace scripted {

// The standard classes, written out here so the library's own constants are checked against them.
extern const GUID kUsbDeviceClass;
extern const GUID kDiskInterface;
extern const GUID kCdromInterface;
extern const GUID kFloppyInterface;

struct Node {
    std::string instance_id;
    DEVINST parent = 0;
    bool usb_class = false; // listed in the USB device setup class
    bool present = true;
    bool unreadable_id = false; // SetupAPI cannot read the instance ID
    ULONG claimed_id_size = 0;  // nonzero: the size the configuration manager claims for the ID
};

struct Interface {
    GUID cls;
    std::string path;
    DEVINST node = 0;
    uint32_t device_number = 0;
    int64_t claimed_detail_size = -1; // 0 and up: the detail size the system claims
};

struct Drive {
    UINT type = DRIVE_CDROM;
    uint32_t bus = 7;             // USB
    DWORD property_returned = 40; // bytes of the device descriptor answer
    bool property_fails = false;
    std::string dos_name = "\\Device\\CdRom0";
    uint32_t device_number = 0;
    bool number_fails = false;
    bool openable = true;
    // Answer to each eject request: 0 completes, anything else fails with that error code.
    DWORD storage_answer = ERROR_SEM_TIMEOUT;
    DWORD vendor_answer = ERROR_SEM_TIMEOUT;
};

struct Request {
    std::string target; // the path the handle was opened with
    DWORD code;
    std::vector<unsigned char> input;
};

struct SetQuery {
    GUID cls;
    std::string enumerator;
    DWORD flags;
};

class DeviceTree final : public mediaswitch::DeviceApi {
public:
    // Building the tree.
    DEVINST add_usb_device(const std::string& instance_id);
    DEVINST add_node(DEVINST parent, const std::string& instance_id);
    void add_interface(const GUID& cls, DEVINST node, uint32_t device_number,
                       int64_t claimed_detail_size = -1);
    Drive& add_drive(char letter, UINT type, uint32_t device_number);
    Node& node(DEVINST id) { return nodes_.at(id); }
    Drive& drive(char letter) { return drives_.at(letter); }

    // Script.
    bool usb_enumeration_fails = false;
    bool version_fails = false;
    OSVERSIONINFOA version = {sizeof(OSVERSIONINFOA), 6, 1, 7601, VER_PLATFORM_WIN32_NT, ""};
    int max_passes = 20;                      // the watch is stopped at the pause after this many passes
    std::function<void(int passes)> on_pause; // called at every pause with the number of passes so far

    // What happened.
    std::vector<Request> requests;
    std::vector<std::pair<std::string, DWORD>> opened; // path and access of every successful open
    std::vector<SetQuery> set_queries;
    std::vector<DWORD> pauses;
    int usb_passes() const; // USB device sets opened
    int open_sets() const { return static_cast<int>(sets_.size()); }
    int open_files() const { return static_cast<int>(files_.size()); }
    std::vector<std::string> requests_of(DWORD code) const; // targets, in order

    HDEVINFO getClassDevs(const GUID& cls, const char* enumerator, DWORD flags) override;
    bool enumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA& device) override;
    bool getDeviceInstanceId(HDEVINFO set, SP_DEVINFO_DATA& device, char* id, DWORD size) override;
    bool enumDeviceInterfaces(HDEVINFO set, const GUID& cls, DWORD index,
                              SP_DEVICE_INTERFACE_DATA& iface) override;
    bool getDeviceInterfaceDetail(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& iface,
                                  SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD size, DWORD* required,
                                  SP_DEVINFO_DATA* device) override;
    void destroyDeviceInfoList(HDEVINFO set) override;
    CONFIGRET getParent(DEVINST& parent, DEVINST node) override;
    CONFIGRET getDeviceIdSize(ULONG& length, DEVINST node) override;
    CONFIGRET getDeviceId(DEVINST node, char* id, ULONG size) override;
    DWORD getLogicalDrives() override;
    UINT getDriveType(const char* root) override;
    DWORD queryDosDevice(const char* name, char* target, DWORD size) override;
    HANDLE createFile(const char* path, DWORD access, DWORD share, DWORD disposition) override;
    bool deviceIoControl(HANDLE file, DWORD code, void* in, DWORD in_size, void* out, DWORD out_size,
                         DWORD* returned) override;
    DWORD lastError() override { return last_error_; }
    void closeHandle(HANDLE file) override;
    bool getVersion(OSVERSIONINFOA& info) override;
    bool pause(DWORD milliseconds) override;

private:
    struct OpenSet {
        bool interfaces;
        std::vector<DEVINST> devices; // device sets
        std::vector<size_t> members;  // interface sets: indexes into interfaces_
    };
    bool fail(DWORD error) {
        last_error_ = error;
        return false;
    }
    const Drive* volume_of(const std::string& path) const; // "\\?\X:" and "\\.\X:"
    const Interface* interface_of(const std::string& path) const;

    std::map<DEVINST, Node> nodes_;
    std::vector<Interface> interfaces_;
    std::map<char, Drive> drives_;
    std::map<HDEVINFO, OpenSet> sets_;
    std::map<HANDLE, std::string> files_;
    DEVINST next_node_ = 100;
    uintptr_t next_handle_ = 0x4000;
    DWORD last_error_ = 0;
};

} // namespace scripted
