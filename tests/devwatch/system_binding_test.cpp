// The watcher bound to the running system, under Wine: SetupAPI has no USB device nodes here, so passes
// over the present USB devices recognise nothing, remember nothing and start nothing.
#include "devwatch/device_detection.h"
#include "devwatch/setupapi_device_source.h"
#include "tests/devwatch/installation_fixture.h"

#include <gtest/gtest.h>

#include <setupapi.h>

using namespace devwatch;
using namespace devwatch_test;

TEST(SystemBinding, PassesOverTheSystemsUsbDevicesFindNothing) {
    Installation inst(L"system");
    // Every USB device would count as listed, had the system any.
    inst.WriteHardwareIds("<HardwareID><Number>1</Number><ID></ID></HardwareID>");
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    ASSERT_NE(nullptr, mutex);
    KnownDevices known(mutex);
    SettingsFiles settings(inst.Bin());
    SetupApiDeviceSource source;
    int launches = 0;
    DeviceDetection detection(source, known, settings, [&launches] { return ++launches; });

    std::unique_ptr<DeviceSet> set = source.OpenPresentUsbDevices();
    ASSERT_NE(nullptr, set);
    EXPECT_FALSE(set->SelectDevice(0));
    DWORD required = 0;
    EXPECT_NE(DWORD(ERROR_SUCCESS), set->ReadProperty(SPDRP_HARDWAREID, nullptr, 0, &required))
        << "no device selected";
    wchar_t id[16] = {};
    EXPECT_NE(DWORD(ERROR_SUCCESS), set->ReadInstanceId(id, 16));
    set.reset();

    LogCapture log;
    EXPECT_EQ(0, detection.IsAndroiDev());
    EXPECT_EQ(1, detection.RemoveAndroiDev());
    EXPECT_EQ((std::vector<std::wstring>{L"Entry IsAndroiDev", L"Not found new AndroiDev",
                                         L"Entry RemoveAndroiDev", L"RenewHardwareID Success"}),
              log.Messages());
    EXPECT_TRUE(known.Snapshot().empty());
    EXPECT_EQ(0, launches);
    CloseHandle(mutex);
}
