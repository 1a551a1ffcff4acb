// devwatch.exe under Wine: its stand-in build over a scripted device tree named by DEVWATCH_DEVICE_SCRIPT
// (and the shipped build, which must ignore that variable), device changes sent to its hidden window, its
// debug output read with the capture library and the programs it started read from the stand-ins' records.
#include "common/win32_threads.h"
#include "devwatch/parvel_process.h"
#include "tests/devwatch/installation_fixture.h"
#include "tools/dbgcap/capture.h"

#include <gtest/gtest.h>

#include <dbt.h>

#include <algorithm>

using namespace devwatch_test;

namespace {

const char kAdbPhone[] = "USB\\VID_2A45&PID_1C05&MI_01\\6&ADB0001 | USB\\VID_2A45&PID_1C05&MI_01 |"
                         " USB\\Class_ff&SubClass_42&Prot_01\n";
const char kCdromPhone[] =
    "USB\\VID_2A45&PID_0C02\\CD0001 | USB\\VID_2A45&PID_0C02&REV_0100 | USB\\Class_08\n";
const char kKeyboard[] =
    "USB\\VID_046D&PID_C31C\\KB01 | USB\\VID_046D&PID_C31C | USB\\Class_03&SubClass_01\n";

const wchar_t kWindowClass[] = L"Loading Parvel";

// devwatch.exe running in the background under the capture library; everything it does is bounded
// by the capture's deadline, and the destructor always closes and waits for it.
class RunningWatcher {
public:
    explicit RunningWatcher(const Installation& inst) {
        SetEnvironmentVariableW(L"DEVWATCH_DEVICE_SCRIPT", inst.DeviceScriptPath().c_str());
        const std::wstring command = L"\"" + inst.Bin() + L"devwatch.exe\"";
        worker_ = companion::Thread([this, command] {
            CaptureOptions options;
            options.timeoutMs = 60000;
            options.onLine = [this](const std::string& line) {
                std::lock_guard<companion::Mutex> lock(mutex_);
                lines_.push_back(line);
            };
            CaptureResult r = CaptureDebugOutput(command, options);
            std::lock_guard<companion::Mutex> lock(mutex_);
            result_ = r;
            done_ = true;
        });
    }

    ~RunningWatcher() {
        Close();
        SetEnvironmentVariableW(L"DEVWATCH_DEVICE_SCRIPT", nullptr);
    }

    // The hidden window, once start-up polling is over (at most 20 s).
    HWND WaitForWindow() {
        for (int waited = 0; waited < 20000 && !Done(); waited += 20) {
            if (HWND wnd = FindWindowW(kWindowClass, nullptr))
                return window_ = wnd;
            Sleep(20);
        }
        return nullptr;
    }

    // One device-node change, handled to its end (the pass and the rebuild).
    bool DeviceNodesChanged() {
        DWORD_PTR answer = 0;
        return window_ && SendMessageTimeoutW(window_, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0, SMTO_NORMAL,
                                              20000, &answer) != 0;
    }

    CaptureResult Close() {
        if (worker_.joinable()) {
            if (HWND wnd = window_ ? window_ : FindWindowW(kWindowClass, nullptr))
                PostMessageW(wnd, WM_CLOSE, 0, 0);
            worker_.join();
        }
        std::lock_guard<companion::Mutex> lock(mutex_);
        return result_;
    }

    // Messages so far without their "\r\nVextrion..." wrapping.
    std::vector<std::string> Messages() {
        std::lock_guard<companion::Mutex> lock(mutex_);
        std::vector<std::string> out;
        for (const std::string& line : lines_) {
            std::string m = TrimLineBreaks(line);
            out.push_back(m.rfind("Vextrion...", 0) == 0 ? m.substr(11) : m);
        }
        return out;
    }
    size_t Count(const std::string& message) {
        std::vector<std::string> all = Messages();
        return static_cast<size_t>(std::count(all.begin(), all.end(), message));
    }
    std::vector<std::string> RawLines() {
        std::lock_guard<companion::Mutex> lock(mutex_);
        return lines_;
    }

private:
    bool Done() {
        std::lock_guard<companion::Mutex> lock(mutex_);
        return done_;
    }

    companion::Thread worker_;
    companion::Mutex mutex_;
    std::vector<std::string> lines_;
    CaptureResult result_;
    bool done_ = false;
    HWND window_ = nullptr;
};

std::vector<std::wstring> Programs(const std::vector<StartRecord>& records) {
    std::vector<std::wstring> out;
    for (const StartRecord& r : records)
        out.push_back(ArgumentsOf(r).empty() ? r.program : r.program + L" " + ArgumentsOf(r));
    return out;
}

// A stand-in Parvel.exe still ending would make the next arrival a no-op (the application already
// runs); a test that expects a second start waits for the first to be gone (at most 10 s).
bool WaitUntilParvelEnded() {
    for (int waited = 0; waited < 10000; waited += 20) {
        if (!devwatch::IsParvelRunning())
            return true;
        Sleep(20);
    }
    return false;
}

size_t CountOf(const std::vector<std::wstring>& all, const std::wstring& item) {
    return static_cast<size_t>(std::count(all.begin(), all.end(), item));
}

} // namespace

TEST(WatcherProgram, PhonePresentAtStartUpThenUnplugAndReplug) {
    Installation inst(L"program_replug");
    inst.AddWatcher();
    inst.WriteDevices(std::string(kKeyboard) + kAdbPhone);
    RunningWatcher watcher(inst);
    HWND wnd = watcher.WaitForWindow();
    ASSERT_NE(nullptr, wnd);

    // The first start-up pass found the phone and ended the polling.
    EXPECT_EQ(1u, watcher.Count("Entry IsAndroiDev"));
    EXPECT_EQ(1u, watcher.Count("CreateProcess Parvel success"));
    std::vector<StartRecord> starts = inst.WaitForStarts(2);
    ASSERT_EQ(2u, starts.size());
    for (const StartRecord& r : starts) {
        EXPECT_EQ(L"", ArgumentsOf(r)) << testsupport::Narrow(r.commandLine);
        EXPECT_EQ(inst.Bin(), r.folder + L"\\");
    }

    // The window is the hidden one devwatch promises.
    wchar_t title[64] = {};
    GetWindowTextW(wnd, title, 64);
    EXPECT_STREQ(L"Loading Parvel", title);
    EXPECT_FALSE(IsWindowVisible(wnd));
    EXPECT_TRUE(GetWindowLongW(wnd, GWL_STYLE) & WS_POPUP);

    // Still plugged in: nothing new.
    ASSERT_TRUE(watcher.DeviceNodesChanged());
    EXPECT_EQ(1u, watcher.Count("Not found new AndroiDev"));
    // Unplugged: the rebuild forgets it.
    inst.WriteDevices(kKeyboard);
    ASSERT_TRUE(watcher.DeviceNodesChanged());
    // Plugged in again: a new arrival.
    ASSERT_TRUE(WaitUntilParvelEnded());
    inst.WriteDevices(std::string(kKeyboard) + kAdbPhone);
    ASSERT_TRUE(watcher.DeviceNodesChanged());

    CaptureResult result = watcher.Close();
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(0u, result.exitCode);
    EXPECT_EQ(3u, watcher.Count("DBT_DEVNODES_CHANGED"));
    EXPECT_EQ(3u, watcher.Count("RenewHardwareID Success"));
    EXPECT_EQ(2u, watcher.Count("CreateProcess Parvel success"));
    EXPECT_EQ(2u, watcher.Count("[RemoveAndroiDev]USB\\VID_2A45&PID_1C05&MI_01\\6&ADB0001"))
        << "not in the rebuild after the unplug";
    EXPECT_EQ(4u, inst.WaitForStarts(4).size());

    // Every line is wrapped the same way, beginning with the build stamp.
    std::vector<std::string> raw = watcher.RawLines();
    ASSERT_FALSE(raw.empty());
    EXPECT_EQ(0u, raw[0].rfind("\r\nVextrion...[devwatch.exe]Compiled Date: ", 0)) << raw[0];
    EXPECT_NE(std::string::npos, raw[0].find(" , and Time: "));
    for (const std::string& line : raw) {
        EXPECT_EQ(0u, line.rfind("\r\nVextrion...", 0)) << line;
        EXPECT_EQ(line.size() - 2, line.rfind("\r\n")) << line;
    }
}

TEST(WatcherProgram, NothingAtStartUpPollsTenTimesThenWaitsForChanges) {
    Installation inst(L"program_poll");
    inst.AddWatcher();
    inst.WriteDevices(kKeyboard);
    RunningWatcher watcher(inst);
    ASSERT_NE(nullptr, watcher.WaitForWindow());
    EXPECT_EQ(10u, watcher.Count("Entry IsAndroiDev"));
    EXPECT_EQ(10u, watcher.Count("Not found new AndroiDev"));

    inst.WriteDevices(std::string(kKeyboard) + kAdbPhone);
    ASSERT_TRUE(watcher.DeviceNodesChanged());
    EXPECT_EQ(0u, watcher.Close().exitCode);
    EXPECT_EQ(1u, watcher.Count("CreateProcess Parvel success"));
    EXPECT_EQ(2u, inst.WaitForStarts(2).size());
}

TEST(WatcherProgram, AnswerOneSwitchesAutoStartOnForLaterArrivals) {
    Installation inst(L"program_answer");
    inst.AddWatcher();
    inst.WriteHardwareIds(HardwareIdXml("TRUE", {"USB\\VID_2A45&PID_0C02"}));
    inst.WriteGuiConfig(GuiConfigXml("False"));
    inst.SetLoadingAnswer(257);
    inst.WriteDevices(kCdromPhone);
    RunningWatcher watcher(inst);
    ASSERT_NE(nullptr, watcher.WaitForWindow());
    EXPECT_EQ(1u, watcher.Count("[CheckCDROM]USB\\VID_2A45&PID_0C02\\CD0001"));
    EXPECT_EQ(1u, watcher.Count("RunParvel:: ExitCode=257"));
    EXPECT_NE(std::string::npos, inst.ReadGuiConfig().find("<AutoStart>True</AutoStart>"));

    // The phone switches to its debug-bridge mode: its storage node goes, a new node comes.
    ASSERT_EQ(3u, inst.WaitForStarts(3).size());
    ASSERT_TRUE(WaitUntilParvelEnded());
    inst.WriteDevices(kAdbPhone);
    ASSERT_TRUE(watcher.DeviceNodesChanged());
    EXPECT_EQ(0u, watcher.Close().exitCode);

    const std::vector<std::wstring> programs = Programs(inst.WaitForStarts(5));
    EXPECT_EQ(5u, programs.size());
    EXPECT_EQ(1u, CountOf(programs, L"Loading.exe MsgBox")) << "asked once only";
    EXPECT_EQ(2u, CountOf(programs, L"Parvel.exe"));
    EXPECT_EQ(1u, watcher.Count("RunParvel:: ExitCode=257"));
}

TEST(WatcherProgram, RunningApplicationMakesTheLaunchANoOp) {
    Installation inst(L"program_running");
    inst.AddWatcher();
    inst.WriteDevices(kAdbPhone);

    // A process of the same user with the application's name, from another folder.
    const std::wstring other = inst.Root() + L"Parvel.exe";
    ASSERT_TRUE(CopyFileW((inst.Bin() + L"Parvel.exe").c_str(), other.c_str(), FALSE));
    std::wstring line = L"\"" + other + L"\" stay";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(
        CreateProcessW(other.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    {
        RunningWatcher watcher(inst);
        EXPECT_NE(nullptr, watcher.WaitForWindow());
        EXPECT_EQ(1u, watcher.Count("Entry IsAndroiDev")) << "the pass counts as handled";
        EXPECT_EQ(1u, watcher.Count("Start UI..."));
        EXPECT_EQ(0u, watcher.Count("CreateProcess Parvel success"));
        EXPECT_EQ(0u, watcher.Count("CreateProcess Loading success"));
    }
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    EXPECT_TRUE(inst.Starts().empty());
}

// The shipped program knows only the system's device nodes, whatever its environment says: Wine has no
// USB device, so the start-up passes and a device change find nothing and start nothing, even with every
// hardware ID listed and a debug-bridge device in the script the variable names.
TEST(WatcherProgram, ShippedWatcherIgnoresADeviceScript) {
    Installation inst(L"program_system");
    inst.AddWatcher(Installation::Watcher::kShipped);
    inst.WriteHardwareIds("<HardwareID><Number>1</Number><ID></ID></HardwareID>");
    inst.WriteDevices(kAdbPhone);
    RunningWatcher watcher(inst);
    ASSERT_NE(nullptr, watcher.WaitForWindow());
    ASSERT_TRUE(watcher.DeviceNodesChanged());
    EXPECT_EQ(0u, watcher.Close().exitCode);
    EXPECT_EQ(11u, watcher.Count("Entry IsAndroiDev"));
    EXPECT_EQ(11u, watcher.Count("Not found new AndroiDev"));
    EXPECT_EQ(1u, watcher.Count("RenewHardwareID Success"));
    EXPECT_EQ(0u, watcher.Count("Start UI..."));
    EXPECT_TRUE(inst.Starts().empty());
}

// A second watcher in the session (a user starting it by hand while the logon copy runs) would keep a
// list of its own and start the application again for the phone the first has handled: it ends at once,
// and the plugged-in phone gets one application.
TEST(WatcherProgram, SecondWatcherEndsAtOnceAndOnePlugStartsOneApplication) {
    Installation inst(L"program_two");
    inst.AddWatcher();
    inst.WriteDevices(std::string(kKeyboard) + kAdbPhone);
    RunningWatcher first(inst);
    ASSERT_NE(nullptr, first.WaitForWindow());
    ASSERT_EQ(2u, inst.WaitForStarts(2).size());
    // The first application has ended: only the watchers' lists stand between the phone and a second one.
    ASSERT_TRUE(WaitUntilParvelEnded());

    CaptureOptions options;
    options.timeoutMs = 30000;
    SetEnvironmentVariableW(L"DEVWATCH_DEVICE_SCRIPT", inst.DeviceScriptPath().c_str());
    const CaptureResult second = CaptureDebugOutput(L"\"" + inst.Bin() + L"devwatch.exe\"", options);
    EXPECT_FALSE(second.timedOut) << "the second watcher kept running";
    EXPECT_EQ(0u, second.exitCode);
    std::string output;
    for (const std::string& line : second.lines)
        output += line;
    EXPECT_NE(std::string::npos, output.find("Another watcher runs in this session")) << output;
    EXPECT_EQ(std::string::npos, output.find("Entry IsAndroiDev")) << output;

    // The first one goes on watching: a device change finds nothing new.
    ASSERT_TRUE(first.DeviceNodesChanged());
    EXPECT_EQ(0u, first.Close().exitCode);
    EXPECT_EQ(1u, first.Count("CreateProcess Parvel success"));
    const std::vector<std::wstring> programs = Programs(inst.Starts());
    EXPECT_EQ(1u, CountOf(programs, L"Parvel.exe"));
    EXPECT_EQ(2u, programs.size());
}
