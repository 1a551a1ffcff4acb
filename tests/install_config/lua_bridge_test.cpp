/*
 * Tests the bridge between the installer and its Lua configuration script. Each fixture test
 * points the program folder at a fresh setup folder, writes configs\configs.lua there, and reads
 * globals back. GetConfigs returns a wide value and its length, or -1; ReadGlobalString works on a
 * narrow path and buffer and returns a status code. The cases pin down size limits, which values
 * count as present, and that any script which cannot run leaves the out value untouched. Further
 * tests cover the script paths derived from the program folder, text::SplitString, and the sample
 * configuration's keys, paired lists and colour triples.
 */
#include "install/config/tiny_lua.h"
#include "tests/common/test_support.h"
#include "common/text.h"
#include "common/paths.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <gtest/gtest.h>

using testsupport::Join;

namespace {

// A program folder of our own whose configs\configs.lua the test writes.
class LuaBridge : public ::testing::Test {
protected:
    // Each test gets its own setup folder and makes it the program folder, so GetConfigs and the
    // path helpers read this folder's script; SetProgramFolderForTesting has to run before any
    // read.
    void SetUp() override {
        folder_ = testsupport::MakeSetupFolder(L"bridge");
        SetProgramFolderForTesting(folder_);
    }
    // ASSERT_TRUE inside a void helper ends only this helper on failure; the calling test goes on,
    // and its reads then fail on their own.
    void WriteConfig(const std::string& text) { ASSERT_TRUE(testsupport::WriteBytes(ConfigFile(), text)); }
    std::wstring ConfigFile() const { return folder_ + L"configs\\configs.lua"; }
    std::wstring folder_;
};

// lua_Writer callback for lua_dump: appends each block of the compiled chunk to the std::string
// passed as ud, and returning 0 tells lua_dump to carry on.
int DumpWriter(lua_State*, const void* data, size_t size, void* ud) {
    static_cast<std::string*>(ud)->append(static_cast<const char*>(data), size);
    return 0;
}

} // namespace

// GetConfigs returns the length of the converted wide text, so the expected count is wcslen of the
// expected value and not the byte count: the five UTF-8 bytes of Utf come back as the two wide
// characters in the table. Numbers come back as the text Lua gives them, 42 and 1.5.
TEST_F(LuaBridge, ReadsStringsAndNumbersInTheirLuaForm) {
    WriteConfig("Name = \"Parvel\"\nCount = 42\nRatio = 1.5\nUtf = \"\xC3\xA7\xE4\xB8\xAD\"\n");
    struct {
        const wchar_t* key;
        const wchar_t* value;
    } const cases[] = {
        {L"Name", L"Parvel"}, {L"Count", L"42"}, {L"Ratio", L"1.5"}, {L"Utf", L"\u00E7\u4E2D"}};
    for (const auto& c : cases) {
        std::wstring out;
        // The key is streamed so a failure names its case.
        EXPECT_EQ(static_cast<int>(wcslen(c.value)), GetConfigs(out, c.key)) << testsupport::Narrow(c.key);
        EXPECT_EQ(c.value, out);
    }
}

// A value of 1023 bytes comes back whole; one byte more gives -1 rather than a cut value, and out
// keeps the text it had before the call.
TEST_F(LuaBridge, ValuesUpTo1023BytesAreReturnedLongerOnesAreMissing) {
    WriteConfig("Fits = \"" + std::string(1023, 'a') + "\"\nTooLong = \"" + std::string(1024, 'b') + "\"\n");
    std::wstring out = L"before";
    EXPECT_EQ(1023, GetConfigs(out, L"Fits"));
    EXPECT_EQ(std::wstring(1023, L'a'), out);
    out = L"before";
    EXPECT_EQ(-1, GetConfigs(out, L"TooLong"));
    EXPECT_EQ(L"before", out);
}

// Two globals share a 255-byte prefix, and the second key is 256 bytes long. If the lookup cut
// that key to 255 bytes, the call would return "fits" with length 4; the test requires -1 instead.
TEST_F(LuaBridge, KeysLongerThanTheirBufferAreNotCutToAnotherName) {
    // A 255-byte key still fits with its terminator; one byte more and, cut, it would name the shorter
    // global.
    const std::string fits(255, 'k');
    WriteConfig(fits + " = \"fits\"\n" + fits + "x = \"longer\"\n");
    std::wstring out = L"before";
    EXPECT_EQ(4, GetConfigs(out, testsupport::Widen(fits)));
    EXPECT_EQ(L"fits", out);
    out = L"before";
    EXPECT_EQ(-1, GetConfigs(out, testsupport::Widen(fits) + L"x"));
    EXPECT_EQ(L"before", out);
}

// An empty string is a present value, length 0, and it clears out. An unset global and one holding
// a table both give -1 and leave out alone, so a caller can tell "set to empty" from "not set".
TEST_F(LuaBridge, EmptyIsAValueUndefinedIsNot) {
    WriteConfig("Empty = \"\"\nTable = {}\n");
    std::wstring out = L"before";
    EXPECT_EQ(0, GetConfigs(out, L"Empty"));
    EXPECT_EQ(L"", out);
    for (const wchar_t* key : {L"Undefined", L"Table"}) {
        out = L"before";
        EXPECT_EQ(-1, GetConfigs(out, key));
        EXPECT_EQ(L"before", out);
    }
}

// In every script, Name is assigned before the script fails. Even so, the read must give -1 and
// leave out unchanged. After the loop the file is deleted, and a missing config fails the same
// way.
TEST_F(LuaBridge, ScriptsThatCannotRunMakeEveryKeyUnreadable) {
    std::string binary;
    {
        // Compiles a small chunk in a separate state and dumps it as bytecode, giving the binary
        // content for the last script case.
        lua_State* L = luaL_newstate();
        luaL_loadstring(L, "Name = 'compiled'");
        lua_dump(L, DumpWriter, &binary);
        lua_close(L);
    }
    const std::string scripts[] = {
        "Name = \"x\"\nOther = string.rep(\"b\", 3)\n", // no library is opened for reading
        "Name = \"x\"\nwhile true do end\n",            // would never end
        "Name = \"x\"\nlocal s = \"x\"\nfor i = 1, 40 do s = s .. s end\n", // would take a terabyte
        "Name = \"x\"\nerror(\"broken\")\n",
        "Name = \"x\"\nthis is not lua\n",
        binary, // precompiled chunks are refused: they are not verified
    };
    for (const std::string& script : scripts) {
        WriteConfig(script);
        std::wstring out = L"before";
        EXPECT_EQ(-1, GetConfigs(out, L"Name")) << script.substr(0, 40);
        EXPECT_EQ(L"before", out);
    }
    // Without the file the final read covers a config that does not exist.
    DeleteFileW(ConfigFile().c_str());
    std::wstring out;
    EXPECT_EQ(-1, GetConfigs(out, L"Name"));
}

// *length goes in as the buffer's usable length without the terminator (7 for the 8-byte buffer).
// Name is 6 bytes, so length 7 gives kLuaReadOk. Length 3 gives kLuaTooLong and sets length to the
// 6 needed. A null buffer gives the same result, whatever length says.
TEST_F(LuaBridge, ReadGlobalStringReportsEachStatus) {
    WriteConfig("Name = \"Parvel\"\nTable = {}\n");
    const std::string file = ConfigScriptPath();
    char buffer[8] = {};
    size_t length = 7;
    EXPECT_EQ(kLuaReadOk, ReadGlobalString(file.c_str(), "Name", buffer, &length));
    EXPECT_STREQ("Parvel", buffer);

    length = 3;
    EXPECT_EQ(kLuaTooLong, ReadGlobalString(file.c_str(), "Name", buffer, &length));
    EXPECT_EQ(6u, length);
    length = 100;
    EXPECT_EQ(kLuaTooLong, ReadGlobalString(file.c_str(), "Name", nullptr, &length));
    EXPECT_EQ(6u, length);

    length = 7;
    // A table and an unset global both give kLuaNoValue, while a file that cannot be loaded gives
    // kLuaScriptFailed, so the status separates a bad script from an absent key.
    EXPECT_EQ(kLuaNoValue, ReadGlobalString(file.c_str(), "Table", buffer, &length));
    EXPECT_EQ(kLuaNoValue, ReadGlobalString(file.c_str(), "Missing", buffer, &length));
    EXPECT_EQ(kLuaScriptFailed, ReadGlobalString("C:\\no\\such\\file.lua", "Name", buffer, &length));
}

// The folder name holds characters outside the ANSI code page, yet the narrow paths handed to Lua
// must still reach it. Reading, writing through SaveConfigValue and reading again must all work
// there. 19 is the length of the sample's SoftwareName value.
TEST(LuaBridgePaths, AFolderTheCodePageCannotSpellIsReachedThroughItsShortName) {
    const std::wstring folder =
        testsupport::MakeSetupFolder(L"\u8BBE\u7F6E \u0443\u0441\u0442\u0430\u043D\u043E\u0432\u043A\u0430");
    SetProgramFolderForTesting(folder);
    std::wstring out;
    EXPECT_EQ(19, GetConfigs(out, L"SoftwareName"));
    EXPECT_EQ(L"Parvel Mobile Suite", out);
    // After SaveConfigValue rewrites the key in the file, the next GetConfigs must return the new
    // value.
    EXPECT_TRUE(SaveConfigValue(L"Current_Language", L"ru", folder + L"configs\\configs.lua"));
    EXPECT_EQ(2, GetConfigs(out, L"Current_Language"));
    EXPECT_EQ(L"ru", out);
}

// Both script paths are the ANSI form of the program folder followed by a relative part that
// starts with .\, and ProgramFolder reports the folder set in SetUp.
TEST_F(LuaBridge, ScriptPathsFollowTheProgramFolder) {
    EXPECT_EQ(folder_, ProgramFolder());
    EXPECT_EQ(paths::AnsiPath(folder_ + L".\\configs\\configs.lua"), ConfigScriptPath());
    EXPECT_EQ(paths::AnsiPath(folder_ + L".\\scripts\\setconfigvalue.lua"), WriterScriptPath());
}

// With drop TRUE, each separator is removed and the text after the last separator is added only
// when it is not empty; leading and inner empty parts are kept, so "a,,b," gives a, empty, b. With
// FALSE, each separator stays at the end of its part. Spaces are never trimmed.
TEST(SplitString, KeepsEmptyElementsAndTrimsNothing) {
    struct {
        const wchar_t* text;
        BOOL drop;
        std::vector<std::wstring> parts;
    } const cases[] = {
        {L"a,,b,", TRUE, {L"a", L"", L"b"}},
        {L"", TRUE, {}},
        {L",", TRUE, {L""}},
        {L"one", TRUE, {L"one"}},
        {L" a , b ", TRUE, {L" a ", L" b "}},
        {L",a", TRUE, {L"", L"a"}},
        {L"a,,b,", FALSE, {L"a,", L",", L"b,"}},
        {L"x,y", FALSE, {L"x,", L"y"}},
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> out;
        text::SplitString(c.text, L',', out, c.drop);
        EXPECT_EQ(c.parts, out) << testsupport::Narrow(c.text) << " drop " << c.drop;
    }
    // Results are appended after what out already holds; nothing is cleared.
    std::vector<std::wstring> appended = {L"kept"};
    text::SplitString(L"p;q", L';', appended, TRUE);
    EXPECT_EQ((std::vector<std::wstring>{L"kept", L"p", L"q"}), appended);
}

// Reads the shipped sample through its own program folder. Every listed key must hold a non-empty
// value, lists used side by side must have equal counts, and each colour must be three decimal
// numbers of at most 255.
TEST(SampleConfiguration, DefinesEveryKeyPairedListsMatchAndColoursAreThreeNumbers) {
    SetProgramFolderForTesting(testsupport::SampleFolder());
    const wchar_t* const keys[] = {L"Current_Language",
                                   L"SoftwareName",
                                   L"DefaultInstallDir",
                                   L"AppSubPath",
                                   L"AppSubPathList",
                                   L"GUID",
                                   L"KEY",
                                   L"AppVersion",
                                   L"VKOFlag",
                                   L"Publisher",
                                   L"LinkIconPath",
                                   L"AppFileName",
                                   L"AppLinkName",
                                   L"PowerOnLoadDisplayName",
                                   L"PowerOnLoadFileName",
                                   L"PowerOnLoadOldDisplayName",
                                   L"VKOapkinstallName",
                                   L"VKOapkInstallParams",
                                   L"VKOapkUninstallParams",
                                   L"AfterLoadApps",
                                   L"KillAppParams",
                                   L"DriverAppNameX86",
                                   L"DriverAppNameX64",
                                   L"DriverInstallParams",
                                   L"DriverUninstallParams",
                                   L"EjectDiskAppX86",
                                   L"EjectDiskAppX64",
                                   L"EjectDiskAppParams",
                                   L"BackupFilesName",
                                   L"TitleTextColor",
                                   L"TextBGColor",
                                   L"LabelTextHighColor",
                                   L"ButtonTextHighColor",
                                   L"TextNormalColor"};
    for (const wchar_t* key : keys) {
        std::wstring value;
        EXPECT_GT(GetConfigs(value, key), 0) << testsupport::Narrow(key);
    }

    // The lambda only shortens the ConfigList calls below.
    auto list = [](const wchar_t* key) { return ConfigList(key); };
    // Lists read in pairs must have as many elements as each other.
    const std::pair<const wchar_t*, const wchar_t*> pairs[] = {
        {L"DriverAppNameX86", L"DriverInstallParams"},       {L"DriverAppNameX64", L"DriverInstallParams"},
        {L"DriverAppNameX86", L"DriverUninstallParams"},     {L"DriverAppNameX64", L"DriverUninstallParams"},
        {L"PowerOnLoadDisplayName", L"PowerOnLoadFileName"}, {L"EjectDiskAppX86", L"EjectDiskAppParams"},
        {L"EjectDiskAppX64", L"EjectDiskAppParams"},
    };
    for (const auto& p : pairs)
        EXPECT_EQ(list(p.first).size(), list(p.second).size())
            << testsupport::Narrow(p.first) << " / " << testsupport::Narrow(p.second);

    for (const wchar_t* key : {L"TitleTextColor", L"TextBGColor", L"LabelTextHighColor",
                               L"ButtonTextHighColor", L"TextNormalColor"}) {
        const std::vector<std::wstring> parts = list(key);
        ASSERT_EQ(3u, parts.size()) << testsupport::Narrow(key);
        for (const std::wstring& part : parts) {
            // Only digits pass, so a sign or a space is caught here before _wtoi reads the number.
            EXPECT_EQ(part.find_first_not_of(L"0123456789"), std::wstring::npos) << testsupport::Narrow(key);
            EXPECT_LE(_wtoi(part.c_str()), 255) << testsupport::Narrow(key);
        }
    }
}
