/*
 * Tests DeviceDetection's passes over a scripted device tree written by the Installation fixture.
 * IsAndroiDev, CheckCDROM and RemoveAndroiDev each run against script lines, and the outcome is
 * read from four places: their return values, the KnownDevices list, a launch counter and the log
 * messages LogCapture catches. The fixture's hardware-ID list holds one entry,
 * "USB\VID_2A45&PID_0C0". The storage-mode phones' hardware IDs start with it, and the keyboard's
 * and debug bridge's do not. The last tests give ReadFirstCompatibleId and ReadFirstHardwareId a
 * DeviceSet that reports odd sizes, to pin how their buffers are bounded.
 */
#include "devwatch/device_detection.h"
#include "devwatch/scripted_device_source.h"
#include "tests/devwatch/installation_fixture.h"

#include <gtest/gtest.h>

#include <setupapi.h>

#include <cstring>

using namespace devwatch;
using namespace devwatch_test;

namespace {

// Storage-mode phone (listed), its debug-bridge interface once switched, and a keyboard.
const char kCdromPhone[] =
    "USB\\VID_2A45&PID_0C02\\CD0001 | USB\\VID_2A45&PID_0C02&REV_0100;USB\\VID_2A45&PID_0C02 |"
    " USB\\Class_08&SubClass_06&Prot_50;USB\\Class_08\n";
const char kSecondCdromPhone[] = "USB\\VID_2A45&PID_0C03\\CD0002 | USB\\VID_2A45&PID_0C03&REV_0100 | "
                                 "USB\\Class_08&SubClass_06\n";
// Each script line is instance ID, hardware IDs and compatible IDs separated by " | ", with ';'
// between entries of one property.
const char kAdbPhone[] = "USB\\VID_2A45&PID_1C05&MI_01\\6&ADB0001 | USB\\VID_2A45&PID_1C05&MI_01 |"
                         " USB\\Class_ff&SubClass_42&Prot_01;USB\\Class_ff\n";
const char kKeyboard[] =
    "USB\\VID_046D&PID_C31C\\KB01 | USB\\VID_046D&PID_C31C | USB\\Class_03&SubClass_01\n";

// Detection over a scripted tree, with the launch decision replaced by a counter.
class DetectionTest : public ::testing::Test {
protected:
    // Members initialise in declaration order: the mutex exists before known_ takes it, and
    // launches_ and launchResult_ are set before detection_ captures this. The lambda counts each
    // launch and returns launchResult_ as its decision.
    DetectionTest()
        : inst_(L"detection"), mutex_(CreateMutexW(nullptr, FALSE, nullptr)), known_(mutex_),
          settings_(inst_.Bin()), source_(inst_.DeviceScriptPath()),
          detection_(source_, known_, settings_, [this] {
              ++launches_;
              return launchResult_;
          }) {
        // "FALSE" fills ShowMsgBox, and the single listed ID matches both storage-mode phones
        // below.
        inst_.WriteHardwareIds(HardwareIdXml("FALSE", {"USB\\VID_2A45&PID_0C0"}));
    }
    ~DetectionTest() override { CloseHandle(mutex_); }

    Installation inst_;
    HANDLE mutex_;
    KnownDevices known_;
    SettingsFiles settings_;
    ScriptedDeviceSource source_;
    // Counts calls of the launch lambda; tests that loop reset it per case.
    int launches_ = 0;
    // Returned by each launch: 1 by default, 0 to make a launch fail.
    int launchResult_ = 1;
    DeviceDetection detection_;
};

} // namespace

// The pass logs every device's first compatible ID under [FindDevice], the keyboard's included. It
// then logs the matching instance ID and "Start UI..." before its one launch. The second call
// returns 0 because that instance ID was remembered.
TEST_F(DetectionTest, DebugBridgePhoneStartsTheApplicationOnce) {
    inst_.WriteDevices(std::string(kKeyboard) + kAdbPhone);
    LogCapture log;
    EXPECT_EQ(1, detection_.IsAndroiDev());
    EXPECT_EQ(1, launches_);
    EXPECT_EQ(
        (std::vector<std::wstring>{L"Entry IsAndroiDev", L"[FindDevice]USB\\Class_03&SubClass_01",
                                   L"[FindDevice]USB\\Class_ff&SubClass_42&Prot_01",
                                   L"[FindDevice]USB\\VID_2A45&PID_1C05&MI_01\\6&ADB0001", L"Start UI..."}),
        log.Messages());

    // Still plugged in: a second pass finds nothing new.
    log.Clear();
    EXPECT_EQ(0, detection_.IsAndroiDev());
    EXPECT_EQ(1, launches_);
    EXPECT_EQ(1u, log.Count(L"Not found new AndroiDev"));
}

// Only the first compatible ID decides, and case is ignored. A shorter subclass or another
// subclass fails, while the protocol is not checked (Prot_03 passes). Each case clears the known
// list and the counter, so an earlier case never hides a later one.
TEST_F(DetectionTest, RecognisedCompatibleIds) {
    const struct {
        const char* compatible;
        bool recognised;
    } cases[] = {
        {"USB\\Class_ff&SubClass_42&Prot_01", true},
        {"USB\\Class_ff&SubClass_42", true},
        {"usb\\class_FF&subclass_42&prot_03", true},
        {"USB\\Class_ff&SubClass_4", false},
        {"USB\\Class_ff&SubClass_43&Prot_01", false},
        {"USB\\Class_ff;USB\\Class_ff&SubClass_42&Prot_01", false}, // only the first entry counts
        {"~USB\\Class_ff&SubClass_42&Prot_01", true},               // answer without its terminators
    };
    for (const auto& c : cases) {
        known_.Clear();
        launches_ = 0;
        inst_.WriteDevices(std::string("USB\\VID_1234&PID_0001\\X1 | USB\\VID_1234&PID_0001 | ") +
                           c.compatible);
        EXPECT_EQ(c.recognised ? 1 : 0, detection_.IsAndroiDev()) << c.compatible;
        EXPECT_EQ(c.recognised ? 1 : 0, launches_) << c.compatible;
    }
}

// CheckCDROM stops at the first listed device: it remembers and logs only CD0001. On the second
// call CD0001, now known, still ends the search with 0, so CD0002 is never added.
TEST_F(DetectionTest, OnlyTheFirstListedDeviceIsConsidered) {
    inst_.WriteDevices(std::string(kCdromPhone) + kSecondCdromPhone);
    LogCapture log;
    EXPECT_EQ(1, detection_.CheckCDROM());
    EXPECT_EQ(std::vector<std::wstring>{L"USB\\VID_2A45&PID_0C02\\CD0001"}, known_.Snapshot());
    EXPECT_EQ(std::vector<std::wstring>{L"[CheckCDROM]USB\\VID_2A45&PID_0C02\\CD0001"}, log.Messages());

    // The first listed device is known now, and it still ends the search: the second is never taken.
    EXPECT_EQ(0, detection_.CheckCDROM());
    EXPECT_EQ(1u, known_.Snapshot().size());
}

// Two listed phones and a debug-bridge device at once: a pass that remembers the first listed one ends
// there; the next pass finds it known, never takes the second listed one and searches the debug bridge.
TEST_F(DetectionTest, TwoListedDevicesAtOnce) {
    inst_.WriteDevices(std::string(kCdromPhone) + kSecondCdromPhone + kAdbPhone);
    LogCapture log;
    EXPECT_EQ(1, detection_.IsAndroiDev());
    // The first pass returns from the listed-device check before the debug-bridge search logs
    // anything.
    EXPECT_EQ(0u, log.Count(L"[FindDevice]USB\\Class_ff&SubClass_42&Prot_01"));
    EXPECT_EQ(1, detection_.IsAndroiDev());
    EXPECT_EQ(0, detection_.IsAndroiDev());
    // One launch for the listed phone and one for the debug-bridge device; the third pass finds
    // both known.
    EXPECT_EQ(2, launches_);
    EXPECT_EQ((std::vector<std::wstring>{L"USB\\VID_2A45&PID_0C02\\CD0001",
                                         L"USB\\VID_2A45&PID_1C05&MI_01\\6&ADB0001"}),
              known_.Snapshot());
    EXPECT_EQ(1u, log.Count(L"[CheckCDROM]USB\\VID_2A45&PID_0C02\\CD0001"));
}

// Once the listed phone is known, the second pass writes no new [CheckCDROM] line and reaches the
// debug-bridge search. That search finds the new interface and launches again.
TEST_F(DetectionTest, KnownListedDeviceLetsTheDebugBridgeSearchRun) {
    inst_.WriteDevices(kCdromPhone);
    EXPECT_EQ(1, detection_.IsAndroiDev());
    EXPECT_EQ(1, launches_);

    inst_.WriteDevices(std::string(kCdromPhone) + kAdbPhone);
    LogCapture log;
    EXPECT_EQ(1, detection_.IsAndroiDev());
    EXPECT_EQ(2, launches_);
    EXPECT_EQ(1u, log.Count(L"[FindDevice]USB\\VID_2A45&PID_1C05&MI_01\\6&ADB0001"));
    EXPECT_EQ(0u, log.Count(L"[CheckCDROM]USB\\VID_2A45&PID_0C02\\CD0001"));
}

// Both debug-bridge devices are added in one pass but launch once. The second has the unlisted
// hardware ID "X" and qualifies by its compatible ID alone.
TEST_F(DetectionTest, TwoDebugBridgeDevicesAreBothRememberedInOnePass) {
    inst_.WriteDevices(std::string(kAdbPhone) + "USB\\VID_2A45&PID_1C05&MI_03\\6&ADB0003 | X | "
                                                "USB\\Class_ff&SubClass_42&Prot_03\n");
    EXPECT_EQ(1, detection_.IsAndroiDev());
    EXPECT_EQ(1, launches_);
    EXPECT_EQ(2u, known_.Snapshot().size());
}

// RemoveAndroiDev rebuilds the known list from every listed or debug-bridge device present and
// never launches (launches_ stays 0). In its log, each device's compatible ID comes before the
// "[RemoveAndroiDev]" line for a taken device.
TEST_F(DetectionTest, UnplugAndReplugCountsAsANewArrival) {
    inst_.WriteDevices(std::string(kKeyboard) + kCdromPhone + kAdbPhone);
    LogCapture log;
    EXPECT_EQ(1, detection_.RemoveAndroiDev());
    EXPECT_EQ((std::vector<std::wstring>{L"USB\\VID_2A45&PID_0C02\\CD0001",
                                         L"USB\\VID_2A45&PID_1C05&MI_01\\6&ADB0001"}),
              known_.Snapshot());
    EXPECT_EQ(
        (std::vector<std::wstring>{
            L"Entry RemoveAndroiDev", L"USB\\Class_03&SubClass_01", L"USB\\Class_08&SubClass_06&Prot_50",
            L"[RemoveAndroiDev]USB\\VID_2A45&PID_0C02\\CD0001", L"USB\\Class_ff&SubClass_42&Prot_01",
            L"[RemoveAndroiDev]USB\\VID_2A45&PID_1C05&MI_01\\6&ADB0001", L"RenewHardwareID Success"}),
        log.Messages());
    EXPECT_EQ(0, detection_.IsAndroiDev()) << "present at the rebuild: already known";

    inst_.WriteDevices(kKeyboard);
    EXPECT_EQ(1, detection_.RemoveAndroiDev());
    // A rebuild with only the keyboard empties the list, which is what lets the replugged phone
    // count as new below.
    EXPECT_TRUE(known_.Snapshot().empty());

    inst_.WriteDevices(std::string(kKeyboard) + kAdbPhone);
    EXPECT_EQ(1, detection_.IsAndroiDev());
    EXPECT_EQ(1, launches_);
}

// The lowercase instance ID matches the remembered uppercase one, so nothing launches; the empty
// hardware field plays no part.
TEST_F(DetectionTest, InstanceIdsCompareIgnoringCase) {
    inst_.WriteDevices(kAdbPhone);
    EXPECT_EQ(1, detection_.IsAndroiDev());
    inst_.WriteDevices("usb\\vid_2a45&pid_1c05&mi_01\\6&adb0001 | | USB\\Class_ff&SubClass_42&Prot_01");
    EXPECT_EQ(0, detection_.IsAndroiDev());
    EXPECT_EQ(1, launches_);
}

// The device is remembered even though the launch returns 0. The pass then returns 0, and the next
// pass does not retry, so launches_ stays 1.
TEST_F(DetectionTest, FailedLaunchKeepsTheDeviceRemembered) {
    launchResult_ = 0;
    inst_.WriteDevices(kAdbPhone);
    EXPECT_EQ(0, detection_.IsAndroiDev());
    EXPECT_EQ(0, detection_.IsAndroiDev());
    EXPECT_EQ(1, launches_);
}

// "unavailable" makes the device set fail to open. Each call logs the INVALID_HANDLE message once
// and returns 0, and the failed rebuild still leaves empty the list the first rebuild filled.
TEST_F(DetectionTest, UnavailableDeviceSet) {
    inst_.WriteDevices(kAdbPhone);
    EXPECT_EQ(1, detection_.RemoveAndroiDev());
    inst_.WriteDevices("unavailable\n");
    LogCapture log;
    EXPECT_EQ(0, detection_.IsAndroiDev());
    EXPECT_EQ(0, detection_.RemoveAndroiDev());
    EXPECT_TRUE(known_.Snapshot().empty()) << "the list stays empty until a rebuild succeeds";
    EXPECT_EQ(2u, log.Count(L"INVALID_HANDLE_VALUE == hDevInfo :: return"));
    EXPECT_EQ(0, launches_);
}

// Each odd line is skipped without ending the pass. The hardware ID is 1100 wide characters, 2200
// bytes, past the 2048-byte buffer. The instance ID is 266 characters. The first pass takes the
// unterminated listed line through CheckCDROM. The second pass finds the '%' line through its
// compatible ID and logs it literally.
TEST_F(DetectionTest, DevicesWithMissingOrOddPropertiesAreSkipped) {
    const std::string hugeId(1100, 'H'); // more than the 2048-byte hardware-ID buffer holds
    inst_.WriteDevices("USB\\VID_2A45&PID_0C02\\NOHW |  | \n"           // no properties
                       " | USB\\VID_9999 | USB\\Class_ff&SubClass_42\n" // no instance ID
                       "USB\\X\\BIG | " +
                       hugeId +
                       " | USB\\Class_08\n" // hardware ID too long
                       "USB\\X\\" +
                       std::string(260, 'L') +
                       " | USB\\X | USB\\Class_ff&SubClass_42\n"                     // instance ID too long
                       "USB\\X\\UNTERMINATED | ~USB\\VID_2A45&PID_0C02 | \n"         // listed, no terminators
                       "USB\\X\\%s%n%s | USB\\X | USB\\Class_ff&SubClass_42%s%n\n"); // format text
    LogCapture log;
    EXPECT_EQ(1, detection_.IsAndroiDev());
    EXPECT_EQ(1u, log.Count(L"[CheckCDROM]USB\\X\\UNTERMINATED"));
    // The second pass skips the now-known listed device and reaches the format-text device.
    EXPECT_EQ(1, detection_.IsAndroiDev());
    EXPECT_EQ(2, launches_);
    EXPECT_EQ(1u, log.Count(L"[FindDevice]USB\\X\\%s%n%s"));
    EXPECT_EQ(1u, log.Count(L"[FindDevice]USB\\Class_ff&SubClass_42%s%n"));
    EXPECT_EQ((std::vector<std::wstring>{L"USB\\X\\UNTERMINATED", L"USB\\X\\%s%n%s"}), known_.Snapshot());
}

namespace {

// A device that answers the size question with absurd or inconsistent sizes.
class OddDeviceSet : public DeviceSet {
public:
    // The size each ReadProperty call reports, and the least buffer it accepts.
    DWORD claimedBytes = 0;
    // Bytes copied to the start of the buffer; every byte past them is filled with 'A'.
    std::vector<BYTE> data;

    // Only index 0 exists, so an enumeration sees exactly one device.
    bool SelectDevice(DWORD index) override { return index == 0; }
    // The property index is ignored. A null or smaller buffer gets ERROR_INSUFFICIENT_BUFFER with
    // the claimed size; otherwise the whole buffer offered is filled.
    DWORD ReadProperty(DWORD, BYTE* buffer, DWORD bufferBytes, DWORD* requiredBytes) override {
        if (requiredBytes)
            *requiredBytes = claimedBytes;
        if (!buffer || bufferBytes < claimedBytes)
            return ERROR_INSUFFICIENT_BUFFER;
        // Fills every byte offered, terminators or not.
        for (DWORD i = 0; i < bufferBytes; ++i)
            buffer[i] = i < data.size() ? data[i] : 'A';
        return ERROR_SUCCESS;
    }
    // wcsncpy pads with zeros up to chars, so the short ID is terminated whenever chars exceeds
    // its length.
    DWORD ReadInstanceId(wchar_t* buffer, DWORD chars) override {
        wcsncpy(buffer, L"USB\\ODD\\1", chars);
        return ERROR_SUCCESS;
    }
};

} // namespace

// Checks that a zero size or a wrapping size is refused, and that an odd size and a missing
// terminator are still read within the claimed bytes.
TEST(DeviceAnswers, CompatibleIdSizesAreNotTrustedBlindly) {
    OddDeviceSet set;
    set.SelectDevice(0);
    std::wstring id;
    set.claimedBytes = 0xFFFFFFFF; // would wrap to nothing with one added
    EXPECT_FALSE(ReadFirstCompatibleId(set, id));
    set.claimedBytes = 0;
    EXPECT_FALSE(ReadFirstCompatibleId(set, id));

    set.claimedBytes = 7; // odd size, and the device fills it without any terminator
    EXPECT_TRUE(ReadFirstCompatibleId(set, id));
    EXPECT_EQ(std::wstring(L"\u4141\u4141\u4141A"), id) << "three whole characters and the odd byte";

    const wchar_t adb[] = L"USB\\Class_ff&SubClass_42";
    // 48 bytes are the 24 wide characters of the text without its terminator, so the reader must
    // end the string itself.
    set.data.assign(reinterpret_cast<const BYTE*>(adb), reinterpret_cast<const BYTE*>(adb) + 48);
    set.claimedBytes = 48;
    EXPECT_TRUE(ReadFirstCompatibleId(set, id));
    EXPECT_EQ(std::wstring(adb), id);
    EXPECT_TRUE(IsDebugBridgeId(id));
}

// A 2048-byte answer that fills the whole hardware-ID buffer is read as 1024 characters with no
// terminator past them. A size one wide character larger is rejected.
TEST(DeviceAnswers, HardwareIdFillingTheWholeBufferStaysInside) {
    OddDeviceSet set;
    set.SelectDevice(0);
    set.claimedBytes = 2048;
    std::wstring id;
    EXPECT_TRUE(ReadFirstHardwareId(set, id));
    EXPECT_EQ(std::wstring(1024, L'\u4141'), id);
    set.claimedBytes = 2050;
    EXPECT_FALSE(ReadFirstHardwareId(set, id));
}
