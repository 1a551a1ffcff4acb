// Shortcuts follow the option bits, and removal only ever takes the product's own names.
#include "tests/install_engine/engine_fixture.h"

#include "install/app/run_state.h"
#include "common/text.h"

#include <shlobj.h>

using namespace enginetest;

namespace {

// Returns the shared Start menu programs folder with a trailing backslash, so a product or link
// name can be appended directly.
std::wstring CommonPrograms() {
    return ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\";
}
// Shared desktop folder, also with a trailing backslash, for the same direct joining as the
// programs folder.
std::wstring CommonDesktop() {
    return ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\";
}

// Unlike the settings fixture, no payload tree is copied: each test builds its own InstallEngine
// and only points it at root_.
class Shortcuts : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        root_ = scratch_ + L"Parvel\\";
    }
    std::wstring root_;
};

// Each case pairs option bits and an m_SO_flag value with the three shortcuts expected; for
// example kOptStartMenuShortcuts with flag 8 expects the program link but no Uninstall.lnk, and
// the launch, driver and backup bits alone expect nothing.
TEST_F(Shortcuts, OnlyTheAskedForShortcutsAreMade) {
    struct Case {
        unsigned options;
        int soFlag;
        bool program, uninstall, desktop;
    };
    const Case cases[] = {
        {0, 0, false, false, false},
        {kOptStartMenuShortcuts, 0, true, true, false},
        {kOptDesktopShortcut, 0, false, false, true},
        {kOptStartMenuShortcuts | kOptDesktopShortcut, 0, true, true, true},
        {kOptStartMenuShortcuts, 8, true, false, false}, // Windows 8: no uninstall shortcut
        {kOptLaunchAfterInstall | kOptRemoveDrivers | kOptBackupSettings, 0, false, false, false},
    };
    // Start menu shortcuts are expected in a folder named after kProduct under the shared programs
    // folder.
    const std::wstring folder = CommonPrograms() + kProduct + L"\\";
    for (const Case& c : cases) {
        // Cleared before every case so that links left by an earlier case cannot satisfy a later
        // expectation.
        CleanMachine();
        InstallEngine engine;
        engine.m_dst_path = root_;
        engine.m_options = c.options;
        engine.m_SO_flag = c.soFlag;
        EXPECT_TRUE(engine.CreateShortcuts());
        // The label reads like "0/8" (options, then flag) so a failing case can be told apart.
        const std::string label = std::to_string(c.options) + "/" + std::to_string(c.soFlag);
        // The folder must exist exactly when either Start menu link is expected; with options 0 it
        // must not be created at all.
        EXPECT_EQ(c.program || c.uninstall, FolderExists(folder)) << label;
        EXPECT_EQ(c.program, FileExists(folder + kLinkName)) << label;
        EXPECT_EQ(c.uninstall, FileExists(folder + L"Uninstall.lnk")) << label;
        EXPECT_EQ(c.desktop, FileExists(CommonDesktop() + kLinkName)) << label;
    }
}

TEST_F(Shortcuts, RemovalTakesCurrentAndRecordedNames) {
    const std::wstring old = L"Parvel Suite Old";
    // Seeds the shared and per-user programs folders with a folder under both the current and the
    // recorded name, each holding a dummy link, and both desktops with a link under each name.
    for (const std::wstring& programs : {CommonPrograms(), ShellFolder(CSIDL_PROGRAMS) + L"\\"}) {
        for (const std::wstring& name : {std::wstring(kProduct), old}) {
            CreateDirectoryW((programs + name).c_str(), nullptr);
            WriteBytes(programs + name + L"\\x.lnk", "link");
        }
    }
    const std::wstring userDesktop = ShellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\";
    for (const std::wstring& desktop : {CommonDesktop(), userDesktop}) {
        WriteBytes(desktop + kLinkName, "link");
        WriteBytes(desktop + old + L".lnk", "link");
    }

    InstallFlag = 3;
    InstallEngine engine;
    // The recorded name that removal must look up besides the current product name.
    engine.m_installed_name = old;
    EXPECT_TRUE(engine.RemoveShortcuts());
    EXPECT_FALSE(FolderExists(CommonPrograms() + kProduct));
    EXPECT_FALSE(FolderExists(CommonPrograms() + old));
    EXPECT_FALSE(FolderExists(ShellFolder(CSIDL_PROGRAMS) + L"\\" + old));
    EXPECT_FALSE(FileExists(CommonDesktop() + kLinkName));
    EXPECT_FALSE(FileExists(CommonDesktop() + old + L".lnk"));
    EXPECT_FALSE(FileExists(userDesktop + old + L".lnk"));
    // With a recorded name, the user's folders are looked up under it only.
    EXPECT_TRUE(FolderExists(ShellFolder(CSIDL_PROGRAMS) + L"\\" + kProduct));
    EXPECT_TRUE(FileExists(userDesktop + kLinkName));
}

// A recorded or configured name is joined to folders every program shares: one that is empty or climbs
// out of them must not remove the shared folder or anything beside the product's own entries.
TEST_F(Shortcuts, NamesThatLeaveTheShellFolderAreNotRemoved) {
    // A folder and a desktop link beside the product's own entries; every case must leave both in
    // place.
    const std::wstring sentinel = CommonPrograms() + L"CompanionSentinel";
    CreateDirectoryW(sentinel.c_str(), nullptr);
    WriteBytes(sentinel + L"\\keep.lnk", "someone else's");
    WriteBytes(CommonDesktop() + L"CompanionSentinel.lnk", "someone else's");
    struct Case {
        const char* config;
        std::wstring recorded;
    };
    // The cases give an empty or climbing AppSubPath in the configuration, or recorded names such
    // as "..", "..\\Programs" and ".", the last with an empty AppLinkName.
    const Case cases[] = {
        {"AppSubPath = \"\"", L""},
        {"AppSubPath = \"..\"", L""},
        {"AppSubPath = \"x\\\\..\\\\..\"", L""},
        {"", L".."},
        {"", L"..\\Programs"},
        {"AppLinkName = \"\"", L"."},
    };
    for (const Case& c : cases) {
        Configure(c.config);
        InstallFlag = 3;
        InstallEngine engine;
        engine.m_installed_name = c.recorded;
        // Its result is not checked: these cases only require that the sentinels survive.
        engine.RemoveShortcuts();
        EXPECT_TRUE(FileExists(sentinel + L"\\keep.lnk")) << c.config << text::WideToUtf8(c.recorded);
        EXPECT_TRUE(FileExists(CommonDesktop() + L"CompanionSentinel.lnk"))
            << c.config << text::WideToUtf8(c.recorded);
    }
    // The sentinels sit in shared folders outside the scratch area, so they are removed here by
    // hand.
    RemoveTree(sentinel);
    RemoveTree(CommonDesktop() + L"CompanionSentinel.lnk");
}

} // namespace
