// Whole runs of the engine on a copy of the sample medium, driven as the wizard drives it: destination,
// option bits, start on a worker, finish.
#include "tests/install_engine/engine_fixture.h"

#include "common/win32_threads.h"
#include "install/app/run_state.h"
#include "install/config/tiny_lua.h"
#include "install/engine/installed_state.h"
#include "common/text.h"

#include <shlobj.h>

using namespace enginetest;

namespace {

// Fixed window handle given to start. Every expected Report carries it, which checks that each
// progress report is addressed to the owner that start received.
const HWND kOwner = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));

// Full key of the product's uninstall record: kUninstallKey, a backslash, then kGuid.
std::wstring Record() {
    return std::wstring(kUninstallKey) + L"\\" + kGuid;
}

// The product's folder in the shell's common Programs folder, with a trailing backslash. Uninstall
// tests check that the whole folder is gone.
std::wstring StartMenuFolder() {
    return ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\" + kProduct + L"\\";
}

// The shortcut on the common desktop, checked when kOptDesktopShortcut was or was not given.
std::wstring DesktopLink() {
    return ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\" + kLinkName;
}

// start on its own thread, as the wizard runs it.
void RunOnWorker(InstallEngine& engine) {
    // The lambda captures engine by reference. Joining at once keeps the engine alive for the
    // whole run and makes the result visible to the test's thread.
    companion::Thread worker([&engine] { engine.start(kOwner); });
    worker.join();
}

// The driver setup name expected in the log follows m_Is64_flag: only the value 1 gives the 64-bit
// program.
std::wstring DriverProgram(const InstallEngine& engine) {
    return engine.m_Is64_flag == 1 ? L"DriverSetup64.exe" : L"DriverSetup.exe";
}

// Drops one trailing backslash so folder comparisons don't depend on the separator. For example
// "C:\a\" becomes "C:\a"; an empty path is returned as is.
std::wstring NoSlash(const std::wstring& path) {
    return !path.empty() && path.back() == L'\\' ? path.substr(0, path.size() - 1) : path;
}

class RoundTrip : public EngineTest {
protected:
    std::wstring Install(InstallEngine& engine, unsigned options) {
        // Mode 1 runs the install sequence; its reports begin with Installing_Software.
        InstallFlag = 1;
        // A local copy, because SetDstPath takes the path by a non-const reference. The folder it
        // settles on is read back from m_dst_path.
        std::wstring path = programs_;
        // EXPECT rather than ASSERT because this helper returns a value. A rejected path still
        // reaches the run, and the caller's checks on the returned root report it.
        EXPECT_EQ(kPathAccepted, engine.SetDstPath(path));
        engine.m_options = options;
        RunOnWorker(engine);
        // Returns what SetDstPath made of programs_: the product folder with a trailing backslash
        // (FreshInstallLeavesTheCompleteInstalledCopy asserts this).
        return engine.m_dst_path;
    }

    // The unpacked update library: extracted with the installed archiver into a scratch folder.
    std::wstring UnpackLibrary(const std::wstring& root) {
        const std::wstring out = scratch_ + L"library";
        // Uses the archiver the install itself left under RunEnv\7z, so the unpack also checks
        // that this copy works.
        const std::wstring archiver = root + L"RunEnv\\7z\\7z.exe";
        std::wstring command =
            L"\"" + archiver + L"\" x -y \"" + root + L"Bin\\library.zip\" -o\"" + out + L"\"";
        STARTUPINFOW si = {sizeof(si)};
        PROCESS_INFORMATION pi = {};
        if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                           &si, &pi)) {
            // The wait's result is not checked. A timeout or a failed start leaves files missing,
            // and the FileExists checks on the returned folder report it.
            WaitForSingleObject(pi.hProcess, 30000);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
        return out + L"\\";
    }
};

TEST_F(RoundTrip, FreshInstallLeavesTheCompleteInstalledCopy) {
    InstallEngine engine;
    const std::wstring root = Install(engine, kOptStartMenuShortcuts | kOptDesktopShortcut);
    // SetDstPath appended the product name to programs_ and ended it with a backslash.
    ASSERT_EQ(std::wstring(programs_) + L"\\" + kProduct + L"\\", root);

    // The second and third fields chain: each report starts where the one before ended (0, 15, 75,
    // 95, 100). The last has equal ends and the finish key.
    const std::vector<Report> expected = {{0, 0, 15, L"Installing_Software", kOwner},
                                          {0, 15, 75, L"Installing_Software", kOwner},
                                          {0, 75, 95, L"Install_Drivers", kOwner},
                                          {0, 95, 100, L"Write_Register_Info", kOwner},
                                          {0, 100, 100, L"Install_Finish", kOwner}};
    // The comparison is exact, so an added, dropped or renamed step changes this expectation.
    EXPECT_EQ(expected, Reports());

    // Tree: plain files, both archives unpacked and removed, the setup folder as Uninstall\, the
    // archiver copy, and the library rebuilt as an archive with the module and updater files.
    for (const wchar_t* file :
         {L"Bin\\Parvel.exe", L"Bin\\HardwareID.XML", L"Driver\\DriverSetup.exe", L"Bin\\Skin\\theme.ini",
          L"RunEnv\\PlugIn\\PlugXParvel_Web\\WebConfig.xml", L"Docs\\Readme.txt", L"Bin\\Lang\\cn.ini",
          L"Uninstall\\install.exe", L"Uninstall\\Uninstall.exe", L"Uninstall\\configs\\configs.lua",
          L"Uninstall\\BackupConfig.bat", L"Uninstall\\7z.exe", L"RunEnv\\7z\\7z.exe", L"RunEnv\\7z\\7z.dll",
          L"Bin\\library.zip"})
        EXPECT_TRUE(FileExists(root + file)) << text::WideToUtf8(file);
    // GetFileAttributesW covers both files and folders: the two archives and the MainFrame and
    // module folders must all be gone.
    for (const wchar_t* gone : {L"Dataw.zdata", L"Data.zdata", L"MainFrame", L"module"})
        EXPECT_FALSE(GetFileAttributesW((root + gone).c_str()) != INVALID_FILE_ATTRIBUTES)
            << text::WideToUtf8(gone);
    // Unpacking shows that library.zip now holds both the module files (parvel_ext) and the
    // updater file as well as its own package.
    const std::wstring library = UnpackLibrary(root);
    for (const wchar_t* file :
         {L"parvel\\__init__.py", L"parvel\\core.py", L"parvel_ext\\extra.py", L"UpdatePackageInstaller.pyc"})
        EXPECT_TRUE(FileExists(library + file)) << text::WideToUtf8(file);

    // Uninstall record: values and types.
    struct Value {
        const wchar_t* name;
        DWORD type;
        std::wstring data;
    };
    // ReadValue gives each value's data as text, so the REG_DWORD Version is compared as decimal
    // digits.
    const Value values[] = {
        {L"AppVersion", REG_SZ, L"2.3.0.108"},
        {L"InstallLocation", REG_SZ, root},
        {L"DisplayName", REG_SZ, kProduct},
        {L"VKOFlag", REG_SZ, L"K27R"},
        {L"UninstallString", REG_SZ,
         L"\"" + root + L"Uninstall\\Uninstall.exe\" $InstallShield Installation Information$"},
        {L"Publisher", REG_SZ, L"Kestrelmark Devices Ltd."},
        {L"DisplayIcon", REG_SZ, root + L"Bin\\Parvel.exe"},
        {L"LogFile", REG_SZ, L""},
        {L"Version", REG_DWORD, L"251658240"},
    };
    for (const Value& v : values) {
        std::wstring data;
        DWORD type = 0;
        // ASSERT stops at the first missing value rather than reporting the type and data checks
        // for a value that is not there.
        ASSERT_TRUE(ReadValue(Record(), v.name, data, type)) << text::WideToUtf8(v.name);
        EXPECT_EQ(v.type, type) << text::WideToUtf8(v.name);
        EXPECT_EQ(v.data, data) << text::WideToUtf8(v.name);
    }
    std::wstring version;
    // The record is also read back through the same functions the wizard uses. The path they
    // return must equal the root just installed.
    EXPECT_EQ(1, IsAlreadyInstalled(version));
    std::wstring installed;
    EXPECT_GT(GetInstalledPath(installed), 0);
    EXPECT_EQ(root, installed);

    // Run value: the device watcher, quoted because the path has blanks.
    std::wstring run;
    DWORD type = 0;
    // The Run value is the quoted devwatch.exe path, so the blanks in the install path don't split
    // the command.
    ASSERT_TRUE(ReadValue(kRunKey, L"ParvelDeviceWatch", run, type));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    EXPECT_EQ(L"\"" + root + L"Bin\\devwatch.exe\"", run);

    // Shortcuts with target, working folder and icon.
    LinkInfo link;
    ASSERT_TRUE(ReadLink(StartMenuFolder() + kLinkName, link));
    // Compared without regard to case, so the check doesn't depend on the case in which the link
    // reports its paths.
    EXPECT_EQ(0, lstrcmpiW((root + L"Bin\\Parvel.exe").c_str(), link.target.c_str()))
        << text::WideToUtf8(link.target);
    // Both sides go through NoSlash because the stored working folder may or may not keep its
    // trailing backslash.
    EXPECT_EQ(0, lstrcmpiW(NoSlash(root + L"Bin\\").c_str(), NoSlash(link.workdir).c_str()))
        << text::WideToUtf8(link.workdir);
    EXPECT_EQ(0, lstrcmpiW((root + L"Bin\\Parvel.exe").c_str(), link.icon.c_str()))
        << text::WideToUtf8(link.icon);
    EXPECT_EQ(0, link.iconIndex);
    // The Start menu folder also holds an Uninstall shortcut to the installed launcher, working in
    // the Uninstall folder.
    ASSERT_TRUE(ReadLink(StartMenuFolder() + L"Uninstall.lnk", link));
    EXPECT_EQ(0, lstrcmpiW((root + L"Uninstall\\Uninstall.exe").c_str(), link.target.c_str()));
    EXPECT_EQ(0, lstrcmpiW((root + L"Uninstall").c_str(), NoSlash(link.workdir).c_str()));
    ASSERT_TRUE(ReadLink(DesktopLink(), link));
    EXPECT_EQ(0, lstrcmpiW((root + L"Bin\\Parvel.exe").c_str(), link.target.c_str()));

    // Edited settings files.
    EXPECT_EQ(BackupFolder(), IniValue(root + L"RunEnv\\SaveSetting.ini", L"SaveSetting", L"WinBackUpDir"));
    EXPECT_EQ(L"1", IniValue(root + L"RunEnv\\SaveSetting.ini", L"SaveSetting", L"KeepHistory"));
    EXPECT_EQ(L"ENGLISH", IniValue(root + L"RunEnv\\Init-Language.ini", L"Localize", L"Language"));
    const std::wstring gui = root + L"RunEnv\\PlugIn\\PlugXParvel_GUI\\ConfigFiles\\GUICfg.xml";
    // The listed GUICfg.xml elements are switched off, autostart is disabled and minimizing to the
    // tray is enabled.
    for (const char* element : {"WebApp", "WebVideo", "CloudDisk"})
        EXPECT_EQ("0", XmlText(gui, element)) << element;
    EXPECT_EQ("False", XmlText(gui, "AutoStart"));
    EXPECT_EQ("1", XmlText(gui, "MinimizeToTray"));

    // Outside programs, in order, each waited for.
    const std::vector<LogEntry> ran = {{DriverProgram(engine), L"/install /quiet", root + L"Driver"},
                                       {L"ApkHelper.exe", L"/register", root + L"Bin"}};
    EXPECT_EQ(ran, Log());
}

TEST_F(RoundTrip, FinishStartsTheProgramsAndStoresTheLanguage) {
    InstallEngine engine;
    const std::wstring root = Install(engine, kOptStartMenuShortcuts);
    ClearLog();
    // Set after start returned, as the wizard does at Finish. This bit is what makes finish start
    // the main program as well.
    engine.m_options |= kOptLaunchAfterInstall; // the wizard sets it at Finish
    EXPECT_EQ(1, engine.finish());

    // Not waited for: the eject batch file (which runs the eject program), the after-install
    // program and the main program.
    ASSERT_TRUE(WaitUntil([&] { return Log().size() >= 3; }, 30000)) << Log().size();
    std::vector<LogEntry> ran = Log();
    auto has = [&](const LogEntry& e) { return std::find(ran.begin(), ran.end(), e) != ran.end(); };
    EXPECT_TRUE(has({L"EjectDisk.exe", L"", root + L"Bin"}));
    EXPECT_TRUE(has({L"devwatch.exe", L"", root + L"Bin"}));
    EXPECT_TRUE(has({L"Parvel.exe", L"", root + L"Bin"}));

    std::wstring language;
    // The chosen language is stored in the configs.lua copy under Uninstall\, the one a later
    // uninstall run reads.
    const std::string script = ReadBytes(root + L"Uninstall\\configs\\configs.lua");
    EXPECT_NE(std::string::npos, script.find("Current_Language = \"en\"")) << script;
}

TEST_F(RoundTrip, CoverInstallBacksUpRemovesAndReinstalls) {
    // The first install runs in a lambda so its engine is destroyed before the second one is
    // built. Only the root is kept.
    const std::wstring root = [&] {
        InstallEngine first;
        return Install(first, kOptStartMenuShortcuts | kOptDesktopShortcut);
    }();
    // Markers of the old copy: user.dat must vanish, and KeepHistory 7 must show up in the backup
    // but not in the new copy.
    WriteBytes(root + L"RunEnv\\user.dat", "left by the old copy");
    WritePrivateProfileStringW(L"SaveSetting", L"KeepHistory", L"7",
                               (root + L"RunEnv\\SaveSetting.ini").c_str());
    ClearLog();
    // Both recordings are cleared so only the cover install's reports and programs are compared.
    Reports().clear();

    // Mode 2 runs removal and then install. Its reports fit both into 0-100: removal takes 0-40,
    // install 40-100.
    InstallFlag = 2;
    InstallEngine engine;
    std::wstring path;
    // The destination comes from the uninstall record, as the wizard gets it. SetDstPath also
    // fills m_installed_name.
    ASSERT_GT(GetInstalledPath(path), 0);
    ASSERT_EQ(kPathAccepted, engine.SetDstPath(path));
    EXPECT_EQ(root, engine.m_dst_path);
    EXPECT_EQ(kProduct, engine.m_installed_name);
    engine.m_options = kOptStartMenuShortcuts | kOptBackupSettings | kOptRemoveDrivers;
    RunOnWorker(engine);

    const std::vector<Report> expected = {
        {0, 0, 10, L"UnInstall_Backup_Files", kOwner}, {0, 10, 15, L"Clean_Reister_Info", kOwner},
        {0, 15, 30, L"Uninstall_Drivers", kOwner},     {0, 30, 40, L"UnInstall_Software", kOwner},
        {0, 40, 70, L"Installing_Software", kOwner},   {0, 70, 90, L"Install_Drivers", kOwner},
        {0, 90, 100, L"Write_Register_Info", kOwner},  {0, 100, 100, L"Install_Finish", kOwner}};
    EXPECT_EQ(expected, Reports());

    // The backup was taken from the old copy before it was removed.
    EXPECT_EQ(L"7", IniValue(BackupFolder() + L"SaveSetting.ini", L"SaveSetting", L"KeepHistory"));
    EXPECT_TRUE(FileExists(BackupFolder() + L"GUICfg.xml"));
    // Old files are gone, new ones in place, the record written again.
    EXPECT_FALSE(FileExists(root + L"RunEnv\\user.dat"));
    EXPECT_EQ(L"1", IniValue(root + L"RunEnv\\SaveSetting.ini", L"SaveSetting", L"KeepHistory"));
    EXPECT_TRUE(FileExists(root + L"Bin\\Skin\\theme.ini"));
    EXPECT_TRUE(FileExists(root + L"Bin\\library.zip"));
    std::wstring version;
    EXPECT_EQ(1, IsAlreadyInstalled(version));
    EXPECT_TRUE(FileExists(StartMenuFolder() + kLinkName));
    // The desktop bit is not set this time, and the old shortcut went with the removal.
    EXPECT_FALSE(FileExists(DesktopLink())); // not asked for this time

    // Driver removal (bit 0x10) before the new install; no helper removal: the setup folder has no Bin\.
    const std::vector<LogEntry> ran = {{DriverProgram(engine), L"/uninstall /quiet", root + L"Driver"},
                                       {DriverProgram(engine), L"/install /quiet", root + L"Driver"},
                                       {L"ApkHelper.exe", L"/register", root + L"Bin"}};
    // Driver removal before the driver install shows the old copy was cleaned before the new files
    // were placed.
    EXPECT_EQ(ran, Log());
}

TEST_F(RoundTrip, UninstallFromSetupRunRemovesTheRecordedCopy) {
    const std::wstring root = [&] {
        InstallEngine first;
        return Install(first, kOptStartMenuShortcuts | kOptDesktopShortcut);
    }();
    ClearLog();
    Reports().clear();

    // Mode 3 removes the recorded copy from a setup run. Its reports end with UnInstall_Finish and
    // no install steps follow.
    InstallFlag = 3;
    InstallEngine engine;
    std::wstring path;
    ASSERT_GT(GetInstalledPath(path), 0);
    ASSERT_EQ(kPathAccepted, engine.SetDstPath(path));
    engine.m_options = kOptBackupSettings;
    RunOnWorker(engine);

    const std::vector<Report> expected = {{0, 0, 15, L"UnInstall_Backup_Files", kOwner},
                                          {0, 15, 30, L"Clean_Reister_Info", kOwner},
                                          {0, 30, 70, L"Uninstall_Drivers", kOwner},
                                          {0, 70, 100, L"UnInstall_Software", kOwner},
                                          {0, 100, 100, L"UnInstall_Finish", kOwner}};
    EXPECT_EQ(expected, Reports());
    // On failure, ListTree shows what was left under the root.
    EXPECT_FALSE(FolderExists(root)) << ListTree(root);
    EXPECT_FALSE(KeyExists(Record()));
    std::wstring run;
    DWORD type = 0;
    EXPECT_FALSE(ReadValue(kRunKey, L"ParvelDeviceWatch", run, type));
    EXPECT_FALSE(FolderExists(StartMenuFolder()));
    EXPECT_FALSE(FileExists(DesktopLink()));
    EXPECT_TRUE(FileExists(BackupFolder() + L"SaveSetting.ini"));

    // No launcher copy, and finish starts nothing.
    EXPECT_EQ(1, engine.finish());
    // No work folder under TEMP is made in this mode. The 500 ms pause gives any started program
    // time to log before the empty check.
    EXPECT_FALSE(FolderExists(TempFolder() + kGuid));
    Sleep(500);
    EXPECT_TRUE(Log().empty());
}

TEST_F(RoundTrip, UninstallThroughTheInstalledLauncher) {
    const std::wstring root = [&] {
        InstallEngine first;
        return Install(first, kOptStartMenuShortcuts);
    }();
    const std::wstring uninstallFolder = root + L"Uninstall\\";

    // The record's command starts the launcher, which starts install.exe from its own folder with
    // "Uninstall" and TEMP as working folder. A stand-in takes install.exe's place to show it.
    std::wstring command;
    DWORD type = 0;
    ASSERT_TRUE(ReadValue(Record(), L"UninstallString", command, type));
    // The real install.exe is moved aside and a copy of standin_ takes its name, so the launcher's
    // start of it is recorded instead of run.
    const std::wstring realInstall = scratch_ + L"install.exe";
    ASSERT_TRUE(MoveFileW((uninstallFolder + L"install.exe").c_str(), realInstall.c_str()));
    ASSERT_TRUE(CopyFileW(standin_.c_str(), (uninstallFolder + L"install.exe").c_str(), FALSE));
    ClearLog();
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    // The working folder is scratch_, so TEMP as the logged working folder must come from the
    // launcher, not from this process.
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, scratch_.c_str(),
                               &si, &pi));
    // The launcher is waited for first. The program it started may log later, hence the poll that
    // follows.
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(pi.hProcess, 30000));
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    ASSERT_TRUE(WaitUntil([&] { return !Log().empty(); }, 30000));
    const std::vector<LogEntry> started = {{L"install.exe", L"Uninstall", NoSlash(TempFolder())}};
    EXPECT_EQ(started, Log());
    // The real program is put back over the copy, with MOVEFILE_REPLACE_EXISTING because the copy
    // holds the name.
    ASSERT_TRUE(MoveFileExW(realInstall.c_str(), (uninstallFolder + L"install.exe").c_str(),
                            MOVEFILE_REPLACE_EXISTING));

    // What install.exe then does in uninstall mode: from the installed Uninstall folder, with TEMP.
    InstallFlag = 0;
    // The engine takes the installed Uninstall folder as its own location. From it, SetDstPath
    // derives the root as m_src_path.
    SetProgramFolderForTesting(uninstallFolder);
    Reports().clear();
    InstallEngine engine;
    std::wstring temp = TempFolder();
    ASSERT_EQ(kPathAccepted, engine.SetDstPath(temp));
    EXPECT_EQ(root, engine.m_src_path);
    const std::wstring work = TempFolder() + kGuid + L"\\";
    EXPECT_EQ(work, engine.m_dst_path);
    EXPECT_TRUE(FolderExists(work));
    engine.m_options = kOptBackupSettings;
    RunOnWorker(engine);

    const std::vector<Report> expected = {{0, 0, 15, L"UnInstall_Backup_Files", kOwner},
                                          {0, 15, 30, L"Clean_Reister_Info", kOwner},
                                          {0, 30, 70, L"Uninstall_Drivers", kOwner},
                                          {0, 70, 100, L"UnInstall_Software", kOwner},
                                          {0, 100, 100, L"UnInstall_Finish", kOwner}};
    EXPECT_EQ(expected, Reports());
    // Only the Uninstall folder the program runs from is left; the launcher copy waits in the work folder.
    EXPECT_TRUE(FileExists(uninstallFolder + L"install.exe"));
    // Everything of the root except the Uninstall folder the program runs from is removed here.
    EXPECT_FALSE(FolderExists(root + L"Bin"));
    EXPECT_FALSE(FolderExists(root + L"RunEnv"));
    EXPECT_TRUE(FileExists(work + L"Uninstall.exe"));
    // The record stays until the launcher takes over: a run ended before that is completed by the
    // record's uninstall command, which the kept Uninstall folder still holds.
    EXPECT_TRUE(KeyExists(Record()));
    EXPECT_FALSE(FolderExists(StartMenuFolder()));
    EXPECT_TRUE(FileExists(BackupFolder() + L"SaveSetting.ini"));

    // finish hands over to the launcher copy, which removes the root and then its own file.
    EXPECT_EQ(1, engine.finish());
    EXPECT_FALSE(KeyExists(Record()));
    EXPECT_TRUE(WaitUntil([&] { return !FolderExists(root); }, 60000));
    EXPECT_TRUE(WaitUntil([&] { return !FileExists(work + L"Uninstall.exe"); }, 30000));
}

// Every step fails: no archiver, no payload, no programs, a destination below a file and a registry
// key that cannot be opened. A removal reports its whole sequence; an install stops where the folder
// cannot be created and reports the failure.
struct FailingRun {
    // mode is the InstallFlag value, reports the exact expected Reports(), and result what start
    // must return (1 unless given).
    int mode;
    std::vector<Report> reports;
    int result = 1;
};

class EveryStepFails : public EngineTest, public ::testing::WithParamInterface<FailingRun> {};

TEST_P(EveryStepFails, ReportsTheWholeSequence) {
    // A setup folder holding only configs.lua: no archives, no archiver and no programs.
    const std::wstring bare = scratch_ + L"bare\\setup\\";
    CreateDirectoryW((scratch_ + L"bare").c_str(), nullptr);
    CreateDirectoryW(bare.c_str(), nullptr);
    CreateDirectoryW((bare + L"configs").c_str(), nullptr);
    CopyFileW((setup_ + L"configs\\configs.lua").c_str(), (bare + L"configs\\configs.lua").c_str(), FALSE);
    Configure(bare, "KEY = \"SOFTWARE\\\\CompanionEngineTest\\\\Missing\"\n"
                    "KillAppParams = \"/c exit 5\"");
    SetProgramFolderForTesting(bare);
    // A file named blocker, so any folder below it cannot be created.
    const std::wstring blocker = scratch_ + L"blocker";
    WriteBytes(blocker, "a file where a folder would go");

    InstallFlag = GetParam().mode;
    InstallEngine engine;
    // In mode 0 the source is the uncreatable root itself, as the installed launcher would supply.
    // Other modes read from the bare setup folder.
    engine.m_src_path = GetParam().mode == 0 ? blocker + L"\\Parvel\\" : bare;
    engine.m_dst_path = blocker + L"\\Parvel\\";
    engine.m_options = 0x37;
    // Modes 1 and 2 return 0 because their install part fails. Removal modes return 1 despite
    // every failing step.
    EXPECT_EQ(GetParam().result, engine.start(kOwner));
    EXPECT_EQ(GetParam().reports, Reports());
    // finish still returns 1 after a failed run.
    EXPECT_EQ(1, engine.finish());
    EXPECT_FALSE(KeyExists(L"SOFTWARE\\CompanionEngineTest"));
    // The removal steps never deleted the file that stands where the destination folder would be.
    EXPECT_TRUE(FileExists(blocker));
}

// Modes 3 and 0 expect the same full removal sequence even though every step fails.
const std::vector<Report> kRemoval = {{0, 0, 15, L"UnInstall_Backup_Files", kOwner},
                                      {0, 15, 30, L"Clean_Reister_Info", kOwner},
                                      {0, 30, 70, L"Uninstall_Drivers", kOwner},
                                      {0, 70, 100, L"UnInstall_Software", kOwner},
                                      {0, 100, 100, L"UnInstall_Finish", kOwner}};

// Mode 1 stops after its first step with Install_Failed at 100. Mode 2 reports the whole removal,
// then install up to 70, then Install_Failed. Mode 7 reports nothing and start returns the default
// 1.
INSTANTIATE_TEST_SUITE_P(Modes, EveryStepFails,
                         ::testing::Values(FailingRun{1,
                                                      {{0, 0, 15, L"Installing_Software", kOwner},
                                                       {0, 100, 100, L"Install_Failed", kOwner}},
                                                      0},
                                           FailingRun{2,
                                                      {{0, 0, 10, L"UnInstall_Backup_Files", kOwner},
                                                       {0, 10, 15, L"Clean_Reister_Info", kOwner},
                                                       {0, 15, 30, L"Uninstall_Drivers", kOwner},
                                                       {0, 30, 40, L"UnInstall_Software", kOwner},
                                                       {0, 40, 70, L"Installing_Software", kOwner},
                                                       {0, 100, 100, L"Install_Failed", kOwner}},
                                                      0},
                                           FailingRun{3, kRemoval}, FailingRun{0, kRemoval},
                                           FailingRun{7, {}}),
                         [](const ::testing::TestParamInfo<FailingRun>& test) {
                             // Names each instance by its mode, for example
                             // ReportsTheWholeSequence/Mode2.
                             return "Mode" + std::to_string(test.param.mode);
                         });

} // namespace
