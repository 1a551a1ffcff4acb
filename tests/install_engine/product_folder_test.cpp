// The guard that keeps removal inside the product folder, and the launcher hand-over at the end of an
// uninstallation that depends on it.
#include "tests/install_engine/engine_fixture.h"

#include "install/app/run_state.h"
#include "install/config/tiny_lua.h"
#include "install/engine/product_folder.h"
#include "common/text.h"

using namespace enginetest;

namespace {

class ProductFolderGuard : public EngineTest {};

TEST_F(ProductFolderGuard, ClearDirRemovesOnlyAResolvedProductFolder) {
    struct Case {
        const char* list;
        std::wstring folder; // relative to the scratch folder
        bool deleted;        // whether the "victim" tree goes
    };
    const Case cases[] = {
        {"Parvel", L"victim\\Parvel\\", true},
        {"Parvel", L"victim\\", false},             // not a product folder name
        {"Parvel", L"victim\\Parvel\\..\\", false}, // ends in a list name only as text
        {",Parvel", L"victim\\", false},            // an empty element matches every folder
        {"..,Parvel", L"victim\\x\\..\\", false},   // ".." matches every folder as text
        {".,Parvel", L"victim\\.\\", false},
        {"Parvel", L"victim\\parvel\\", false}, // names compare case-sensitively
    };
    for (const Case& c : cases) {
        const std::wstring victim = scratch_ + L"victim\\";
        CreateDirectoryW(victim.c_str(), nullptr);
        CreateDirectoryW((victim + L"Parvel").c_str(), nullptr);
        WriteBytes(victim + L"Parvel\\file.txt", "product file");
        WriteBytes(victim + L"keep.txt", "not the product's");
        Configure(std::string("AppSubPathList = \"") + c.list + "\"");

        InstallFlag = 3;
        InstallEngine engine;
        engine.m_dst_path = scratch_ + c.folder;
        EXPECT_EQ(1, engine.clear_dir());
        EXPECT_TRUE(FileExists(victim + L"keep.txt")) << c.list << " " << text::WideToUtf8(c.folder);
        EXPECT_EQ(!c.deleted, FileExists(victim + L"Parvel\\file.txt"))
            << c.list << " " << text::WideToUtf8(c.folder);
    }
}

TEST_F(ProductFolderGuard, RootsAreNeverProductFolders) {
    Configure("AppSubPathList = \"Parvel,C:,share,..\"");
    for (const wchar_t* folder :
         {L"C:\\", L"C:\\..\\", L"\\\\server\\share\\", L"\\\\?\\C:\\", L"D:\\Parvel\\..\\"}) {
        std::wstring resolved, sub;
        EXPECT_FALSE(ResolveProductFolder(folder, resolved, sub)) << text::WideToUtf8(folder);
    }
    std::wstring resolved, sub;
    EXPECT_TRUE(ResolveProductFolder(L"C:\\Program Files\\x\\..\\Parvel", resolved, sub));
    EXPECT_EQ(L"C:\\Program Files\\Parvel\\", resolved);
    EXPECT_EQ(L"Parvel", sub);
}

TEST_F(ProductFolderGuard, InstallModeNeverClears) {
    CreateDirectoryW((scratch_ + L"Parvel").c_str(), nullptr);
    WriteBytes(scratch_ + L"Parvel\\file.txt", "x");
    InstallFlag = 1;
    InstallEngine engine;
    engine.m_dst_path = scratch_ + L"Parvel\\";
    engine.m_src_path = scratch_ + L"Parvel\\";
    engine.clear_dir();
    EXPECT_TRUE(FileExists(scratch_ + L"Parvel\\file.txt"));
}

// finish in uninstall mode starts the launcher copy of the work folder with the root to remove, only
// when the root is a product folder. A stand-in in the launcher's place shows the command line.
TEST_F(ProductFolderGuard, FinishHandsOnlyAProductRootToTheLauncher) {
    struct Case {
        std::wstring root;
        std::wstring params;
    };
    const Case cases[] = {
        {scratch_ + L"Prog\\Parvel\\", L"DelSelf;" + scratch_ + L"Prog\\Parvel"},
        {scratch_ + L"Prog\\Prod\\", L"DelSelf;"},
    };
    for (const Case& c : cases) {
        ClearLog();
        const std::wstring work = scratch_ + L"work\\";
        CreateDirectoryW(work.c_str(), nullptr);
        CopyFileW(standin_.c_str(), (work + L"Uninstall.exe").c_str(), FALSE);
        InstallFlag = 0;
        InstallEngine engine;
        engine.m_src_path = c.root;
        engine.m_dst_path = work;
        EXPECT_EQ(1, engine.finish());
        ASSERT_TRUE(WaitUntil([&] { return !Log().empty(); }, 20000));
        EXPECT_EQ(c.params, Log().front().args);
    }
}

} // namespace

// Uninstall mode started outside an install root has no root to work from: the removal steps must not
// take their program names relative to the current folder and run whatever lies there.
TEST_F(ProductFolderGuard, NoInstallRootRunsNothingFromTheCurrentFolder) {
    const std::wstring current = scratch_ + L"current\\";
    for (const wchar_t* folder : {L"", L"Bin", L"Driver", L"Uninstall"})
        CreateDirectoryW((current + folder).c_str(), nullptr);
    for (const wchar_t* name : {L"Bin\\ApkHelper.exe", L"Driver\\DriverSetup.exe",
                                L"Driver\\DriverSetup64.exe", L"Uninstall\\Uninstall.exe"})
        ASSERT_TRUE(CopyFileW(standin_.c_str(), (current + name).c_str(), FALSE)) << text::WideToUtf8(name);
    WriteBytes(current + L"Uninstall\\BackupConfig.bat", "@echo off\r\necho ran> \"%~dp0ran.txt\"\r\n");
    const std::wstring work = scratch_ + L"work\\";
    CreateDirectoryW(work.c_str(), nullptr);

    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(current.c_str()));
    InstallFlag = 0;
    InstallEngine engine;
    engine.m_src_path.clear();
    engine.m_dst_path = work;
    engine.m_options = kOptRemoveDrivers | kOptBackupSettings;
    engine.ExtractPayload();
    engine.backup_configs();
    engine.clear_regs();
    engine.ClearUSBDriver();
    SetCurrentDirectoryW(previous);

    EXPECT_TRUE(Log().empty()) << text::WideToUtf8(Log().front().program + L" " + Log().front().args + L" " +
                                                   Log().front().folder);
    EXPECT_FALSE(FileExists(current + L"Uninstall\\ran.txt"));
    EXPECT_FALSE(FileExists(work + L"Uninstall.exe"));
}
