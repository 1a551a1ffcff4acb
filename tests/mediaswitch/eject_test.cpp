// The eject requests: which requests reach which drive under each method, and what counts as switched.
#include "mediaswitch/drive_eject.h"
#include "mediaswitch/storage_requests.h"
#include "mediaswitch/watch_thread.h"
#include "phone_fixture.h"

#include <string>
#include <vector>

namespace {

// These are the storage-eject and pass-through codes, which the scripted tree answers from each
// drive's storage_answer and vendor_answer.
constexpr DWORD kStorage = 0x002D4808;
constexpr DWORD kVendor = 0x0004D014;

// "E:storage", "F:vendor", ... for the eject requests sent, in order.
std::vector<std::string> eject_requests(const scripted::DeviceTree& tree) {
    std::vector<std::string> sent;
    for (const scripted::Request& request : tree.requests)
        if (request.code == kStorage || request.code == kVendor)
            sent.push_back(request.target.substr(4) + (request.code == kStorage ? "storage" : "vendor"));
    return sent;
}

struct MethodCase {
    int method;
    DWORD storage_answer; // 0: completes; otherwise the error the request fails with
    DWORD vendor_answer;
    int result;
    std::vector<std::string> sent;
};

class EjectMethod : public PhoneFixture, public ::testing::WithParamInterface<MethodCase> {};

// The device ID is passed in lower case and still selects the phone. G and C get the same answers,
// so the expected list shows that only E and F, the phone's drives with letters, are addressed.
TEST_P(EjectMethod, EveryDriveOfTheDeviceGetsTheMethod) {
    const MethodCase& c = GetParam();
    for (const char letter : {'E', 'F', 'G', 'C'}) {
        tree.drive(letter).storage_answer = c.storage_answer;
        tree.drive(letter).vendor_answer = c.vendor_answer;
    }
    EXPECT_EQ(mediaswitch::eject_drives_of(tree, "usb\\vid_12d1&pid_1f01", c.method), c.result);
    EXPECT_EQ(eject_requests(tree), c.sent);
}

const std::vector<std::string> kStorageOnly = {"E:storage", "F:storage"};
const std::vector<std::string> kVendorOnly = {"E:vendor", "F:vendor"};
const std::vector<std::string> kStorageThenVendor = {"E:storage", "E:vendor", "F:storage", "F:vendor"};
const std::vector<std::string> kVendorThenStorage = {"E:vendor", "E:storage", "F:vendor", "F:storage"};

// Method 1 sends only the storage eject and method 2 only the vendor command. Method 3 sends the
// storage eject first and follows with the vendor command unless that first answer is the timeout;
// method 4 does the same in the other order. These methods return 0 even when both requests fail,
// while 0, 5 and -1 return -1 and send nothing.
INSTANTIATE_TEST_SUITE_P(
    Methods, EjectMethod,
    ::testing::Values(MethodCase{1, ERROR_SEM_TIMEOUT, ERROR_SEM_TIMEOUT, 0, kStorageOnly},
                      MethodCase{1, 0, ERROR_SEM_TIMEOUT, 0, kStorageOnly},
                      MethodCase{2, ERROR_SEM_TIMEOUT, ERROR_GEN_FAILURE, 0, kVendorOnly},
                      MethodCase{3, ERROR_SEM_TIMEOUT, ERROR_SEM_TIMEOUT, 0, kStorageOnly},
                      MethodCase{3, 0, ERROR_SEM_TIMEOUT, 0, kStorageThenVendor}, // a real optical drive
                      MethodCase{3, ERROR_NOT_READY, ERROR_GEN_FAILURE, 0, kStorageThenVendor},
                      MethodCase{4, ERROR_SEM_TIMEOUT, ERROR_SEM_TIMEOUT, 0, kVendorOnly},
                      MethodCase{4, ERROR_SEM_TIMEOUT, 0, 0, kVendorThenStorage},
                      MethodCase{4, ERROR_SEM_TIMEOUT, ERROR_IO_DEVICE, 0, kVendorThenStorage},
                      MethodCase{0, ERROR_SEM_TIMEOUT, ERROR_SEM_TIMEOUT, -1, {}},
                      MethodCase{5, ERROR_SEM_TIMEOUT, ERROR_SEM_TIMEOUT, -1, {}},
                      MethodCase{-1, ERROR_SEM_TIMEOUT, ERROR_SEM_TIMEOUT, -1, {}}));

using Eject = PhoneFixture;

// A request counts as switched only when it fails with ERROR_SEM_TIMEOUT; success and the other
// errors give -1. Every open is of \\.\E: for reading and writing, with lower-case 'e' included.
TEST_F(Eject, OnlyTheDropOffErrorCountsAsSwitched) {
    struct Answer {
        DWORD error;
        int result;
    };
    for (const Answer& a : {Answer{ERROR_SEM_TIMEOUT, 0}, Answer{0, -1}, Answer{ERROR_NOT_READY, -1},
                            Answer{ERROR_DEVICE_NOT_CONNECTED, -1}}) {
        tree.drive('E').storage_answer = a.error;
        tree.drive('E').vendor_answer = a.error;
        EXPECT_EQ(mediaswitch::eject_by_storage_request(tree, 'e'), a.result) << a.error;
        EXPECT_EQ(mediaswitch::eject_by_vendor_command(tree, 'E'), a.result) << a.error;
    }
    for (const auto& [path, access] : tree.opened)
        EXPECT_EQ(path + std::to_string(access), "\\\\.\\E:" + std::to_string(GENERIC_READ | GENERIC_WRITE));

    // From here on no request may be sent: an unopenable volume, a letter with no drive and a
    // failing version query each give -1 before anything reaches the device.
    const size_t sent = tree.requests.size();
    tree.drive('E').openable = false;
    EXPECT_EQ(mediaswitch::eject_by_storage_request(tree, 'E'), -1);
    EXPECT_EQ(mediaswitch::eject_by_vendor_command(tree, 'E'), -1);
    EXPECT_EQ(mediaswitch::eject_by_storage_request(tree, '#'), -1);
    EXPECT_EQ(mediaswitch::eject_by_vendor_command(tree, '#'), -1);
    tree.drive('E').openable = true;
    tree.version_fails = true;
    EXPECT_EQ(mediaswitch::eject_by_vendor_command(tree, 'E'), -1);
    EXPECT_EQ(tree.requests.size(), sent) << "nothing sent without a volume or a system version";
}

TEST_F(Eject, ExportEjectsEveryDriveOfTheNamedDeviceOnly) {
    tree.drive('E').storage_answer = 0; // the tray opened, the device stayed: the vendor command follows
    // With no method argument, E gets the storage request and, since that succeeded, the vendor
    // command, the same order as method 3. F's answer ends its sequence after the storage request.
    mediaswitch::eject_device(tree, "usb\\vid_12d1&pid_1f01");
    EXPECT_EQ(eject_requests(tree), (std::vector<std::string>{"E:storage", "E:vendor", "F:storage"}));
}

// Only the whole trimmed ID selects a device. A different product, the vendor part alone, the full
// instance ID with its serial, an empty string and null each open nothing and send nothing.
TEST_F(Eject, IdentifierOfNoPresentDeviceSendsNoRequest) {
    for (const char* hwid : {"USB\\VID_12D1&PID_1F02", "USB\\VID_12D1", "USB\\VID_12D1&PID_1F01\\SER0001", "",
                             static_cast<const char*>(nullptr)}) {
        mediaswitch::eject_device(tree, hwid);
        EXPECT_TRUE(tree.requests.empty()) << (hwid ? hwid : "null");
        EXPECT_TRUE(tree.opened.empty()) << (hwid ? hwid : "null");
    }
}

} // namespace
