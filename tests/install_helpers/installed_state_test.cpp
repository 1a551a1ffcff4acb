/*
 * Tests how the product's uninstall record is read. SetUp writes a GUID line into a copied setup
 * folder's configs.lua and points the program folder there, so the record's name comes from
 * configuration. TestRecord creates the record under that GUID, and each test sets its values.
 * IsAlreadyInstalled returns 1 or 0, GetInstalledPath and GetInstalledDisplayName return the
 * length read or 0, and each fills its out-string.
 */
#include "install/config/tiny_lua.h"
#include "install/engine/installed_state.h"
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

using testsupport::TestRecord;

namespace {

const wchar_t* kGuid = L"{7A3D52B8-1C6E-4F90-B2A7-5E84C1D09F3A}";

class InstalledState : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring folder = testsupport::MakeSetupFolder(L"state");
        testsupport::SetScriptLine(folder + L"configs\\configs.lua", "GUID",
                                   "GUID = \"" + testsupport::Narrow(kGuid) + "\"");
        SetProgramFolderForTesting(folder);
    }
    TestRecord record_{kGuid};
};

} // namespace

TEST_F(InstalledState, NoRecordMeansNotInstalled) {
    std::wstring version = L"x", path = L"x", name = L"x";
    // With no record, each reader returns 0. A record holding only DisplayName still counts as not
    // installed, because AppVersion is missing.
    EXPECT_EQ(0, IsAlreadyInstalled(version));
    EXPECT_EQ(0, GetInstalledPath(path));
    EXPECT_EQ(0, GetInstalledDisplayName(name));
    record_.SetString(L"DisplayName", L"Parvel Mobile Suite"); // a record without a version
    EXPECT_EQ(0, IsAlreadyInstalled(version));
}

TEST_F(InstalledState, ReadsTheRecordValues) {
    record_.SetString(L"AppVersion", L"2.3.0.108");
    const std::wstring location = L"C:\\Program Files\\Parvel Mobile Suite\\";
    record_.SetString(L"InstallLocation", location);
    record_.SetString(L"DisplayName", L"Parvel Mobile Suite");
    std::wstring version, path, name;
    EXPECT_EQ(1, IsAlreadyInstalled(version));
    EXPECT_EQ(L"2.3.0.108", version);
    EXPECT_EQ(static_cast<int>(location.size()), GetInstalledPath(path));
    EXPECT_EQ(location, path);
    // 19 is the character count of the display name, without a terminator.
    EXPECT_EQ(19, GetInstalledDisplayName(name));
    EXPECT_EQ(L"Parvel Mobile Suite", name);
}

TEST_F(InstalledState, LongValuesAreCutOffAtTheirLimits) {
    // Values of up to 255 characters are read whole. From 256 on, both out-strings come back empty
    // and GetInstalledPath returns 0, while IsAlreadyInstalled still returns 1. The same holds for
    // a value stored without a terminator.
    const struct {
        size_t chars;
        bool terminated;
        int installed, pathLength;
    } cases[] = {
        {255, true, 1, 255},  {256, true, 1, 0},  {300, true, 1, 0},
        {255, false, 1, 255}, {256, false, 1, 0}, // stored without a terminator: never read past the buffer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.chars) + (c.terminated ? " terminated" : " unterminated"));
        const std::wstring value(c.chars, L'v');
        record_.SetString(L"AppVersion", value, c.terminated);
        record_.SetString(L"InstallLocation", value, c.terminated);
        std::wstring version = L"x", path = L"x";
        EXPECT_EQ(c.installed, IsAlreadyInstalled(version));
        EXPECT_EQ(c.pathLength ? value : L"", version);
        EXPECT_EQ(c.pathLength, GetInstalledPath(path));
        EXPECT_EQ(c.pathLength ? value : L"", path);
    }
}

TEST_F(InstalledState, TheRecordIsNamedByTheConfiguration) {
    std::wstring key, guid;
    // The key and GUID come from configuration, and the GUID must equal the line written in SetUp.
    GetUninstallRecordNames(key, guid);
    EXPECT_EQ(testsupport::kUninstallKey, key);
    EXPECT_EQ(kGuid, guid);
}
