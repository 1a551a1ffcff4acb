// The folder a DelSelf command line names, as the launcher judges it before anything is run.
#include "launchers/uninstall/folder_guard.h"
#include "launchers/uninstall/uninstall_env.h"

#include <gtest/gtest.h>

namespace {

struct GuardCase {
    const wchar_t* text;
    FolderVerdict verdict;
    const wchar_t* resolved; // on Remove
};

TEST(FolderGuard, JudgesTheFolderThatWouldReallyBeRemoved) {
    const GuardCase cases[] = {
        {L"C:\\Program Files\\Parvel\\App", FolderVerdict::Remove, L"C:\\Program Files\\Parvel\\App"},
        {L"C:\\Program Files\\Parvel\\App\\", FolderVerdict::Remove, L"C:\\Program Files\\Parvel\\App"},
        {L"C:\\Parvel Suite\\App\\.", FolderVerdict::Remove, L"C:\\Parvel Suite\\App"},
        {L"C:/Parvel/App", FolderVerdict::Remove, L"C:\\Parvel\\App"},
        {L"C:\\Parvel\\Sub\\..\\App", FolderVerdict::Remove, L"C:\\Parvel\\App"},
        {L"\\\\server\\share\\Parvel\\App", FolderVerdict::Remove, L"\\\\server\\share\\Parvel\\App"},
        // The text names a product folder, the path does not.
        {L"C:\\Parvel\\..\\Windows", FolderVerdict::NotProduct, nullptr},
        {L"C:\\Parvel\\..\\..", FolderVerdict::NotProduct, nullptr},
        {L"C:\\Parvel\\App\\..\\..\\Users", FolderVerdict::NotProduct, nullptr},
        {L"C:\\parvel\\App", FolderVerdict::NotProduct, nullptr},
        {L"C:\\Program Files\\App", FolderVerdict::NotProduct, nullptr},
        {L"C:\\MyParvel\\App", FolderVerdict::NotProduct, nullptr},
        // Resolved against whatever the current folder happens to be.
        {L"Parvel\\App", FolderVerdict::NotAbsolute, nullptr},
        {L"..\\Parvel", FolderVerdict::NotAbsolute, nullptr},
        {L"\\Parvel\\App", FolderVerdict::NotAbsolute, nullptr},
        {L"C:Parvel\\App", FolderVerdict::NotAbsolute, nullptr},
        {L"\\\\?\\C:\\Parvel\\App", FolderVerdict::UnsafeText, nullptr},
        {L"\\\\.\\C:\\Parvel\\App", FolderVerdict::NotAbsolute, nullptr},
        // cmd syntax, expansions and wildcards.
        {L"C:\\Parvel\\App\" & rmdir /S /Q \"C:\\Windows", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parvel\\App & del C:\\x", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parvel\\App | x", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parvel\\App > C:\\x", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parvel\\App < C:\\x", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parvel\\App^", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parvel\\%WINDIR%", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parvel\\!WINDIR!", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parvel\\*", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parvel\\Ap?", FolderVerdict::UnsafeText, nullptr},
        {L"C:\\Parvel\\App\r\nrmdir C:\\x", FolderVerdict::UnsafeText, nullptr},
        // The split leaves the ';' on a folder that was followed by more text.
        {L"C:\\Parvel\\App;", FolderVerdict::MultipleParts, nullptr},
    };
    for (const GuardCase& c : cases) {
        std::wstring resolved = L"stale";
        EXPECT_EQ(c.verdict, CheckFolderToRemove(c.text, resolved)) << c.text;
        EXPECT_EQ(c.resolved ? c.resolved : L"", resolved);
    }
}

TEST(DelSelfTokens, SplitAfterEachSemicolonKeepingAtMostFour) {
    using Tokens = std::array<std::wstring, 4>;
    EXPECT_EQ((Tokens{L"DelSelf;", L"C:\\Parvel\\App", L"", L""}),
              UninstallEnv::SplitTokens(L"DelSelf;C:\\Parvel\\App"));
    EXPECT_EQ((Tokens{L"DelSelf;", L"", L"", L""}), UninstallEnv::SplitTokens(L"DelSelf;"));
    EXPECT_EQ((Tokens{L"DelSelf", L"", L"", L""}), UninstallEnv::SplitTokens(L"DelSelf"));
    EXPECT_EQ((Tokens{L"DelSelf;", L"C:\\a;", L"b;", L";"}),
              UninstallEnv::SplitTokens(L"DelSelf;C:\\a;b;;c"));
}

} // namespace
