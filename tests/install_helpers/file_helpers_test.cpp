/*
 * Checks the installer's file helpers, each test working in its own scratch folder from
 * testsupport::FreshFolder. The helpers cover deleting files and folder trees (read-only content,
 * folder links, and the mode-dependent keeping of uninstall folders), creating nested paths,
 * telling folders from other paths, copying files and trees, and granting Everyone access to a
 * product folder. MakeFiles creates the files and At addresses them, so every path stays below
 * root_. delete_dir reads the global InstallFlag, and some tests change it; TearDown sets it back
 * to 1 so that later tests start in the same mode.
 */
#include "install/app/run_state.h"
#include "install/config/tiny_lua.h"
#include "install/engine/file_helpers.h"
#include "install/engine/install_engine.h"
#include "tests/common/test_support.h"

#include <aclapi.h>
#include <gtest/gtest.h>

using testsupport::Join;
using testsupport::PathExists;

namespace {

class FileHelpers : public ::testing::Test {
protected:
    void SetUp() override { root_ = testsupport::FreshFolder(L"files"); }
    // Without this reset, a test that sets InstallFlag to 0 or 2 would change the delete_dir mode
    // seen by every test run after it.
    void TearDown() override { InstallFlag = 1; }

    // Creates the files (and their folders) given relative to root_.
    void MakeFiles(std::initializer_list<const wchar_t*> files, const std::string& content = "data") {
        // The parent folder is the part before the last backslash: root_ + "app\Bin\x.exe" gives
        // root_ + "app\Bin". An ASSERT inside this void helper ends only the helper, so the
        // calling test carries on after a failure.
        for (const wchar_t* file : files) {
            const std::wstring path = Join(root_, file);
            ASSERT_TRUE(helpers::CreatePath(path.substr(0, path.rfind(L'\\'))));
            ASSERT_TRUE(testsupport::WriteBytes(path, content));
        }
    }
    std::wstring At(const wchar_t* relative) const { return Join(root_, relative); }

    std::wstring root_;
    // A default-constructed engine, passed to delete_dir and CopyTree.
    InstallEngine engine_;
};

} // namespace

// DeleteFile returns 1 both for a removed read-only file and for a path that never existed. Its
// result cannot tell these apart, so removal is checked through PathExists.
TEST_F(FileHelpers, DeleteFileRemovesReadOnlyFilesAndAlwaysSaysOne) {
    MakeFiles({L"ro.txt"});
    SetFileAttributesW(At(L"ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(1, helpers::DeleteFile(At(L"ro.txt")));
    EXPECT_FALSE(PathExists(At(L"ro.txt")));
    EXPECT_EQ(1, helpers::DeleteFile(At(L"never-there.txt")));
}

TEST_F(FileHelpers, UninstallModeKeepsUninstallFoldersAndWhatHoldsThem) {
    MakeFiles({L"app\\a.txt", L"app\\Bin\\Parvel.exe", L"app\\Uninstall\\Uninstall.exe",
               L"app\\Deep\\OldUninstaller\\u.dat", L"app\\Deep\\other.txt", L"app\\Other\\x\\y.txt"});
    InstallFlag = 0;
    // A trailing backslash here and none on app2 below: both spellings are accepted.
    helpers::delete_dir(engine_, At(L"app\\"));
    EXPECT_TRUE(PathExists(At(L"app\\Uninstall\\Uninstall.exe")));
    EXPECT_TRUE(PathExists(At(L"app\\Deep\\OldUninstaller\\u.dat")));
    for (const wchar_t* gone : {L"app\\a.txt", L"app\\Bin", L"app\\Deep\\other.txt", L"app\\Other"})
        EXPECT_FALSE(PathExists(At(gone))) << testsupport::Narrow(gone);

    // In the other modes nothing is kept; the name test is case-sensitive anyway.
    InstallFlag = 2;
    // On a case-insensitive file system both files land in one folder. In mode 2 that folder goes
    // too, and app2 disappears whole.
    MakeFiles({L"app2\\uninstall\\u.exe", L"app2\\Uninstall\\U.exe"});
    helpers::delete_dir(engine_, At(L"app2"));
    EXPECT_FALSE(PathExists(At(L"app2")));
    InstallFlag = 0;
    // Back in mode 0, a lower-case "uninstall" does not match, so app3 is removed entirely.
    MakeFiles({L"app3\\uninstall\\u.exe"});
    helpers::delete_dir(engine_, At(L"app3"));
    EXPECT_FALSE(PathExists(At(L"app3")));
}

TEST_F(FileHelpers, DeleteDirRemovesReadOnlyContentAndIgnoresAnEmptyPath) {
    MakeFiles({L"ro\\sub\\locked.txt", L"ro\\plain.txt"});
    SetFileAttributesW(At(L"ro\\sub\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    // Read-only marks on both a file and its folder must not stop delete_dir. An empty path must
    // leave root_ and everything else alone.
    SetFileAttributesW(At(L"ro\\sub").c_str(), FILE_ATTRIBUTE_READONLY);
    helpers::delete_dir(engine_, At(L"ro"));
    EXPECT_FALSE(PathExists(At(L"ro")));
    helpers::delete_dir(engine_, L"");
    EXPECT_TRUE(PathExists(root_));
}

TEST_F(FileHelpers, DeleteDirRefusesAPathWithAnEmptyElement) {
    // What a caller builds from empty configuration values: the folder above would be wiped.
    MakeFiles({L"docs\\letter.txt", L"docs\\Sub\\note.txt"});
    // A doubled backslash leaves an empty element in the middle or at the end. Both files must
    // survive every spelling, so trailing empties are refused as well as inner ones.
    for (const wchar_t* path : {L"docs\\\\", L"docs\\\\Sub", L"docs\\\\\\"}) {
        helpers::delete_dir(engine_, At(path));
        EXPECT_TRUE(PathExists(At(L"docs\\letter.txt"))) << testsupport::Narrow(path);
        EXPECT_TRUE(PathExists(At(L"docs\\Sub\\note.txt"))) << testsupport::Narrow(path);
    }
}

TEST_F(FileHelpers, DeleteDirRemovesAFolderLinkButNotWhatItPointsAt) {
    MakeFiles({L"outside\\precious.txt", L"app\\a.txt"});
    // Creating a directory symbolic link needs a privilege or developer mode. The test skips when
    // the call fails or the result is not a reparse point.
    if (!CreateSymbolicLinkW(At(L"app\\link").c_str(), At(L"outside").c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY) ||
        !(GetFileAttributesW(At(L"app\\link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "no folder links here";
    // delete_dir must remove the link without following it: app goes, while outside\precious.txt,
    // reachable through the link, stays.
    helpers::delete_dir(engine_, At(L"app"));
    EXPECT_FALSE(PathExists(At(L"app")));
    EXPECT_TRUE(PathExists(At(L"outside\\precious.txt")));
}

TEST_F(FileHelpers, CreatePathCreatesEveryLevel) {
    // CreatePath makes every missing level and returns true when the folder already exists. It
    // returns false when a file occupies the path or one of its levels, with or without a trailing
    // backslash, and for an empty path.
    EXPECT_TRUE(helpers::CreatePath(At(L"a\\b\\c\\")));
    EXPECT_TRUE(helpers::IsDirectory(At(L"a\\b\\c")));
    EXPECT_TRUE(helpers::CreatePath(At(L"x\\y")));
    EXPECT_TRUE(helpers::IsDirectory(At(L"x\\y")));
    EXPECT_TRUE(helpers::CreatePath(At(L"x\\y"))); // already there
    MakeFiles({L"file"});
    EXPECT_FALSE(helpers::CreatePath(At(L"file\\below")));
    EXPECT_FALSE(helpers::CreatePath(At(L"file"))); // a file in the way is no folder
    EXPECT_FALSE(helpers::CreatePath(At(L"file\\")));
    EXPECT_FALSE(helpers::CreatePath(L""));

    // A drive that does not exist.
    wchar_t drive[] = L"Q:\\";
    // drive moves through Q: to Y: until GetDriveTypeW reports no root directory. The ASSERT then
    // checks the letter it ended on, so a machine with all of them taken fails here instead of
    // writing to a real drive.
    for (wchar_t letter = L'Q'; letter <= L'Y' && GetDriveTypeW(drive) != DRIVE_NO_ROOT_DIR; ++letter)
        drive[0] = letter;
    ASSERT_EQ(static_cast<UINT>(DRIVE_NO_ROOT_DIR), GetDriveTypeW(drive));
    EXPECT_FALSE(helpers::CreatePath(std::wstring(drive) + L"Parvel\\Sub\\"));
}

TEST_F(FileHelpers, IsDirectoryTakesThePathAsGiven) {
    MakeFiles({L"dir\\file.txt"});
    const struct {
        std::wstring path;
        BOOL expected;
    } cases[] = {{At(L"dir"), TRUE},
                 {At(L"dir\\"), FALSE},
                 {At(L"dir\\file.txt"), FALSE},
                 {At(L"missing"), FALSE},
                 {L"", FALSE}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, helpers::IsDirectory(c.path)) << testsupport::Narrow(c.path);
}

TEST_F(FileHelpers, CopyTreeReplacesSameNamedFilesAndLeavesExtraOnes) {
    MakeFiles({L"src\\top.txt", L"src\\sub\\inner.txt", L"src\\sub\\deeper\\leaf.txt"}, "new");
    MakeFiles({L"dst\\top.txt", L"dst\\extra.txt", L"dst\\sub\\inner.txt"}, "old");
    SetFileAttributesW(At(L"dst\\top.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    // The first pass copies into dst without trailing backslashes, the second into the fresh dst2
    // with them. The read-only dst\top.txt must still be overwritten, and dst\extra.txt, absent
    // from src, keeps "old".
    for (bool slash : {false, true}) {
        const std::wstring tail = slash ? L"\\" : L"";
        const std::wstring dst = slash ? L"dst2" : L"dst";
        helpers::CopyTree(engine_, At(L"src") + tail, At(dst.c_str()) + tail);
        SCOPED_TRACE(slash ? "with backslashes" : "without backslashes");
        EXPECT_EQ("new", testsupport::ReadBytes(At((dst + L"\\top.txt").c_str())));
        EXPECT_EQ("new", testsupport::ReadBytes(At((dst + L"\\sub\\inner.txt").c_str())));
        EXPECT_EQ("new", testsupport::ReadBytes(At((dst + L"\\sub\\deeper\\leaf.txt").c_str())));
    }
    EXPECT_EQ("old", testsupport::ReadBytes(At(L"dst\\extra.txt")));
}

TEST_F(FileHelpers, CopyingNeverLosesTheDestination) {
    MakeFiles({L"keep.txt", L"tree\\a.txt"}, "precious");
    // A missing source leaves the destination untouched. Copying a file or tree onto itself keeps
    // its content, and copying a tree into its own subfolder creates nothing there.
    helpers::CopyOneFile(At(L"missing.txt"), At(L"keep.txt"));
    EXPECT_EQ("precious", testsupport::ReadBytes(At(L"keep.txt")));
    helpers::CopyOneFile(At(L"keep.txt"), At(L"keep.txt"));
    EXPECT_EQ("precious", testsupport::ReadBytes(At(L"keep.txt")));
    helpers::CopyTree(engine_, At(L"tree"), At(L"tree"));
    EXPECT_EQ("precious", testsupport::ReadBytes(At(L"tree\\a.txt")));
    // Into its own sub-folder: refused instead of copying itself without end.
    helpers::CopyTree(engine_, At(L"tree"), At(L"tree\\copy"));
    EXPECT_FALSE(PathExists(At(L"tree\\copy")));
}

// Files from a read-only medium arrive writable; a copy that fails (a source another program holds
// without sharing) is reported.
TEST_F(FileHelpers, CopiesAreWritableAndFailuresReported) {
    MakeFiles({L"cd\\a.txt", L"cd\\sub\\b.txt", L"old\\a.txt"}, "data");
    for (const wchar_t* file : {L"cd\\a.txt", L"cd\\sub\\b.txt", L"old\\a.txt"})
        SetFileAttributesW(At(file).c_str(), FILE_ATTRIBUTE_READONLY);
    // The read-only sources must give writable copies, including over an existing read-only
    // destination. A missing source file counts as success for CopyOneFile, while a missing source
    // tree fails CopyTree.
    EXPECT_TRUE(helpers::CopyTree(engine_, At(L"cd"), At(L"copy")));
    EXPECT_TRUE(helpers::CopyOneFile(At(L"cd\\a.txt"), At(L"old\\a.txt"))); // over a read-only file
    for (const wchar_t* file : {L"copy\\a.txt", L"copy\\sub\\b.txt", L"old\\a.txt"}) {
        EXPECT_FALSE(GetFileAttributesW(At(file).c_str()) & FILE_ATTRIBUTE_READONLY)
            << testsupport::Narrow(file);
        EXPECT_TRUE(testsupport::WriteBytes(At(file), "edited")) << testsupport::Narrow(file);
    }
    EXPECT_TRUE(helpers::CopyOneFile(At(L"missing.txt"), At(L"nothing.txt"))); // nothing to copy

    // Share mode 0 denies other readers, so copying b.txt fails. CopyTree returns false but still
    // copies a.txt, so one failing file does not end the walk.
    HANDLE held =
        CreateFileW(At(L"cd\\sub\\b.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_FALSE(helpers::CopyTree(engine_, At(L"cd"), At(L"second")));
    EXPECT_TRUE(PathExists(At(L"second\\a.txt"))); // the rest is still copied
    EXPECT_FALSE(helpers::CopyOneFile(At(L"cd\\sub\\b.txt"), At(L"third.txt")));
    CloseHandle(held);
    EXPECT_FALSE(helpers::CopyTree(engine_, At(L"absent"), At(L"fourth")));
    for (const wchar_t* file : {L"cd\\a.txt", L"cd\\sub\\b.txt"})
        SetFileAttributesW(At(file).c_str(), FILE_ATTRIBUTE_NORMAL);
}

namespace {

// The Everyone entry of the folder's DACL: 0 when there is none, else its access mask; inheritance flags
// into *flags.
DWORD EveryoneAccess(const std::wstring& folder, DWORD* flags = nullptr) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    // dacl points into the buffer owned by sd, which is freed only after the loop.
    if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &sd) != ERROR_SUCCESS)
        return 0;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    DWORD mask = 0;
    if (AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
        for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
            ACCESS_ALLOWED_ACE* ace = nullptr;
            if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace)) ||
                ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE)
                continue;
            // SidStart is where the ACE's SID begins, so its address is the SID itself.
            if (EqualSid(reinterpret_cast<PSID>(&ace->SidStart), everyone)) {
                mask = ace->Mask;
                if (flags)
                    *flags = ace->Header.AceFlags;
            }
        }
        FreeSid(everyone);
    }
    LocalFree(sd);
    return mask;
}

} // namespace

TEST_F(FileHelpers, GrantEveryoneAccessAddsAnInheritedFullAccessEntryToAProductFolderOnly) {
    // The sample configuration names the product folders ("AppSubPathList").
    const std::wstring program = ProgramFolder();
    // ProgramFolder is saved first and restored at the end, because the test setup folder replaces
    // it for configuration lookups.
    SetProgramFolderForTesting(testsupport::MakeSetupFolder(L"grant_setup"));
    ASSERT_TRUE(helpers::CreatePath(At(L"Apps\\Parvel Mobile Suite")));
    ASSERT_TRUE(helpers::GrantEveryoneAccess(At(L"Apps\\Parvel Mobile Suite\\")));
    DWORD flags = 0;
    const DWORD mask = EveryoneAccess(At(L"Apps\\Parvel Mobile Suite"), &flags);
    // Only the two inherit bits are compared, so other flags such as INHERITED_ACE do not matter.
    // With both bits set, files and subfolders created later receive the entry.
    EXPECT_EQ(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
              flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE));
    // GENERIC_ALL as stored, or mapped to the file rights it stands for.
    const DWORD full = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
    EXPECT_TRUE(mask == GENERIC_ALL || (mask & full) == full) << std::hex << mask;

    // Never a parent, another folder, a root, or a folder that is not there.
    ASSERT_TRUE(helpers::CreatePath(At(L"shared")));
    // Each path is read before and after: GrantEveryoneAccess must return false and leave the
    // Everyone mask unchanged. The path ending in ".." names Apps by another spelling and is
    // refused too.
    for (const std::wstring& other : {At(L"Apps"), At(L"shared"), At(L"Apps\\Parvel Mobile Suite\\.."),
                                      std::wstring(L"C:\\"), At(L"no-such-folder\\Parvel")}) {
        const DWORD before = EveryoneAccess(other);
        EXPECT_FALSE(helpers::GrantEveryoneAccess(other)) << testsupport::Narrow(other);
        EXPECT_EQ(before, EveryoneAccess(other)) << testsupport::Narrow(other);
    }
    SetProgramFolderForTesting(program);
}
