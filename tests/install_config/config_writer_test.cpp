/*
 * Tests SaveConfigValue on a per-test copy of the sample setup folder, reading values back through
 * GetConfigs. The fixture points the program folder at that copy and keeps the original bytes, so
 * each test can check that a save changed exactly one line, kept the file's line endings, or left
 * the file byte for byte unchanged when it failed.
 */
#include "install/config/tiny_lua.h"
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Splits on '\n' only, so a '\r' stays at the end of its line. A last line without a newline is
// still returned, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Writes into a real copy of the sample configuration, read back through the bridge.
class ConfigWriter : public ::testing::Test {
protected:
    // Read sees config_ only because the program folder is pointed at this copy first. The
    // assertion stops a test that has no original to compare against.
    void SetUp() override {
        folder_ = testsupport::MakeSetupFolder(L"writer");
        SetProgramFolderForTesting(folder_);
        config_ = folder_ + L"configs\\configs.lua";
        original_ = testsupport::ReadBytes(config_);
        ASSERT_FALSE(original_.empty());
    }
    std::wstring Read(const wchar_t* key) {
        std::wstring out = L"<missing>";
        GetConfigs(out, key);
        return out;
    }
    std::wstring folder_;
    std::wstring config_;
    std::string original_;
};

} // namespace

// Saving a new value and then the old one checks that exactly one line differs and that the writer
// reproduces the rest of the file without reformatting it.
TEST_F(ConfigWriter, RewritesOnlyTheAssignmentOfTheKey) {
    ASSERT_TRUE(SaveConfigValue(L"Current_Language", L"fr", config_));
    EXPECT_EQ(L"fr", Read(L"Current_Language"));
    EXPECT_EQ(L"Parvel Mobile Suite", Read(L"SoftwareName"));

    const std::vector<std::string> before = Lines(original_);
    const std::vector<std::string> after = Lines(testsupport::ReadBytes(config_));
    ASSERT_EQ(before.size(), after.size());
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i])
            continue;
        ++changed;
        EXPECT_EQ("Current_Language = \"en\"", before[i]);
        EXPECT_EQ("Current_Language = \"fr\"", after[i]);
    }
    EXPECT_EQ(1, changed);

    // Writing the old value back restores the file byte for byte.
    ASSERT_TRUE(SaveConfigValue(L"Current_Language", L"en", config_));
    EXPECT_EQ(original_, testsupport::ReadBytes(config_));
}

// The seeded text uses CRLF and has no final newline. The writer ends B's line with CRLF, appends
// the missing key with CRLF, and a later rewrite of B keeps those endings.
TEST_F(ConfigWriter, AddsAMissingKeyAndKeepsLineEndings) {
    testsupport::WriteBytes(config_, "A = \"1\"\r\nB = \"2\"");
    ASSERT_TRUE(SaveConfigValue(L"Current_Language", L"tr", config_));
    EXPECT_EQ("A = \"1\"\r\nB = \"2\"\r\nCurrent_Language = \"tr\"\r\n", testsupport::ReadBytes(config_));
    EXPECT_EQ(L"tr", Read(L"Current_Language"));
    ASSERT_TRUE(SaveConfigValue(L"B", L"3", config_));
    EXPECT_EQ("A = \"1\"\r\nB = \"3\"\r\nCurrent_Language = \"tr\"\r\n", testsupport::ReadBytes(config_));
}

// Each value must be escaped in a Lua string, could end a long string, or looks like a comment.
// Reading SoftwareName afterwards shows the whole script still runs.
TEST_F(ConfigWriter, AwkwardValuesSurviveTheRoundTrip) {
    const std::wstring values[] = {L"", L"quote \" and back\\slash", L"two\nlines\ttab",
                                   L"\u4E2D\u6587 \u0441\u043B\u043E\u0432\u043E", L"]] [[ -- not a comment"};
    for (const std::wstring& value : values) {
        ASSERT_TRUE(SaveConfigValue(L"Publisher", value, config_));
        EXPECT_EQ(value, Read(L"Publisher"));
        EXPECT_EQ(L"Parvel Mobile Suite", Read(L"SoftwareName")); // the script still runs
    }
}

// A long-bracket value spans two lines, so the writer returns false and the file stays as it was.
TEST_F(ConfigWriter, AnAssignmentOverSeveralLinesIsLeftAloneRatherThanBroken) {
    const std::string text = "A = \"1\"\nLong = [[first\nsecond]]\nB = \"2\"\n";
    testsupport::WriteBytes(config_, text);
    EXPECT_FALSE(SaveConfigValue(L"Long", L"short", config_));
    EXPECT_EQ(text, testsupport::ReadBytes(config_));
    EXPECT_EQ(L"2", Read(L"B"));
}

// Each failure must return false and leave config_ intact: a folder on the temporary name, a
// missing target file that must not be created, a key that is no name, and a missing
// setconfigvalue.lua.
TEST_F(ConfigWriter, FailuresAreReportedAndLeaveTheFileWhole) {
    // A folder where the writer's temporary file would go makes the write fail before anything moves.
    const std::wstring blocker = config_ + L".new";
    ASSERT_TRUE(CreateDirectoryW(blocker.c_str(), nullptr));
    EXPECT_FALSE(SaveConfigValue(L"Current_Language", L"ru", config_));
    EXPECT_EQ(original_, testsupport::ReadBytes(config_));
    RemoveDirectoryW(blocker.c_str());

    EXPECT_FALSE(SaveConfigValue(L"Current_Language", L"ru", folder_ + L"configs\\missing.lua"));
    EXPECT_FALSE(testsupport::PathExists(folder_ + L"configs\\missing.lua"));
    EXPECT_FALSE(SaveConfigValue(L"not a key", L"x", config_));
    EXPECT_EQ(original_, testsupport::ReadBytes(config_));

    DeleteFileW((folder_ + L"scripts\\setconfigvalue.lua").c_str());
    EXPECT_FALSE(SaveConfigValue(L"Current_Language", L"ru", config_));
    EXPECT_EQ(original_, testsupport::ReadBytes(config_));
}
