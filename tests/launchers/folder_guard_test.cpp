// The folder a DelSelf command line names, as the launcher judges it before anything is run.
#include "launchers/uninstall/folder_guard.h"
#include "launchers/uninstall/uninstall_env.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

struct GuardCase {
    const wchar_t* text;
    FolderVerdict verdict;
    const wchar_t* resolved; // on Remove
};

TEST(FolderGuard, JudgesTheFolderThatWouldReallyBeRemoved) {
    const GuardCase cases[] = {
        {L"C:\\Program Files\\Parvel", FolderVerdict::Remove, L"C:\\Program Files\\Parvel"},
        {L"C:\\Program Files\\Parvel Mobile Suite\\", FolderVerdict::Remove,
         L"C:\\Program Files\\Parvel Mobile Suite"},
        {L"C:\\Apps\\ParvelSuite\\.", FolderVerdict::Remove, L"C:\\Apps\\ParvelSuite"},
        {L"C:/Apps/Parvel", FolderVerdict::Remove, L"C:\\Apps\\Parvel"},
        {L"C:\\Apps\\Sub\\..\\Parvel", FolderVerdict::Remove, L"C:\\Apps\\Parvel"},
        {L"C:\\Parvel", FolderVerdict::Remove, L"C:\\Parvel"},
        {L"\\\\server\\share\\Parvel", FolderVerdict::Remove, L"\\\\server\\share\\Parvel"},
        // Only the last element counts: a folder inside or above a product folder is not one.
        {L"C:\\Program Files\\Parvel\\App", FolderVerdict::NotProduct, nullptr},
        {L"C:\\Users\\Someone", FolderVerdict::NotProduct, nullptr},
        {L"C:\\Parvel\\..\\Windows", FolderVerdict::NotProduct, nullptr},
        {L"C:\\Parvel\\..\\..", FolderVerdict::NotProduct, nullptr},
        {L"C:\\parvel", FolderVerdict::NotProduct, nullptr},
        {L"C:\\MyParvel", FolderVerdict::NotProduct, nullptr},
        {L"C:\\", FolderVerdict::NotProduct, nullptr},
        // A server or share name is a root, not a product folder: rmdir would empty a whole share.
        {L"\\\\Parvel\\share", FolderVerdict::NotProduct, nullptr},
        {L"\\\\server\\Parvel", FolderVerdict::NotProduct, nullptr},
        {L"\\\\server\\Parvel\\", FolderVerdict::NotProduct, nullptr},
        {L"\\\\Parvel\\share\\Parvel", FolderVerdict::Remove, L"\\\\Parvel\\share\\Parvel"},
        // Resolved against whatever the current folder happens to be.
        {L"Parvel", FolderVerdict::NotAbsolute, nullptr},
        {L"..\\Parvel", FolderVerdict::NotAbsolute, nullptr},
        {L"\\Parvel", FolderVerdict::NotAbsolute, nullptr},
        {L"C:Parvel", FolderVerdict::NotAbsolute, nullptr},
        {L"\\\\?\\C:\\Parvel", FolderVerdict::UnsafeText, nullptr},
        {L"\\\\.\\C:\\Parvel", FolderVerdict::NotAbsolute, nullptr},
        // cmd syntax, expansions and wildcards.
        {L"C:\\Parvel\" & rmdir /S /Q \"C:\\Windows", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parvel & del C:\\x", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parvel | x", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parvel > C:\\x", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parvel < C:\\x", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parvel^", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parvel%WINDIR%", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parvel!WINDIR!", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parvel*", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parve?", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parvel\r\nrmdir C:\\x", FolderVerdict::UnsafeText, nullptr},
        // The split leaves the ';' on a folder that was followed by more text.
        {L"C:\\Parvel;", FolderVerdict::MultipleParts, nullptr},
    };
    for (const GuardCase& c : cases) {
        std::wstring resolved = L"stale";
        EXPECT_EQ(c.verdict, CheckFolderText(c.text, resolved)) << c.text;
        EXPECT_EQ(c.resolved ? c.resolved : L"", resolved);
    }
}

// Named like a product folder is not enough: only a folder that holds the copy's own Uninstall folder
// (launcher and installer) is an installed copy. A user's folder "Parvelina" must survive.
TEST(FolderGuard, RemovesOnlyAnInstalledCopy) {
    wchar_t temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring base = std::wstring(temp) + L"folder_guard_copy";
    const std::wstring copy = base + L"\\Parvel Mobile Suite";
    const std::wstring profile = base + L"\\Parvelina";
    for (const std::wstring& f : {base, copy, copy + L"\\Uninstall", profile, profile + L"\\Documents"})
        CreateDirectoryW(f.c_str(), nullptr);
    auto touch = [](const std::wstring& file) {
        HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        CloseHandle(h);
    };
    touch(copy + L"\\Uninstall\\install.exe");
    std::wstring resolved;
    EXPECT_EQ(FolderVerdict::NotInstalledCopy, CheckFolderToRemove(copy, resolved)); // launcher missing
    EXPECT_EQ(L"", resolved);
    touch(copy + L"\\Uninstall\\Uninstall.exe");
    EXPECT_EQ(FolderVerdict::Remove, CheckFolderToRemove(copy, resolved));
    EXPECT_EQ(copy, resolved);
    EXPECT_EQ(FolderVerdict::NotInstalledCopy, CheckFolderToRemove(profile, resolved));
    EXPECT_EQ(FolderVerdict::NotInstalledCopy, CheckFolderToRemove(base + L"\\ParvelGone", resolved));
    for (const std::wstring& f : {copy + L"\\Uninstall\\install.exe", copy + L"\\Uninstall\\Uninstall.exe"})
        DeleteFileW(f.c_str());
    for (const std::wstring& f : {copy + L"\\Uninstall", copy, profile + L"\\Documents", profile, base})
        RemoveDirectoryW(f.c_str());
}

TEST(DelSelfTokens, SplitAfterEachSemicolonKeepingAtMostFour) {
    using Tokens = std::array<std::wstring, 4>;
    EXPECT_EQ((Tokens{L"DelSelf;", L"C:\\Parvel", L"", L""}),
              UninstallEnv::SplitTokens(L"DelSelf;C:\\Parvel"));
    EXPECT_EQ((Tokens{L"DelSelf;", L"", L"", L""}), UninstallEnv::SplitTokens(L"DelSelf;"));
    EXPECT_EQ((Tokens{L"DelSelf", L"", L"", L""}), UninstallEnv::SplitTokens(L"DelSelf"));
    EXPECT_EQ((Tokens{L"DelSelf;", L"C:\\a;", L"b;", L";"}),
              UninstallEnv::SplitTokens(L"DelSelf;C:\\a;b;;c"));
}

} // namespace
