/*
 * Implements the device interface by forwarding each call to its Windows counterpart. BOOL results
 * become bool, and the arguments callers never vary are fixed here: no owner window, no overlapped
 * I/O and zero flag words.
 */
#include "mediaswitch/win32_device_api.h"

namespace mediaswitch {

HDEVINFO Win32DeviceApi::getClassDevs(const GUID& cls, const char* enumerator, DWORD flags) {
    // enumerator limits the set to one enumerator such as "USB", or to none when it is null.
    return ::SetupDiGetClassDevsA(&cls, enumerator, nullptr, flags);
}

bool Win32DeviceApi::enumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA& device) {
    return ::SetupDiEnumDeviceInfo(set, index, &device) != FALSE;
}

bool Win32DeviceApi::getDeviceInstanceId(HDEVINFO set, SP_DEVINFO_DATA& device, char* id, DWORD size) {
    // There is no required-size pointer, so an ID longer than size simply makes the call fail.
    return ::SetupDiGetDeviceInstanceIdA(set, &device, id, size, nullptr) != FALSE;
}

bool Win32DeviceApi::enumDeviceInterfaces(HDEVINFO set, const GUID& cls, DWORD index,
                                          SP_DEVICE_INTERFACE_DATA& iface) {
    // A null device-info pointer enumerates the interfaces of every device in the set.
    return ::SetupDiEnumDeviceInterfaces(set, nullptr, &cls, index, &iface) != FALSE;
}

bool Win32DeviceApi::getDeviceInterfaceDetail(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& iface,
                                              SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD size,
                                              DWORD* required, SP_DEVINFO_DATA* device) {
    // A null detail and zero size are forwarded unchanged, which is how callers ask for the size
    // first.
    return ::SetupDiGetDeviceInterfaceDetailA(set, &iface, detail, size, required, device) != FALSE;
}

void Win32DeviceApi::destroyDeviceInfoList(HDEVINFO set) {
    ::SetupDiDestroyDeviceInfoList(set);
}

CONFIGRET Win32DeviceApi::getParent(DEVINST& parent, DEVINST node) {
    return ::CM_Get_Parent(&parent, node, 0);
}

// The local-machine forms: the same answers as the _Ex calls with no machine handle, and present on
// every system, also where the _Ex size query is missing.
CONFIGRET Win32DeviceApi::getDeviceIdSize(ULONG& length, DEVINST node) {
    return ::CM_Get_Device_ID_Size(&length, node, 0);
}

CONFIGRET Win32DeviceApi::getDeviceId(DEVINST node, char* id, ULONG size) {
    return ::CM_Get_Device_IDA(node, id, size, 0);
}

DWORD Win32DeviceApi::getLogicalDrives() {
    return ::GetLogicalDrives();
}

UINT Win32DeviceApi::getDriveType(const char* root) {
    return ::GetDriveTypeA(root);
}

DWORD Win32DeviceApi::queryDosDevice(const char* name, char* target, DWORD size) {
    return ::QueryDosDeviceA(name, target, size);
}

HANDLE Win32DeviceApi::createFile(const char* path, DWORD access, DWORD share, DWORD disposition) {
    // No security attributes, flags or template are passed, so the handle is synchronous, which
    // the null OVERLAPPED in deviceIoControl needs.
    return ::CreateFileA(path, access, share, nullptr, disposition, 0, nullptr);
}

bool Win32DeviceApi::deviceIoControl(HANDLE file, DWORD code, void* in, DWORD in_size, void* out,
                                     DWORD out_size, DWORD* returned) {
    return ::DeviceIoControl(file, code, in, in_size, out, out_size, returned, nullptr) != FALSE;
}

DWORD Win32DeviceApi::lastError() {
    return ::GetLastError();
}

void Win32DeviceApi::closeHandle(HANDLE file) {
    ::CloseHandle(file);
}

bool Win32DeviceApi::getVersion(OSVERSIONINFOA& version) {
    return ::GetVersionExA(&version) != FALSE;
}

bool Win32DeviceApi::pause(DWORD milliseconds) {
    ::Sleep(milliseconds);
    // Always true, so the watch loop never stops on its own.
    return true;
}

DeviceApi& system_device_api() {
    // Created on first use; a function-local static is initialised only once even when threads
    // race to it.
    static Win32DeviceApi api;
    return api;
}

} // namespace mediaswitch
