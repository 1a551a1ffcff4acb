// Payload extraction edge cases: a missing archive, a missing archiver, a library that is already an
// archive, and the uninstall work folder.
#include "tests/install_engine/engine_fixture.h"

#include "install/app/run_state.h"
#include "install/engine/installed_state.h"
#include "tests/common/access_rights.h"

using namespace enginetest;

namespace {

class Payload : public EngineTest {};

// An archive is part of the product: without it the installation stops, and a fresh install takes back
// everything it had written.
TEST_F(Payload, MissingArchiveStopsAFreshInstallAndLeavesNothing) {
    DeleteFileW((data_ + L"Dataw.zdata").c_str());
    InstallEngine engine;
    const std::wstring root = InstallFresh(engine, 0);
    EXPECT_TRUE(engine.WorkFailed());
    EXPECT_EQ(L"Install_Error_Unpack", engine.FailedStepKey());
    EXPECT_EQ(root + L"Dataw.zdata", engine.FailedPath());
    EXPECT_FALSE(FolderExists(root));
    EXPECT_TRUE(FolderExists(programs_)); // it was there before
    std::wstring version;
    EXPECT_EQ(0, IsAlreadyInstalled(version));
}

// Without an archiver the library cannot be packed again; its files must not be lost on the way.
TEST_F(Payload, LibraryStaysAFolderWhenItCannotBePacked) {
    InstallEngine engine;
    const std::wstring root = InstallFresh(engine, 0);
    ASSERT_FALSE(engine.WorkFailed());
    // The unpacked library as ExtractPayload leaves it, and an installed copy without its archiver.
    DeleteFileW((root + L"Bin\\library.zip").c_str());
    for (const wchar_t* folder :
         {L"Bin\\library.zip", L"Bin\\library.zip\\parvel", L"module", L"module\\parvel_ext"})
        CreateDirectoryW((root + folder).c_str(), nullptr);
    WriteBytes(root + L"Bin\\library.zip\\parvel\\core.py", "core");
    WriteBytes(root + L"module\\parvel_ext\\extra.py", "extra");
    DeleteFileW((root + L"Uninstall\\7z.exe").c_str());
    engine.BuildUpdateLibrary();
    const std::wstring library = root + L"Bin\\library.zip\\";
    EXPECT_TRUE(FileExists(library + L"parvel\\core.py"));
    EXPECT_TRUE(FileExists(library + L"parvel_ext\\extra.py"));
    EXPECT_TRUE(FileExists(library + L"UpdatePackageInstaller.pyc"));
    EXPECT_FALSE(FolderExists(root + L"MainFrame"));
    EXPECT_FALSE(FolderExists(root + L"module"));
}

TEST_F(Payload, ExistingLibraryArchiveGetsTheModuleFilesAdded) {
    InstallEngine engine;
    const std::wstring root = InstallFresh(engine, 0);
    ASSERT_TRUE(FileExists(root + L"Bin\\library.zip"));
    CreateDirectoryW((root + L"module").c_str(), nullptr);
    WriteBytes(root + L"module\\late.py", "added later");
    engine.BuildUpdateLibrary();
    EXPECT_TRUE(FileExists(root + L"Bin\\library.zip"));
    EXPECT_FALSE(FolderExists(root + L"module"));

    const std::wstring out = scratch_ + L"lib";
    std::wstring command =
        L"\"" + root + L"RunEnv\\7z\\7z.exe\" x -y \"" + root + L"Bin\\library.zip\" -o\"" + out + L"\"";
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                               nullptr, &si, &pi));
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    EXPECT_TRUE(FileExists(out + L"\\late.py"));
    EXPECT_TRUE(FileExists(out + L"\\parvel\\core.py"));
}

TEST_F(Payload, DestinationInsideTheMediumCopiesNothing) {
    InstallEngine engine;
    engine.m_src_path = setup_;
    engine.m_dst_path = setup_ + L"Parvel\\";
    engine.ExtractPayload();
    EXPECT_FALSE(FolderExists(setup_ + L"Parvel\\Uninstall"));
    EXPECT_FALSE(FolderExists(setup_ + L"Parvel\\Bin"));
}

TEST_F(Payload, UninstallModeCopiesOnlyTheLauncher) {
    const std::wstring root = scratch_ + L"Parvel\\";
    CreateDirectoryW(root.c_str(), nullptr);
    CopyFolder(setup_, root + L"Uninstall");
    const std::wstring work = scratch_ + L"work\\";
    CreateDirectoryW(work.c_str(), nullptr);
    InstallFlag = 0;
    InstallEngine engine;
    engine.m_src_path = root;
    engine.m_dst_path = work;
    engine.ExtractPayload();
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((work + L"*").c_str(), &data);
    std::vector<std::wstring> names;
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (data.cFileName[0] != L'.')
                names.push_back(data.cFileName);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    EXPECT_EQ(std::vector<std::wstring>{L"Uninstall.exe"}, names);
}

// The configuration says what is closed after the install; a name that climbs out of the install folder
// must not get a file elsewhere closed (the others still are).
TEST_F(Payload, ClosingStaysInsideTheInstallFolder) {
    const std::wstring outside = scratch_ + L"Outside.exe";
    WriteBytes(outside, "somebody else's program");
    const ACCESS_MASK before = accesstest::StandardUserRights(outside);
    Configure("EjectDiskAppX86 = \"..\\\\..\\\\Outside.exe,Bin\\\\EjectDisk.exe\"\n"
              "EjectDiskAppX64 = \"..\\\\..\\\\Outside.exe,Bin\\\\EjectDisk.exe\"\n"
              "EjectDiskAppParams = \"NULL,NULL\"");
    InstallEngine engine;
    const std::wstring root = InstallFresh(engine, 0);
    EXPECT_EQ(before, accesstest::StandardUserRights(outside));
    for (const wchar_t* closed : {L"Bin\\EjectDisk.exe", L"Uninstall\\install.exe", L"Bin\\devwatch.exe"})
        EXPECT_EQ("", accesstest::HowReplaceable(root, closed)) << closed;
    EXPECT_TRUE(accesstest::StandardUserRights(root + L"Bin\\Parvel.exe") & FILE_WRITE_DATA);
}

} // namespace
