// Uninstall record and Run-key values: list pairing, long values, a record that is already gone, and
// configuration names that would reach beyond the product's own keys.
#include "tests/install_engine/engine_fixture.h"

#include "install/app/run_state.h"
#include "install/config/tiny_lua.h"
#include "install/engine/installed_state.h"
#include "tools/dbgcap/capture.h"
#include "common/text.h"

#include <algorithm>

using namespace enginetest;

namespace {

std::wstring Record() {
    return std::wstring(kUninstallKey) + L"\\" + kGuid;
}

bool HasRunValue(const wchar_t* name) {
    std::wstring text;
    DWORD type = 0;
    return ReadValue(kRunKey, name, text, type);
}

// Trace lines of one disabled test of this program, run as a child under the capture library.
std::vector<std::string> TraceOf(const char* test) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring command = L"\"" + std::wstring(self) +
                                 L"\" --gtest_also_run_disabled_tests --gtest_filter=" +
                                 text::Utf8ToWide(test);
    CaptureOptions options;
    options.timeoutMs = 60000;
    const CaptureResult result = CaptureDebugOutput(command, options);
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(0u, result.exitCode);
    return result.lines;
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != l.npos; });
}

class RegistryRecords : public EngineTest {
protected:
    // A minimal installed tree: the Run program and the helper program under Bin\.
    InstallEngine& Prepared() {
        root_ = scratch_ + L"Parvel\\";
        CreateDirectoryW(root_.c_str(), nullptr);
        CreateDirectoryW((root_ + L"Bin").c_str(), nullptr);
        CopyFileW(standin_.c_str(), (root_ + L"Bin\\devwatch.exe").c_str(), FALSE);
        CopyFileW(standin_.c_str(), (root_ + L"Bin\\ApkHelper.exe").c_str(), FALSE);
        engine_.m_dst_path = root_;
        engine_.m_src_path = setup_;
        return engine_;
    }
    InstallEngine engine_;
    std::wstring root_;
};

TEST_F(RegistryRecords, MismatchedRunListsWriteNoRunValueAndRunNoHelper) {
    Configure("PowerOnLoadDisplayName = \"ParvelDeviceWatch,ParvelSecond\"");
    EXPECT_EQ(0, Prepared().add_regs());
    EXPECT_FALSE(HasRunValue(L"ParvelDeviceWatch"));
    EXPECT_FALSE(HasRunValue(L"ParvelSecond"));
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(KeyExists(Record())); // the record itself comes first
}

TEST_F(RegistryRecords, DISABLED_MismatchedRunLists) {
    Configure("PowerOnLoadDisplayName = \"ParvelDeviceWatch,ParvelSecond\"");
    Prepared().add_regs();
}

TEST_F(RegistryRecords, MismatchIsTraced) {
    EXPECT_TRUE(AnyContains(TraceOf("RegistryRecords.DISABLED_MismatchedRunLists"),
                            "QX...[add_regs]GetConfigs Error"));
}

TEST_F(RegistryRecords, RunEntryWithoutItsFileIsSkipped) {
    Configure("PowerOnLoadDisplayName = \"ParvelDeviceWatch,ParvelSecond\"\n"
              "PowerOnLoadFileName = \"devwatch.exe,missing.exe\"");
    EXPECT_EQ(1, Prepared().add_regs());
    EXPECT_TRUE(HasRunValue(L"ParvelDeviceWatch"));
    EXPECT_FALSE(HasRunValue(L"ParvelSecond"));
    const std::vector<LogEntry> ran = {{L"ApkHelper.exe", L"/register", root_ + L"Bin"}};
    EXPECT_EQ(ran, Log());
}

TEST_F(RegistryRecords, LongValuesAreStoredWholeAndReadAsNotRecorded) {
    Configure("AppVersion = \"" + std::string(300, '9') + "\"");
    InstallEngine& engine = Prepared();
    engine.m_dst_path = L"C:\\" + std::wstring(260, L'p') + L"\\Parvel\\";
    engine.add_regs();
    std::wstring text;
    DWORD type = 0;
    ASSERT_TRUE(ReadValue(Record(), L"InstallLocation", text, type));
    EXPECT_EQ(engine.m_dst_path, text);
    ASSERT_TRUE(ReadValue(Record(), L"AppVersion", text, type));
    EXPECT_EQ(300u, text.size());

    std::wstring version = L"stale";
    EXPECT_EQ(1, IsAlreadyInstalled(version)); // still installed, version too long to show
    EXPECT_TRUE(version.empty());
    std::wstring path = L"stale";
    EXPECT_EQ(0, GetInstalledPath(path)); // so the wizard falls back to the default folder
}

TEST_F(RegistryRecords, RemovalTakesRecordAndRunValuesAndRunsNoInstalledHelper) {
    InstallEngine& engine = Prepared();
    engine.add_regs();
    SetStringValue(kRunKey, L"ParvelMonitor", L"old");
    ASSERT_TRUE(KeyExists(Record()));
    ClearLog();
    EXPECT_EQ(1, engine.clear_regs());
    EXPECT_FALSE(KeyExists(Record()));
    EXPECT_FALSE(HasRunValue(L"ParvelDeviceWatch"));
    EXPECT_FALSE(HasRunValue(L"ParvelMonitor"));
    EXPECT_TRUE(Log().empty()); // the setup folder has no Bin\ApkHelper.exe

    // The removal helper is looked for under m_src_path (the install root in uninstall mode).
    engine.m_src_path = root_;
    engine.clear_regs();
    const std::vector<LogEntry> ran = {{L"ApkHelper.exe", L"/unregister", root_ + L"Bin"}};
    EXPECT_EQ(ran, Log());
}

TEST_F(RegistryRecords, DISABLED_RemoveTwice) {
    InstallEngine& engine = Prepared();
    engine.clear_regs();
    engine.clear_regs();
}

TEST_F(RegistryRecords, RecordAlreadyGoneIsNoError) {
    const std::vector<std::string> lines = TraceOf("RegistryRecords.DISABLED_RemoveTwice");
    EXPECT_FALSE(AnyContains(lines, "[clear_regs]")) << (lines.empty() ? "" : lines.front());
}

// Names that would address more than the product's own key or values are not used.
TEST_F(RegistryRecords, EmptyNamesNeverTouchSharedKeysOrDefaultValues) {
    SetStringValue(kRunKey, L"", L"default value of someone else");
    Configure("GUID = \"\"\n"
              "PowerOnLoadDisplayName = \",ParvelDeviceWatch\"\n"
              "PowerOnLoadFileName = \"devwatch.exe,devwatch.exe\"\n"
              "PowerOnLoadOldDisplayName = \",ParvelMonitor\"");
    InstallEngine& engine = Prepared();
    engine.add_regs();
    std::wstring text;
    DWORD type = 0;
    EXPECT_FALSE(ReadValue(kUninstallKey, L"InstallLocation", text, type)); // not written into KEY itself
    ASSERT_TRUE(ReadValue(kRunKey, L"", text, type));
    EXPECT_EQ(L"default value of someone else", text);
    EXPECT_TRUE(HasRunValue(L"ParvelDeviceWatch"));

    engine.clear_regs();
    EXPECT_TRUE(KeyExists(kUninstallKey));
    ASSERT_TRUE(ReadValue(kRunKey, L"", text, type));
    EXPECT_EQ(L"default value of someone else", text);
    EXPECT_FALSE(HasRunValue(L"ParvelDeviceWatch"));

    guard::RegKey run;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_WRITE, run.out()) == ERROR_SUCCESS)
        RegDeleteValueW(run.get(), L"");
}

} // namespace
