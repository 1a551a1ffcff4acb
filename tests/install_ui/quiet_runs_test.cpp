// Quiet runs end to end through the real programs of a copy of the sample medium: a fresh install, a
// cover install over it, the removal through the uninstall launcher, and a refused quiet destination.
#include "install/config/tiny_lua.h"
#include "tests/common/test_support.h"
#include "tools/dbgcap/capture.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

namespace {

using testsupport::Join;
using testsupport::PathExists;

// Used both as the uninstall record's key and as the key cleared before each run.
const wchar_t kGuid[] = L"{5B1E7C3A-8F24-4D6B-9A0E-3C7F21D84B69}";
const char kRefused[] = "QX...[EntrySetupDlg]Install Path is Error!!";

// The copy is made once per process, after any old copy is removed, and both tests use it.
std::wstring Medium() {
    static std::wstring folder = [] {
        std::wstring copy = Join(TEST_TEMP_DIR, L"medium");
        testsupport::RemoveTree(copy);
        testsupport::CopyFolder(std::wstring(TEST_BINARY_DIR) + L"\\medium", copy);
        return copy;
    }();
    return folder;
}

std::wstring Installed() {
    wchar_t pf[MAX_PATH] = {};
    ::SHGetSpecialFolderPathW(nullptr, pf, CSIDL_PROGRAM_FILES, FALSE);
    // The folder the quiet install is expected to create and the uninstall to remove.
    return Join(pf, L"Parvel Mobile Suite");
}

bool RecordExists() {
    HKEY key = nullptr;
    std::wstring path = std::wstring(testsupport::kUninstallKey) + L"\\" + kGuid;
    // Only whether the key opens for reading counts; its values are not read.
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

bool Has(const CaptureResult& r, const std::string& prefix) {
    for (const auto& line : r.lines)
        if (TrimLineBreaks(line).rfind(prefix, 0) == 0)
            return true;
    return false;
}

CaptureResult RunProgram(const std::wstring& folder, const std::wstring& exe, const std::wstring& tail) {
    CaptureOptions options;
    options.workdir = folder;
    // The timeout is long enough for a real install or removal, well beyond the start-up tests' 30
    // s.
    options.timeoutMs = 150000;
    return CaptureDebugOutput(L"\"" + Join(folder, exe) + L"\" " + tail, options);
}

// The predicate is tested before each 250 ms pause, so one that is already true returns at once.
// It returns false only once more than timeoutMs have passed with the predicate still false.
bool WaitFor(const std::function<bool()>& pred, DWORD timeoutMs) {
    DWORD start = ::GetTickCount();
    while (!pred()) {
        if (::GetTickCount() - start > timeoutMs)
            return false;
        ::Sleep(250);
    }
    return true;
}

// Joins the trimmed lines for failure messages.
std::string Dump(const CaptureResult& r) {
    std::string out;
    for (const auto& line : r.lines)
        out += TrimLineBreaks(line) + "\n";
    return out;
}

} // namespace

// One sequence: each step starts from what the previous one left.
TEST(QuietRuns, InstallCoverInstallAndUninstallThroughTheLauncher) {
    testsupport::TestRecord cleanup(kGuid); // no record from an earlier run
    std::wstring setup = Join(Medium(), L"setup");

    CaptureResult install = RunProgram(setup, L"install.exe", L"install:quiet");
    ASSERT_TRUE(install.started);
    EXPECT_FALSE(install.timedOut) << Dump(install);
    // With no record, the first quiet run is a fresh install, InstallFlag 1.
    EXPECT_TRUE(Has(install, "QX...[start]InstallFlag: 1")) << Dump(install);
    EXPECT_FALSE(Has(install, kRefused));
    EXPECT_TRUE(RecordExists());
    EXPECT_TRUE(PathExists(Join(Installed(), L"Uninstall\\install.exe"))) << testsupport::Narrow(Installed());

    CaptureResult cover = RunProgram(setup, L"install.exe", L"install:quiet");
    EXPECT_FALSE(cover.timedOut) << Dump(cover);
    // The record left by the step before makes this run a cover install, InstallFlag 2.
    EXPECT_TRUE(Has(cover, "QX...[start]InstallFlag: 2")) << Dump(cover);
    EXPECT_TRUE(RecordExists());
    EXPECT_TRUE(PathExists(Join(Installed(), L"Uninstall\\install.exe")));

    // The launcher hands over to install and does not wait; the removal finishes on its own.
    std::wstring uninstallFolder = Join(Installed(), L"Uninstall");
    CaptureResult launcher = RunProgram(uninstallFolder, L"Uninstall.exe", L"Uninstall:quiet");
    EXPECT_TRUE(launcher.started);
    // Polled rather than waited on, because the launcher may exit before the removal it started.
    EXPECT_TRUE(WaitFor([] { return !RecordExists(); }, 120000)) << "the uninstall record is still there";
    EXPECT_TRUE(WaitFor([] { return !PathExists(Installed()); }, 60000))
        << "the installed folder is still there";
}

TEST(QuietRuns, RefusedDestinationEndsWithTheTraceLine) {
    testsupport::TestRecord record(kGuid);
    record.SetString(L"AppVersion", L"1.0");
    // A recorded install location that holds nothing of the product, so the quiet run must refuse
    // it.
    record.SetString(L"InstallLocation", Join(TEST_TEMP_DIR, L"NotTheProduct\\"));
    CaptureResult r = RunProgram(Join(Medium(), L"setup"), L"install.exe", L"install:quiet");
    EXPECT_FALSE(r.timedOut);
    EXPECT_TRUE(Has(r, kRefused)) << Dump(r);
    // No "[start]" line means the install itself never began.
    EXPECT_FALSE(Has(r, "QX...[start]"));
    // The refused destination must not have been created.
    EXPECT_FALSE(PathExists(Join(TEST_TEMP_DIR, L"NotTheProduct")));
}
