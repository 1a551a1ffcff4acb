// Whole quiet runs of the shipped programs, as a user's script or the uninstall record starts them:
// "install.exe install:quiet" on a fresh machine and again as a cover install, then the installed
// "Uninstall.exe Uninstall:quiet", and a quiet run that meets a recorded folder it must refuse. The
// prefix tells install.exe it runs on Windows 10, which it sees only through its manifest.
#include "install/app/exit_codes.h"
#include "tests/common/access_rights.h"
#include "tests/install_quiet/quiet_fixture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

using namespace quiettest;
using testsupport::PathExists;

namespace {

::testing::Environment* const g_job = ::testing::AddGlobalTestEnvironment(new ProcessJob);

bool ProcessRunning(const wchar_t* name) {
    guard::Handle snap(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snap)
        return false;
    bool found = false;
    PROCESSENTRY32W pe = {sizeof(pe)};
    for (BOOL ok = ::Process32FirstW(snap.get(), &pe); ok && !found; ok = ::Process32NextW(snap.get(), &pe))
        found = _wcsicmp(pe.szExeFile, name) == 0;
    return found;
}

// Wine's per-program Windows version (winecfg's application setting) for the test's runs of
// install.exe; the value it had before comes back afterwards.
class WindowsVersionForInstall {
public:
    explicit WindowsVersionForInstall(const wchar_t* version) {
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_,
                              nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        wchar_t old[64] = {};
        DWORD bytes = sizeof(old) - sizeof(wchar_t);
        DWORD type = 0;
        had_ = ::RegQueryValueExW(key_, L"Version", nullptr, &type, reinterpret_cast<BYTE*>(old), &bytes) ==
                   ERROR_SUCCESS &&
               type == REG_SZ;
        old_ = old;
        Set(version);
    }
    ~WindowsVersionForInstall() {
        if (!key_)
            return;
        if (had_)
            Set(old_.c_str());
        else
            ::RegDeleteValueW(key_, L"Version");
        ::RegCloseKey(key_);
    }
    WindowsVersionForInstall(const WindowsVersionForInstall&) = delete;
    WindowsVersionForInstall& operator=(const WindowsVersionForInstall&) = delete;
    bool Applied() const { return key_ != nullptr; }

private:
    static constexpr const wchar_t* kKey = L"Software\\Wine\\AppDefaults\\install.exe";
    void Set(const wchar_t* version) {
        ::RegSetValueExW(key_, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                         static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t)));
    }
    HKEY key_ = nullptr;
    bool had_ = false;
    std::wstring old_;
};

// What runs elevated (uninstall, cover install, the finish of an install) or in every user's logon
// session must not be changeable by a standard user, nor the folder of such a program; the
// application's settings, update library, main program and its other folders stay open to everybody.
void ExpectClosedToStandardUsers(const std::wstring& root) {
    for (const wchar_t* item :
         {L"Uninstall", L"Uninstall\\install.exe", L"Uninstall\\Uninstall.exe",
          L"Uninstall\\scripts\\setconfigvalue.lua", L"Uninstall\\configs\\configs.lua", L"Uninstall\\7z.dll",
          L"Uninstall\\7z.exe", L"Uninstall\\BackupConfig.bat", L"Driver", L"Driver\\DriverSetup.exe", L"Bin",
          L"Bin\\devwatch.exe", L"Bin\\ApkHelper.exe", L"Bin\\EjectDisk.exe", L"Bin\\EjectDisk.bat"}) {
        ASSERT_TRUE(PathExists(root + item)) << testsupport::Narrow(item);
        EXPECT_EQ("", accesstest::HowReplaceable(root, item)) << testsupport::Narrow(item);
    }
    for (const wchar_t* item :
         {L"RunEnv\\SaveSetting.ini", L"RunEnv\\Init-Language.ini", L"Bin\\library.zip", L"Bin\\Parvel.exe",
          L"RunEnv\\PlugIn\\PlugXParvel_GUI\\ConfigFiles\\GUICfg.xml"}) {
        const ACCESS_MASK rights = accesstest::StandardUserRights(root + item);
        EXPECT_EQ(static_cast<ACCESS_MASK>(FILE_WRITE_DATA | DELETE), rights & (FILE_WRITE_DATA | DELETE))
            << testsupport::Narrow(item);
    }
    for (const wchar_t* folder : {L"RunEnv", L"RunEnv\\PlugIn", L"Bin\\Skin", L"Docs"}) {
        const ACCESS_MASK rights = accesstest::StandardUserRights(root + folder);
        EXPECT_EQ(static_cast<ACCESS_MASK>(FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY),
                  rights & (FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY))
            << testsupport::Narrow(folder);
    }
}

class QuietRuns : public MediumFixture {
protected:
    void SetUp() override {
        CopyMediumInto(L"quiet");
        programs_ = NewFolder(L"Programs");
        root_ = programs_ + L"\\" + kProduct + L"\\";
        // The default destination of a quiet install, moved into the scratch folder.
        SetDefaultInstallDir(setup_, programs_);
        log_ = Join(scratch_, L"standins.log");
        ::SetEnvironmentVariableW(L"STANDIN_LOG", log_.c_str());
    }
    void TearDown() override { ::SetEnvironmentVariableW(L"STANDIN_LOG", nullptr); }

    CaptureResult Run(const std::wstring& folder, const std::wstring& program, const std::wstring& tail) {
        return RunCaptured(folder, folder + program, tail);
    }
    std::string StandinLog() const { return testsupport::ReadBytes(log_); }
    void ClearStandinLog() const { ::DeleteFileW(log_.c_str()); }

    testsupport::TestRecord record_{kGuid};
    WindowsVersionForInstall windows10_{L"win10"};
    std::wstring programs_, root_, log_;
};

} // namespace

TEST_F(QuietRuns, InstallCoverInstallAndUninstallThroughTheInstalledLauncher) {
    // A fresh install into the default destination, with nobody to click.
    CaptureResult install = Run(setup_, L"install.exe", L"install:quiet");
    EXPECT_TRUE(Contains(install.lines, "[InitInstance]DoModal: InstallFlag 1, QuietFlag 1"));
    EXPECT_EQ(0u, install.exitCode);
    // Windows 10 is told as it is, not as Windows 8, so the Start menu gets the uninstall shortcut too.
    ASSERT_TRUE(windows10_.Applied());
    EXPECT_TRUE(Contains(install.lines, "m_SO_flag=0"));
    const std::wstring startMenu = StartMenuFolder() + L"\\";
    EXPECT_TRUE(PathExists(startMenu + L"Parvel Mobile Suite.lnk"));
    EXPECT_TRUE(PathExists(startMenu + L"Uninstall.lnk"));
    for (const wchar_t* file : {L"Bin\\Parvel.exe", L"Bin\\devwatch.exe", L"Uninstall\\install.exe",
                                L"Uninstall\\Uninstall.exe", L"RunEnv\\7z\\7z.exe"})
        EXPECT_TRUE(PathExists(root_ + file)) << testsupport::Narrow(file);
    std::wstring location, runCommand;
    EXPECT_TRUE(ReadString(HKEY_LOCAL_MACHINE, RecordKey(), L"InstallLocation", location));
    EXPECT_EQ(root_, location);
    EXPECT_TRUE(ReadString(HKEY_LOCAL_MACHINE, kRunKey, kRunValue, runCommand));
    EXPECT_EQ(L"\"" + root_ + L"Bin\\devwatch.exe\"", runCommand);
    const std::string started = StandinLog();
    EXPECT_NE(std::string::npos, started.find("|/install /quiet|")) << started;
    EXPECT_NE(std::string::npos, started.find("ApkHelper.exe|/register|")) << started;
    // The finish starts the main program and the watcher without waiting for them.
    EXPECT_TRUE(WaitUntil([&] { return StandinLog().find("Parvel.exe||") != std::string::npos; }, 30000));
    EXPECT_TRUE(WaitUntil([] { return ProcessRunning(L"devwatch.exe"); }, 30000));
    ExpectClosedToStandardUsers(root_);

    // The same command again finds the recorded copy and covers it: the old drivers go, the new come.
    ClearStandinLog();
    CaptureResult cover = Run(setup_, L"install.exe", L"install:quiet");
    EXPECT_TRUE(Contains(cover.lines, "[InitInstance]DoModal: InstallFlag 2, QuietFlag 1"));
    EXPECT_EQ(0u, cover.exitCode);
    EXPECT_TRUE(PathExists(root_ + L"Bin\\Parvel.exe"));
    const std::string covered = StandinLog();
    EXPECT_NE(std::string::npos, covered.find("|/uninstall /quiet|")) << covered;
    EXPECT_NE(std::string::npos, covered.find("|/install /quiet|")) << covered;
    ExpectClosedToStandardUsers(root_);

    // The installed launcher hands over to install.exe, whose finish leaves the folder to a copy of the
    // launcher: in the end nothing of the product is left.
    CaptureResult uninstall = Run(root_ + L"Uninstall\\", L"Uninstall.exe", L"Uninstall:quiet");
    EXPECT_TRUE(Contains(uninstall.lines, "[UninstallEnv::Start]pCmd = Uninstall:quiet"));
    // The quiet launcher waited for install and ends with its code.
    EXPECT_EQ(0u, uninstall.exitCode);
    EXPECT_TRUE(WaitUntil([&] { return !RecordPresent() && !PathExists(root_); }, 180000))
        << "record " << RecordPresent() << ", folder " << PathExists(root_);
    EXPECT_FALSE(ReadString(HKEY_LOCAL_MACHINE, kRunKey, kRunValue, runCommand));
    EXPECT_FALSE(ProcessRunning(L"devwatch.exe"));
    EXPECT_FALSE(PathExists(startMenu));
    EXPECT_NE(std::string::npos, StandinLog().find("ApkHelper.exe|/unregister|"));
}

TEST_F(QuietRuns, RecordedFolderOfAnotherNameIsRefusedAndTheRunEnds) {
    const std::wstring other = programs_ + L"\\NotTheProduct\\";
    record_.SetString(L"AppVersion", L"1.0");
    record_.SetString(L"InstallLocation", other);
    CaptureResult run = Run(setup_, L"install.exe", L"install:quiet");
    EXPECT_TRUE(Contains(run.lines, "QX...[EntrySetupDlg]Install Path is Error!!"));
    EXPECT_EQ(static_cast<unsigned>(kExitDestinationRefused), run.exitCode);
    EXPECT_FALSE(PathExists(other));
    EXPECT_FALSE(PathExists(root_));
    EXPECT_TRUE(StandinLog().empty()) << "nothing was started";
}
