// The watch over a list of HwIDs: when a listed device is reported, with which spelling, on which thread.
#include "mediaswitch/usb_devices.h"
#include "mediaswitch/watch_thread.h"
#include "scripted_device_tree.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

using mediaswitch::CallbackSlot;

// One entry per callback call, in call order: the HwID reported and the thread it was reported on,
// kept in step.
struct Reports {
    std::vector<std::string> hwids;
    std::vector<DWORD> threads;
};
// Global because the callback is a plain function that takes only the HwID; each test starts it
// empty in SetUp.
Reports g_reports;

void record_report(const char* hwid) {
    g_reports.hwids.push_back(hwid);
    g_reports.threads.push_back(::GetCurrentThreadId());
}

class Watch : public ::testing::Test {
protected:
    void SetUp() override { g_reports = Reports(); }
    // Every device set and file handle the watch opened must be released by the end of each test,
    // whether or not a report came.
    void TearDown() override {
        EXPECT_EQ(tree.open_sets(), 0);
        EXPECT_EQ(tree.open_files(), 0);
    }
    // Runs the watch on this thread; the tree stops it after max_passes.
    int watch(const std::string& list) {
        ::testing::internal::CaptureStdout();
        // Going by the tests below, the watch returns 0 once it has reported and 1 when the tree
        // stops it at a pause; its "find :" line goes to stdout, which is captured here.
        const int result = mediaswitch::watch_for_listed_device(tree, list, slot);
        printed = ::testing::internal::GetCapturedStdout();
        return result;
    }

    scripted::DeviceTree tree;
    // Starts with record_report; tests may clear it or set it again while the watch runs.
    CallbackSlot slot{record_report};
    std::string printed;
};

// The HwID is the instance ID with its last backslash component cut, as kModem is to kModemDevice.
const char kModem[] = "USB\\VID_12D1&PID_1F01";
const char kModemDevice[] = "USB\\VID_12D1&PID_1F01\\5&2A3B61C&0&1";
const char kOther[] = "USB\\VID_19D2&PID_0031";
const char kOtherDevice[] = "USB\\VID_19D2&PID_0031\\MF626";

// A list, the instance IDs present on every pass, and the pass on which a report is expected, with
// the spelling it must carry.
struct MatchCase {
    const char* what;
    std::string list;
    std::vector<std::string> present; // instance IDs, in enumeration order
    int report_pass;                  // 0: never reported
    std::string reported;
};

class WatchMatching : public Watch, public ::testing::WithParamInterface<MatchCase> {};

// The cases show the report coming at the second match, counted over passes and entries. One match
// per pass reports on pass 2, while two matches in a single pass report on pass 1. The name
// reported is the system's HwID, not the list's spelling.
TEST_P(WatchMatching, ReportsOnTheSecondMatchWithTheSystemSpelling) {
    const MatchCase& c = GetParam();
    for (const std::string& id : c.present)
        tree.add_usb_device(id);
    tree.max_passes = 5;

    const int result = watch(c.list);

    if (c.report_pass == 0) {
        EXPECT_EQ(result, 1) << "stopped by the tree, never reported";
        // Each pass opens one USB device set, so the count of sets is the count of passes.
        EXPECT_EQ(tree.usb_passes(), tree.max_passes);
        EXPECT_TRUE(g_reports.hwids.empty());
        EXPECT_EQ(printed, "");
    } else {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(tree.usb_passes(), c.report_pass);
        EXPECT_EQ(g_reports.hwids, std::vector<std::string>{c.reported});
        EXPECT_EQ(printed, "find :" + c.reported + "\n");
    }
    // One 3000 ms pause follows each pass except the reporting one. A report on pass 2 leaves one
    // pause; a watch that never reports leaves five, the last being where the tree stops it.
    EXPECT_EQ(tree.pauses, std::vector<DWORD>(static_cast<size_t>(tree.usb_passes() - (result == 0)), 3000u));
}

const std::string kComposite = "USB\\VID_12D1&PID_1506&MI_02";

// Entries match whole and in any letter case, and empty entries are skipped. An entry with a
// leading space does not match, and neither does one carrying the instance part.
INSTANTIATE_TEST_SUITE_P(
    Lists, WatchMatching,
    ::testing::Values(
        MatchCase{"present from the start", kModem, {kModemDevice}, 2, kModem},
        MatchCase{"lower-case entry", "usb\\vid_12d1&pid_1f01", {kModemDevice}, 2, kModem},
        MatchCase{"listed twice", std::string(kModem) + ";usb\\VID_12d1&PID_1f01", {kModemDevice}, 1, kModem},
        MatchCase{"entry with the instance part", kModemDevice, {kModemDevice}, 0, ""},
        MatchCase{"trailing separator", std::string(kModem) + ";", {kModemDevice}, 2, kModem},
        MatchCase{"empty list", "", {kModemDevice}, 0, ""},
        MatchCase{"only separators", ";;", {kModemDevice}, 0, ""},
        MatchCase{"empty entry between", std::string(kOther) + ";;" + kModem, {kModemDevice}, 2, kModem},
        MatchCase{"space before an entry", std::string(kOther) + "; " + kModem, {kModemDevice}, 0, ""},
        MatchCase{"two listed devices",
                  std::string(kModem) + ";" + kOther,
                  {kModemDevice, kOtherDevice},
                  1,
                  kOther},
        MatchCase{"two listed devices, list reversed",
                  std::string(kOther) + ";" + kModem,
                  {kModemDevice, kOtherDevice},
                  1,
                  kOther},
        MatchCase{"composite interface",
                  "usb\\vid_12d1&pid_1506&mi_02",
                  {kComposite + "\\6&3A1B&0&0002"},
                  2,
                  kComposite},
        MatchCase{"composite device without its interface part",
                  "USB\\VID_12D1&PID_1506",
                  {kComposite + "\\6&3A1B&0&0002"},
                  0,
                  ""},
        MatchCase{"not a vendor device", "USB\\ROOT_HUB20", {"USB\\ROOT_HUB20\\4&1F2A&0"}, 0, ""},
        MatchCase{"unlisted device", kOther, {kModemDevice}, 0, ""}),
    [](const ::testing::TestParamInfo<MatchCase>& test) {
        // Turns each description into a test name by replacing every character that is not a
        // letter or digit with an underscore.
        std::string name;
        for (const char ch : std::string(test.param.what))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// Pass 1 counts the first sighting. Neither the missing device on pass 2 nor the failed
// enumeration on pass 3 resets it, so pass 4 reports.
TEST_F(Watch, SeenOnceSurvivesPassesWithoutTheDevice) {
    const DEVINST modem = tree.add_usb_device(kModemDevice);
    // Pass 1 sees it, pass 2 not (unplugged), pass 3 cannot enumerate, pass 4 sees it again.
    tree.on_pause = [&](int passes) {
        // The pause hook runs after pass N with passes equal to N, so each change here shapes pass
        // N + 1.
        tree.node(modem).present = passes != 1;
        tree.usb_enumeration_fails = passes == 2;
    };
    EXPECT_EQ(watch(kModem), 0);
    EXPECT_EQ(tree.usb_passes(), 4);
    EXPECT_EQ(g_reports.hwids, std::vector<std::string>{kModem});
}

TEST_F(Watch, DeviceArrivingLaterIsReportedOnItsSecondPass) {
    const DEVINST modem = tree.add_usb_device(kModemDevice);
    tree.node(modem).present = false;
    // Absent on passes 1 to 3 and present from pass 4, so the second sighting and the report fall
    // on pass 5.
    tree.on_pause = [&](int passes) { tree.node(modem).present = passes >= 3; };
    EXPECT_EQ(watch(kModem), 0);
    EXPECT_EQ(tree.usb_passes(), 5);
}

TEST_F(Watch, MatchWithoutCallbackIsKeptUntilOneIsRegistered) {
    tree.add_usb_device(kModemDevice);
    // With no callback, the match confirmed on pass 2 is kept rather than dropped until a callback
    // is registered.
    slot = nullptr;
    tree.on_pause = [&](int passes) {
        // Set at the pause after pass 3, so the held match is reported on pass 4.
        if (passes == 3)
            slot = record_report;
    };
    EXPECT_EQ(watch(kModem), 0);
    EXPECT_EQ(tree.usb_passes(), 4) << "confirmed on pass 2, held on pass 3, reported on pass 4";
    EXPECT_EQ(g_reports.hwids, std::vector<std::string>{kModem});
    EXPECT_EQ(printed, std::string("find :") + kModem + "\n");
}

// Here each ';' ends an entry, so n separators give n + 1 entries, empty ones included; the empty
// string is one empty entry.
TEST(ListSplitting, EverySeparatorEndsAnEntry) {
    using V = std::vector<std::string>;
    EXPECT_EQ(mediaswitch::split_list("A;B"), (V{"A", "B"}));
    EXPECT_EQ(mediaswitch::split_list("A;"), (V{"A", ""}));
    EXPECT_EQ(mediaswitch::split_list("A;;B"), (V{"A", "", "B"}));
    EXPECT_EQ(mediaswitch::split_list(""), (V{""}));
    EXPECT_EQ(mediaswitch::split_list(";"), (V{"", ""}));
}

// Only readable IDs that start with a vendor part, in any case, and fit the buffer are kept, in
// enumeration order. The root hub, the unreadable node, the overlong ID and the bare "USB\VID" are
// dropped, and the stale entry is cleared first.
TEST(UsbDevices, OnlyReadableVendorIdsAreCollectedInOrder) {
    scripted::DeviceTree tree;
    tree.add_usb_device("USB\\ROOT_HUB20\\4&1F2A&0");
    tree.add_usb_device("usb\\vid_12d1&pid_1f01\\0123456789");
    tree.node(tree.add_usb_device("USB\\VID_0000&PID_0000\\unreadable")).unreadable_id = true;
    tree.add_usb_device("USB\\VID_12D1&PID_1506\\" + std::string(520, '7')); // longer than the buffer
    tree.add_usb_device("USB\\VID");
    tree.add_usb_device("USB\\VID_19D2&PID_0031\\MF626");
    tree.add_node(1, "USBSTOR\\CDROM&VEN_X\\1"); // not in the USB class

    std::vector<std::string> ids{"stale"};
    EXPECT_EQ(mediaswitch::collect_usb_devinst(tree, ids), 0);
    EXPECT_EQ(ids, (std::vector<std::string>{"usb\\vid_12d1&pid_1f01\\0123456789",
                                             "USB\\VID_19D2&PID_0031\\MF626"}));
    ASSERT_EQ(tree.set_queries.size(), 1u);
    EXPECT_EQ(std::memcmp(&tree.set_queries[0].cls, &scripted::kUsbDeviceClass, sizeof(GUID)), 0);
    EXPECT_EQ(tree.set_queries[0].enumerator, "USB");
    EXPECT_EQ(tree.set_queries[0].flags, DWORD(DIGCF_PRESENT));

    // A failed enumeration returns -1, still empties ids, and releases the set it opened.
    tree.usb_enumeration_fails = true;
    EXPECT_EQ(mediaswitch::collect_usb_devinst(tree, ids), -1);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(tree.open_sets(), 0);
}

// hwid_of cuts at the last backslash and keeps the whole string when there is none. same_hwid
// compares whole strings in any case, so a prefix or a trailing space fails.
TEST(UsbDevices, HwidCutsTheLastComponent) {
    EXPECT_EQ(mediaswitch::hwid_of(kModemDevice), kModem);
    EXPECT_EQ(mediaswitch::hwid_of(kComposite + "\\6&3A1B&0&0002"), kComposite);
    EXPECT_EQ(mediaswitch::hwid_of("USB\\VID_1234&PID_ABCD\\"), "USB\\VID_1234&PID_ABCD");
    EXPECT_EQ(mediaswitch::hwid_of("NOBACKSLASH"), "NOBACKSLASH");
    EXPECT_TRUE(mediaswitch::same_hwid("usb\\vid_12d1&pid_1f01", kModem));
    EXPECT_FALSE(mediaswitch::same_hwid("USB\\VID_12D1&PID_1F0", kModem));
    EXPECT_FALSE(mediaswitch::same_hwid(std::string(kModem) + " ", kModem));
}

// The thread the exports start: its own copy of the list, the callback on the thread, the caller's handle.
class WatchThread : public Watch {
protected:
    // Waits up to 10 s for the thread, then returns its exit code; STILL_ACTIVE remains if the
    // code cannot be read.
    DWORD finish(HANDLE thread) {
        EXPECT_EQ(::WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
        DWORD code = STILL_ACTIVE;
        ::GetExitCodeThread(thread, &code);
        ::CloseHandle(thread);
        return code;
    }
};

TEST_F(WatchThread, ReportsOnItsOwnThreadAndEnds) {
    tree.add_usb_device(kModemDevice);
    std::string list = std::string(kOther) + ";" + kModem;
    HANDLE thread = mediaswitch::start_watch(tree, list.c_str(), slot);
    ASSERT_NE(thread, nullptr);
    list.assign(list.size(), 'x'); // the caller's buffer is not the thread's
    EXPECT_EQ(finish(thread), 0u);
    EXPECT_EQ(g_reports.hwids, std::vector<std::string>{kModem});
    ASSERT_EQ(g_reports.threads.size(), 1u);
    EXPECT_NE(g_reports.threads[0], ::GetCurrentThreadId());
}

TEST_F(WatchThread, ListsLongerThanTheLimitAreRefused) {
    // One pass only, so the accepted watch stops at its first pause and exits with 1.
    tree.max_passes = 1;
    const std::string longest(mediaswitch::kMaxListLength, 'A');
    HANDLE thread = mediaswitch::start_watch(tree, longest.c_str(), slot);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(finish(thread), 1u) << "watched until the tree stopped it";

    const int passes = tree.usb_passes();
    // One character over kMaxListLength is refused with a null handle and ERROR_INVALID_PARAMETER,
    // and so is a null list.
    const std::string too_long = longest + ";";
    ::SetLastError(0);
    EXPECT_EQ(mediaswitch::start_watch(tree, too_long.c_str(), slot), nullptr);
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    ::SetLastError(0);
    EXPECT_EQ(mediaswitch::start_watch(tree, nullptr, slot), nullptr);
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(tree.usb_passes(), passes) << "a refused list starts no watch";
}

} // namespace
