// The library bound to the running system, under Wine: its SetupAPI and configuration manager list
// Wine's own devices and its volumes, none of them on USB, so nothing is ever matched or ejected.
#include "common/scope_guards.h"
#include "mediaswitch/mediaswitch.h"
#include "mediaswitch/usb_devices.h"
#include "mediaswitch/usb_drives.h"
#include "mediaswitch/win32_device_api.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

mediaswitch::DeviceApi& system_api() {
    return mediaswitch::system_device_api();
}

TEST(SystemBinding, NoUsbDeviceAndNoUsbDriveIsFound) {
    std::vector<std::string> ids{"stale"};
    EXPECT_EQ(mediaswitch::collect_usb_devinst(system_api(), ids), 0);
    EXPECT_TRUE(ids.empty());

    std::string letters = "stale";
    EXPECT_EQ(mediaswitch::collect_usb_drives(system_api(), letters), 0);
    EXPECT_EQ(letters, "");
    std::string hwid = "unchanged";
    EXPECT_EQ(mediaswitch::hwid_of_drive(system_api(), 'C', hwid), -1) << "no disk interface carries C:";
    EXPECT_EQ(hwid, "unchanged");
}

// The calls behind the device interface answer as the system's own: instance IDs read through SetupAPI
// agree with those the configuration manager gives for the same node.
TEST(SystemBinding, DeviceSetsAndNodesAgree) {
    mediaswitch::DeviceApi& api = system_api();
    mediaswitch::DeviceSet set(api, api.getClassDevs(GUID{}, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT));
    ASSERT_TRUE(set);
    int checked = 0;
    for (DWORD index = 0;; ++index) {
        SP_DEVINFO_DATA device = {};
        device.cbSize = sizeof(device);
        if (!api.enumDeviceInfo(set.get(), index, device))
            break;
        char id[512] = {};
        ASSERT_TRUE(api.getDeviceInstanceId(set.get(), device, id, sizeof(id)));
        ULONG length = 0;
        ASSERT_EQ(api.getDeviceIdSize(length, device.DevInst), CONFIGRET(CR_SUCCESS));
        std::vector<char> node_id(length + 1, 'x');
        ASSERT_EQ(api.getDeviceId(device.DevInst, node_id.data(), length + 1), CONFIGRET(CR_SUCCESS));
        EXPECT_STREQ(node_id.data(), id);
        // Wine keeps no device tree and has no parent to give; the system answers with the parent node.
        DEVINST parent = 0;
        const CONFIGRET up = api.getParent(parent, device.DevInst);
        EXPECT_TRUE(up == CR_SUCCESS || up == CR_NO_SUCH_DEVNODE) << id << ": " << up;
        ++checked;
    }
    EXPECT_GT(checked, 0) << "Wine lists devices of its own";

    char small[4] = {};
    SP_DEVINFO_DATA first = {};
    first.cbSize = sizeof(first);
    ASSERT_TRUE(api.enumDeviceInfo(set.get(), 0, first));
    EXPECT_FALSE(api.getDeviceInstanceId(set.get(), first, small, sizeof(small)));
}

TEST(SystemBinding, VersionAndVolumeQueries) {
    mediaswitch::DeviceApi& api = system_api();
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    static_assert(sizeof(version) == 148, "the version structure the system fills");
    ASSERT_TRUE(api.getVersion(version));
    EXPECT_EQ(version.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));

    EXPECT_EQ(api.getDriveType("C:\\"), UINT(DRIVE_FIXED));
    char target[261] = {};
    EXPECT_GT(api.queryDosDevice("C:", target, 260), 0u);
    EXPECT_NE(target[0], '\0');
    EXPECT_EQ(api.createFile("\\\\.\\NoSuchVolume:", 0, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING),
              INVALID_HANDLE_VALUE);
    EXPECT_NE(api.lastError(), 0u);
}

// The library as a host loads it: exactly the three exports, usable by name.
class LoadedLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Never unloaded: a watch thread started below keeps running until the process ends.
        module = ::LoadLibraryW(TEST_BINARY_DIR L"\\bin\\mediaswitch.dll");
    }
    template <typename F> static F entry(const char* name) {
        return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
    }
    static HMODULE module;
};
HMODULE LoadedLibrary::module = nullptr;

void ignore_report(const char*) {}

TEST_F(LoadedLibrary, ExportsWorkByTheirPlainNames) {
    ASSERT_NE(module, nullptr);
    using StartCheck = void* (*)(const char*);
    using RegisterCallback = found_callback (*)(found_callback);
    using Eject = void (*)(const char*);
    const auto start = entry<StartCheck>("start_check");
    const auto reg = entry<RegisterCallback>("register_callback");
    const auto eject = entry<Eject>("eject");
    ASSERT_TRUE(start && reg && eject);

    EXPECT_EQ(reg(ignore_report), &ignore_report);
    EXPECT_EQ(reg(nullptr), nullptr);
    EXPECT_EQ(reg(ignore_report), &ignore_report);

    ::SetLastError(0);
    EXPECT_EQ(start(std::string(255, 'U').c_str()), nullptr);
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    HANDLE watch = start("USB\\VID_12D1&PID_1F01;usb\\vid_19d2&pid_0031");
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(::WaitForSingleObject(watch, 200), DWORD(WAIT_TIMEOUT)) << "still polling: no such device here";
    ::CloseHandle(watch); // the caller's handle; the thread goes on without it

    eject("USB\\VID_12D1&PID_1F01"); // no such device: returns without a request
    eject(nullptr);
}

} // namespace

namespace {

DWORD run_unload_host(const wchar_t* mode) {
    std::wstring command = L"\"" + std::wstring(TEST_BINARY_DIR) +
                           L"\\bin\\mediaswitch_unload_host.exe\" \"" + TEST_BINARY_DIR +
                           L"\\bin\\mediaswitch.dll\" " + mode;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
        return 0xFFFFFFFF;
    guard::KernelObject thread(process.hThread);
    guard::KernelObject owner(process.hProcess);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0xFFFFFFFF;
    ::GetExitCodeProcess(process.hProcess, &code);
    return code;
}

} // namespace

// A host that frees the library right after start_check: the running watch keeps the library mapped
// and goes on polling instead of faulting in unmapped code; a refused list leaves nothing holding it.
TEST(Unload, HostUnloadingAtOnceNeverPullsCodeFromUnderAWatch) {
    EXPECT_EQ(0u, run_unload_host(L"watch")) << "5: the watch ran into the unloaded library";
    EXPECT_EQ(0u, run_unload_host(L"refused"));
}
