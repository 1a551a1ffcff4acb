// Destination folder handling: how typed and recorded folders become the engine's paths, and which
// ones are refused.
#include "tests/install_engine/engine_fixture.h"

#include "install/app/run_state.h"
#include "install/config/tiny_lua.h"
#include "install/engine/destination_rule.h"
#include "common/text.h"

using namespace enginetest;

namespace {

// An empty subclass, so these tests run in EngineTest's scratch copy, whose setup folder is the
// program folder.
class DestinationPath : public EngineTest {};

// In mode 1 the product folder is appended unless the typed text already ends with it, with or
// without a backslash, and a bare drive gets its backslash first. Let K be kMaxDestinationChars
// and S be sub.size(). Then longest has K - S characters, so longest plus a backslash plus sub is
// K + 1 long, and exactly K without its final backslash; one more b is refused.
TEST_F(DestinationPath, FreshInstallFolderGetsTheProductSubFolderOnce) {
    const std::wstring sub = std::wstring(kProduct) + L"\\";
    // The longest folder the rule takes: the product folder (without its backslash) 150 characters.
    const std::wstring longest = L"C:\\" + std::wstring(kMaxDestinationChars - 4 - sub.size() + 1, L'a');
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
        {longest, longest + L"\\" + sub, kPathAccepted},
        // Refused, never cut and never resolved against the current drive or folder.
        {longest + L"b", longest + L"b\\" + sub, kPathInvalid},
        {L"C:older\\name", L"C:older\\name\\" + sub, kPathInvalid},
        {L"\\older\\name", L"\\older\\name\\" + sub, kPathInvalid},
        {L"older\\name", L"older\\name\\" + sub, kPathInvalid},
    };
    for (const Case& c : cases) {
        InstallEngine engine;
        std::wstring path = c.typed;
        // In every case here, m_dst_path is set even when the path is refused, and m_src_path is
        // the program folder.
        EXPECT_EQ(c.result, engine.SetDstPath(path)) << text::WideToUtf8(c.typed);
        EXPECT_EQ(c.destination, engine.m_dst_path) << text::WideToUtf8(c.typed);
        EXPECT_EQ(setup_, engine.m_src_path);
    }
}

// InstallFlag is a global, so each case sets it before the engine is built. Mode 2 cases are
// judged as recorded folders, and the others as typed folders.
TEST_F(DestinationPath, RefusedFolders) {
    struct Case {
        int mode;
        std::wstring path;
        DestinationVerdict verdict;
    };
    const Case cases[] = {
        {1, L"", DestinationVerdict::Empty},
        {1, L"C:\\a|b", DestinationVerdict::UnsafeCharacter},
        {1, L"C:\\Tools & Apps 100%", DestinationVerdict::UnsafeCharacter},
        {1, L"C:\\a:b", DestinationVerdict::InvalidCharacter},
        {1, L"\\\\?\\C:\\Apps", DestinationVerdict::UnsafeCharacter},
        {1, L"C:\\a\\\\b", DestinationVerdict::BadElement},
        {1, L"C:\\a\\..\\b", DestinationVerdict::BadElement},
        // The setup folder and the payload are copied into the destination: never into themselves.
        {1, setup_, DestinationVerdict::InsideSetup},
        {1, data_ + L"Bin", DestinationVerdict::InsideSetup},
        // A drive without free space, and one that does not exist.
        {1, L"Q:\\Apps", DestinationVerdict::NoSpace},
        {1, L"B:\\Apps", DestinationVerdict::NoSpaceInfo},
        // A recorded folder must end with one of the product's folder names.
        {2, L"C:\\Program Files\\Other Product\\", DestinationVerdict::NotProductFolder},
        {2, L"C:\\Program Files\\", DestinationVerdict::NotProductFolder},
        {2, L"C:\\", DestinationVerdict::NoFolderBelowRoot},
        {2, L"\\Program Files\\Parvel\\", DestinationVerdict::NotFullyQualified},
    };
    for (const Case& c : cases) {
        InstallFlag = c.mode;
        InstallEngine engine;
        std::wstring path = c.path;
        // NoSpace and NoSpaceInfo have return codes of their own, and every other verdict gives
        // kPathInvalid; m_refusal keeps the exact verdict either way.
        const int expected = c.verdict == DestinationVerdict::NoSpace       ? kPathNoSpace
                             : c.verdict == DestinationVerdict::NoSpaceInfo ? kPathNoSpaceInfo
                                                                            : kPathInvalid;
        EXPECT_EQ(expected, engine.SetDstPath(path)) << c.mode << " " << text::WideToUtf8(c.path);
        EXPECT_EQ(c.verdict, engine.m_refusal) << c.mode << " " << text::WideToUtf8(c.path);
    }
}

struct RuleCase {
    const wchar_t* folder;
    DestinationVerdict verdict;
};

// The rule on its own, as the gate, the options page and SetDstPath apply it.
TEST(DestinationRule, JudgesTheProductFolderText) {
    // The last element must equal one of these names exactly, case included: C:\Parvel passes,
    // while C:\parvel and C:\MyParvel are refused.
    const std::vector<std::wstring> names = {L"Parvel Mobile Suite", L"Parvel"};
    const RuleCase cases[] = {
        {L"C:\\Program Files\\Parvel Mobile Suite", DestinationVerdict::Accepted},
        {L"C:\\Program Files\\Parvel Mobile Suite\\", DestinationVerdict::Accepted},
        {L"C:\\Parvel", DestinationVerdict::Accepted},
        {L"\\\\server\\share\\Apps\\Parvel", DestinationVerdict::Accepted},
        {L"", DestinationVerdict::Empty},
        {L"Parvel", DestinationVerdict::NotFullyQualified},
        {L"\\Parvel", DestinationVerdict::NotFullyQualified},
        {L"C:Parvel", DestinationVerdict::NotFullyQualified},
        {L"C:/Apps/Parvel", DestinationVerdict::NotFullyQualified},
        {L"\\\\server\\Parvel", DestinationVerdict::NoFolderBelowRoot},
        {L"C:\\", DestinationVerdict::NoFolderBelowRoot},
        {L"C:\\Apps\\\\Parvel", DestinationVerdict::BadElement},
        {L"C:\\Apps\\.\\Parvel", DestinationVerdict::BadElement},
        {L"C:\\Apps.\\Parvel", DestinationVerdict::BadElement},
        {L"C:\\Apps \\Parvel", DestinationVerdict::BadElement},
        {L"C:\\Tools & Apps\\Parvel", DestinationVerdict::UnsafeCharacter},
        {L"C:\\100%\\Parvel", DestinationVerdict::UnsafeCharacter},
        {L"C:\\Hi!\\Parvel", DestinationVerdict::UnsafeCharacter},
        {L"C:\\a^b\\Parvel", DestinationVerdict::UnsafeCharacter},
        {L"C:\\a:b\\Parvel", DestinationVerdict::InvalidCharacter},
        {L"C:\\Program Files", DestinationVerdict::NotProductFolder},
        {L"C:\\MyParvel", DestinationVerdict::NotProductFolder},
        {L"C:\\parvel", DestinationVerdict::NotProductFolder},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(c.verdict, JudgeDestination(c.folder, names)) << text::WideToUtf8(c.folder);
    // atLimit is 3 characters for C:\, K - 10 a's and 7 for \Parvel, exactly K. Replacing "C:"
    // with "C:\b" adds a folder b and two characters, so the path becomes too long.
    const std::wstring atLimit = L"C:\\" + std::wstring(kMaxDestinationChars - 10, L'a') + L"\\Parvel";
    ASSERT_EQ(kMaxDestinationChars, atLimit.size());
    EXPECT_EQ(DestinationVerdict::Accepted, JudgeDestination(atLimit, names));
    EXPECT_EQ(DestinationVerdict::TooLong, JudgeDestination(L"C:\\b" + atLimit.substr(2), names));
}

// In modes 2 and 3 the recorded folder is taken as given plus a trailing backslash, with no
// product folder appended.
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

// In mode 0 the given folder gets a subfolder named after the GUID as work folder, and it is
// created at once. Run from Root\Uninstall\, the install root is Root\.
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
    // With no install root, clear_dir must leave the program folder in place.
    other.clear_dir();
    EXPECT_TRUE(FolderExists(elsewhere));
}

// CheckPath and JudgeTypedPath must agree on the same typed text. CheckPath also ends non-empty
// text with a backslash, even when the text is refused, and it never fills m_dst_path.
TEST_F(DestinationPath, CheckPathJudgesTypedText) {
    struct Case {
        std::wstring typed;
        DestinationVerdict verdict;
    };
    const Case cases[] = {
        {L"", DestinationVerdict::Empty},
        {L"C:\\Program Files\\a|b", DestinationVerdict::UnsafeCharacter},
        {L"C:\\dir?\\x", DestinationVerdict::UnsafeCharacter},
        {L"C:\\a<b>", DestinationVerdict::UnsafeCharacter},
        {L"C:\\Tools & Apps", DestinationVerdict::UnsafeCharacter},
        {L"relative", DestinationVerdict::NotFullyQualified},
        {L"C:\\Program Files", DestinationVerdict::Accepted}, // an existing folder is fine
        {L"C:\\Program Files\\" + std::wstring(kProduct) + L"\\", DestinationVerdict::Accepted},
        {L"C:\\" + std::wstring(300, L'x'), DestinationVerdict::TooLong}, // judged whole, not cut
        {L"Q:\\Apps", DestinationVerdict::NoSpace},
    };
    InstallEngine engine;
    for (const Case& c : cases) {
        std::wstring path = c.typed;
        const int code = engine.CheckPath(path);
        // JudgeTypedPath receives the text as typed, since CheckPath may already have rewritten
        // path.
        EXPECT_EQ(c.verdict, engine.JudgeTypedPath(c.typed)) << text::WideToUtf8(c.typed);
        EXPECT_EQ(c.verdict == DestinationVerdict::Accepted  ? kPathAccepted
                  : c.verdict == DestinationVerdict::NoSpace ? kPathNoSpace
                                                             : kPathInvalid,
                  code)
            << text::WideToUtf8(c.typed);
        if (!c.typed.empty()) {
            EXPECT_EQ(L'\\', path.back());
        }
    }
    EXPECT_TRUE(engine.m_dst_path.empty());
}

} // namespace
