// Destination folder handling: how typed and recorded folders become the engine's paths, and which
// ones are refused.
#include "tests/install_engine/engine_fixture.h"

#include "install/app/run_state.h"
#include "install/config/tiny_lua.h"

using namespace enginetest;

namespace {

class DestinationPath : public EngineTest {};

TEST_F(DestinationPath, FreshInstallFolderGetsTheProductSubFolderOnce) {
    const std::wstring sub = std::wstring(kProduct) + L"\\";
    const std::wstring longPath = L"C:\\" + std::wstring(147, L'a'); // 150 characters
    struct Case {
        std::wstring typed;
        std::wstring destination;
        int result;
    };
    const Case cases[] = {
        {L"C:\\Program Files", L"C:\\Program Files\\" + sub, kPathAccepted},
        {L"C:\\Program Files\\" + std::wstring(kProduct), L"C:\\Program Files\\" + sub, kPathAccepted},
        {L"C:\\Program Files\\" + sub, L"C:\\Program Files\\" + sub, kPathAccepted},
        {L"C:", L"C:\\" + sub, kPathAccepted},
        {L"C:older\\name", L"C:\\older\\" + sub, kPathAccepted},
        {longPath, longPath.substr(0, 130) + L"\\" + sub, kPathAccepted},
    };
    for (const Case& c : cases) {
        InstallEngine engine;
        std::wstring path = c.typed;
        EXPECT_EQ(c.result, engine.SetDstPath(path)) << WideToUtf8(c.typed);
        EXPECT_EQ(c.destination, engine.m_dst_path) << WideToUtf8(c.typed);
        EXPECT_EQ(setup_, engine.m_src_path);
    }
}

TEST_F(DestinationPath, RefusedFolders) {
    struct Case {
        int mode;
        std::wstring path;
    };
    const Case cases[] = {
        {1, L""},
        {1, L"C:\\a|b"},
        // The setup folder and the payload are copied into the destination: never into themselves.
        {1, setup_},
        {1, data_ + L"Bin"},
        // A recorded folder must end with one of the product's folder names.
        {2, L"C:\\Program Files\\Other Product\\"},
        {2, L"C:\\Program Files\\"},
    };
    for (const Case& c : cases) {
        InstallFlag = c.mode;
        InstallEngine engine;
        std::wstring path = c.path;
        EXPECT_EQ(kPathInvalid, engine.SetDstPath(path)) << c.mode << " " << WideToUtf8(c.path);
    }
}

TEST_F(DestinationPath, RecordedFolderIsTakenAsItIs) {
    for (int mode : {2, 3}) {
        InstallFlag = mode;
        InstallEngine engine;
        std::wstring path = L"C:\\Program Files\\ParvelSuite";
        EXPECT_EQ(kPathAccepted, engine.SetDstPath(path)) << mode;
        EXPECT_EQ(L"C:\\Program Files\\ParvelSuite\\", engine.m_dst_path);
        EXPECT_EQ(setup_, engine.m_src_path);
    }
}

TEST_F(DestinationPath, UninstallModeUsesAWorkFolderUnderTheGivenFolder) {
    InstallFlag = 0;
    const std::wstring program = scratch_ + L"Root\\Uninstall\\";
    CreateDirectoryW((scratch_ + L"Root").c_str(), nullptr);
    CopyFolder(setup_, program);
    SetProgramFolderForTesting(program);
    InstallEngine engine;
    std::wstring temp = scratch_ + L"Temp";
    ASSERT_EQ(kPathAccepted, engine.SetDstPath(temp));
    EXPECT_EQ(scratch_ + L"Temp\\" + kGuid + L"\\", engine.m_dst_path);
    EXPECT_TRUE(FolderExists(engine.m_dst_path));
    EXPECT_EQ(scratch_ + L"Root\\", engine.m_src_path);

    // Started from any other folder there is no install root (so nothing will be removed).
    const std::wstring elsewhere = scratch_ + L"Parvel\\abcdefghi\\";
    CreateDirectoryW((scratch_ + L"Parvel").c_str(), nullptr);
    CopyFolder(setup_, elsewhere);
    SetProgramFolderForTesting(elsewhere);
    InstallEngine other;
    ASSERT_EQ(kPathAccepted, other.SetDstPath(temp));
    EXPECT_TRUE(other.m_src_path.empty());
    other.clear_dir();
    EXPECT_TRUE(FolderExists(elsewhere));
}

TEST_F(DestinationPath, CheckPathJudgesTypedText) {
    struct Case {
        std::wstring typed;
        int result;
    };
    const Case cases[] = {
        {L"", kPathInvalid},
        {L"C:\\Program Files\\a|b", kPathInvalid},
        {L"C:\\dir?\\x", kPathInvalid},
        {L"C:\\a<b>", kPathInvalid},
        {L"C:\\Program Files", kPathAccepted}, // an existing folder is fine
        {L"C:\\Program Files\\" + std::wstring(kProduct) + L"\\", kPathAccepted},
        {L"C:\\" + std::wstring(300, L'x'),
         kPathAccepted}, // long text is not cut and does not break the check
    };
    InstallEngine engine;
    for (const Case& c : cases) {
        std::wstring path = c.typed;
        EXPECT_EQ(c.result, engine.CheckPath(path)) << WideToUtf8(c.typed);
        if (!c.typed.empty()) {
            EXPECT_EQ(L'\\', path.back());
        }
    }
    EXPECT_TRUE(engine.m_dst_path.empty());
}

} // namespace
