/*
 * Tests language selection and text lookup on copies of the sample setup folder. Covered are the
 * choice of a code from the run mode, the user language and the configuration, the fallback when
 * scripts are missing or broken, the language list built from localize\*.lua, and the reading of
 * texts, fonts, colours and folder names. The fixture resets InstallFlag and the user language
 * after each test, since LoadLanguages reads both as global state. The last groups check the
 * sample scripts and that kLanguageScriptKeys and kOptionalLanguageScriptKeys match the keys a
 * text scan of the install sources finds.
 */
#include "install/app/run_state.h"
#include "install/config/localization.h"
#include "install/config/tiny_lua.h"
#include "tests/common/test_support.h"
#include "common/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>

using testsupport::Join;

namespace {

// Tests need a LANGID that has no row in the language table (kGerman) and one that the table maps
// to zh_TW.
constexpr LANGID kGerman = 0x0407;
constexpr LANGID kChineseTaiwan = 0x0404;

// The sample's six scripts: the fallback test expects six list entries before removals.
const char* const kLanguageCodes[] = {"en", "cn", "zh_TW", "ru", "fr", "tr"};

std::wstring Wide(const char* text) {
    return text::Utf8ToWide(text);
}

// The characters a key name is scanned over, both in the scripts and in the sources.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The names the sample's language scripts assign, all scripts together.
std::set<std::string> SampleScriptKeys() {
    std::set<std::string> keys;
    for (const char* language : kLanguageCodes) {
        std::istringstream lines(testsupport::ReadBytes(
            Join(testsupport::SampleFolder(), L"localize\\" + Wide(language) + L".lua")));
        std::string line;
        while (std::getline(lines, line)) {
            // A line counts only when it starts at column 0 with a name that does not begin with a
            // digit, followed by optional spaces and '='. Thus NextSetp = "x" yields NextSetp,
            // while an indented line, a comment or the continuation second]] of a long string is
            // skipped.
            size_t end = 0;
            while (end < line.size() && IsNameChar(line[end]))
                ++end;
            size_t eq = line.find_first_not_of(' ', end);
            if (end > 0 && !std::isdigit(static_cast<unsigned char>(line[0])) && eq != std::string::npos &&
                line[eq] == '=')
                keys.insert(line.substr(0, end));
        }
    }
    return keys;
}

// The text keys the program's sources look up. Keys travel through tables, button and status setters and
// engine reports before they reach the lookup, so a key is any name-like wide literal of the sources that
// a sample script defines, and any literal handed straight to a lookup or a key setter (a new key the
// sample lacks too).
std::set<std::string> KeysTheSourcesLookUp(const std::set<std::string>& scriptKeys) {
    // A literal right after one of these calls is kept as a key even if no sample script defines
    // it.
    static const char* const kKeyCalls[] = {"LangText(", "LangTextOr(", "GetLangText(", "SetKey(",
                                            "SetStatusKey("};
    std::set<std::string> used;
    std::function<void(const std::wstring&)> scan = [&](const std::wstring& folder) {
        testsupport::ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data, const std::wstring& item) {
            const std::wstring name = data.cFileName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                scan(item);
                return;
            }
            if (name.size() < 3 ||
                (name.substr(name.size() - 2) != L".h" && name.substr(name.size() - 4) != L".cpp"))
                return;
            const std::string text = testsupport::ReadBytes(item);
            // Visits every L" in the text; at + 2 is the first character inside the literal.
            for (size_t at = text.find("L\""); at != std::string::npos; at = text.find("L\"", at + 2)) {
                if (at > 0 && IsNameChar(text[at - 1]))
                    continue; // the end of a longer name, not a wide literal
                size_t end = at + 2;
                while (end < text.size() && IsNameChar(text[end]))
                    ++end;
                // Keeps only non-empty literals made wholly of name characters, closed by a quote
                // and not starting with a digit. L"NextSetp" passes; L"", L"a b" and L"1x" do not.
                if (end == at + 2 || end >= text.size() || text[end] != '"' ||
                    std::isdigit(static_cast<unsigned char>(text[at + 2])))
                    continue;
                const std::string key = text.substr(at + 2, end - at - 2);
                bool handedToLookup = false;
                for (const char* call : kKeyCalls) {
                    const size_t length = strlen(call);
                    // open is the last non-blank character before the L, e.g. the '(' in LangText(
                    // L"Font"). The text ending there is compared with each call name, and open +
                    // 1 >= length keeps that comparison from starting before the text.
                    const size_t open = at > 0 ? text.find_last_not_of(" \t\r\n", at - 1) : std::string::npos;
                    handedToLookup |= open != std::string::npos && open + 1 >= length &&
                                      text.compare(open + 1 - length, length, call) == 0;
                }
                if (handedToLookup || scriptKeys.count(key))
                    used.insert(key);
            }
        });
    };
    // Recurses through the install sources under TEST_SOURCE_DIR; folders are scanned and files
    // are filtered by extension.
    scan(std::wstring(TEST_SOURCE_DIR) + L"\\install");
    for (const char* code : kLanguageCodes)
        used.erase(code); // language names: every script names every language present, whatever it is
    return used;
}

// Runs LoadLanguages on a copy of the sample with a chosen run mode and user language.
class Localization : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = testsupport::MakeSetupFolder(L"localize");
        SetProgramFolderForTesting(folder_);
        config_ = folder_ + L"configs\\configs.lua";
    }
    void TearDown() override {
        SetUserLanguageForTesting(0);
        InstallFlag = 1;
    }
    // Sets both inputs LoadLanguages reads, then reloads, so one test can re-choose several times
    // in the same folder.
    void Load(int mode, LANGID user) {
        InstallFlag = mode;
        SetUserLanguageForTesting(user);
        LoadLanguages();
    }
    std::wstring Text(const char* key) {
        std::wstring text = L"<none>";
        GetLangText(Wide(key), text);
        return text;
    }
    // Keeps the ".\" after the program folder, because CurrentLanguageScript is compared with this
    // path as a string.
    std::wstring Script(const wchar_t* code) { return folder_ + L".\\localize\\" + code + L".lua"; }
    std::wstring folder_;
    std::wstring config_;
};

} // namespace

// IDs with the same primary language split between cn and zh_TW by sublanguage, the English and
// French variants each give one code, and an ID without a row, 0 included, gives an empty code.
TEST(LanguageTable, ChoosesTheCodeByPrimaryAndSubLanguage) {
    struct {
        LANGID id;
        const wchar_t* code;
    } const cases[] = {
        {0x0804, L"cn"}, {0x1004, L"cn"}, {0x0404, L"zh_TW"}, {0x0C04, L"zh_TW"}, {0x1404, L"zh_TW"},
        {0x0409, L"en"}, {0x0809, L"en"}, {0x0419, L"ru"},    {0x040C, L"fr"},    {0x080C, L"fr"},
        {0x041F, L"tr"}, {kGerman, L""},  {0x0411, L""},      {0x0000, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, LanguageCodeForLangId(c.id)) << std::hex << c.id;
}

// Mode 1 takes the user language's code; a user language without a row falls back to en.
TEST_F(Localization, AFreshInstallTakesTheUserLanguage) {
    Load(1, kChineseTaiwan);
    EXPECT_EQ(L"zh_TW", CurrentLanguage());
    EXPECT_EQ(Script(L"zh_TW"), CurrentLanguageScript());
    EXPECT_EQ(L"\u4E0B\u4E00\u6B65", Text("NextSetp"));

    Load(1, kGerman); // no row for German
    EXPECT_EQ(L"en", CurrentLanguage());
    EXPECT_EQ(L"Next", Text("NextSetp"));
}

// A language that has a row but no script falls back to en as well.
TEST_F(Localization, WithoutAScriptForTheLanguageEnglishIsChosen) {
    DeleteFileW(Script(L"fr").c_str());
    Load(1, 0x040C);
    EXPECT_EQ(L"en", CurrentLanguage());
    EXPECT_EQ(L"Next", Text("NextSetp"));
}

// A chosen language whose script is missing or does not run falls back to English, else to the first
// language whose script runs; the texts are never all empty and no entry of the language list is blank.
TEST_F(Localization, AMissingOrBrokenScriptFallsBackToEnglishElseToTheFirstThatLoads) {
    const struct {
        const char* what;
        int mode;
        LANGID user;
        std::vector<const wchar_t*> remove;
        std::vector<const wchar_t*> broken;
        const wchar_t* expected; // empty: the first entry of the language list
    } cases[] = {
        {"configured script missing", 0, kGerman, {L"ru"}, {}, L"en"},
        {"configured script broken", 0, kGerman, {}, {L"ru"}, L"en"},
        {"configured and English missing", 0, kGerman, {L"ru", L"en"}, {}, L""},
        {"user language broken, English missing", 1, 0x0419, {L"en"}, {L"ru"}, L""},
        {"English missing for a language without a row", 1, kGerman, {L"en"}, {}, L""},
    };
    // TearDown and SetUp run by hand so each case starts from a fresh copy. Current_Language is
    // ru, so mode 0 asks for ru and mode 1 asks for the user language.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_TRUE(SaveConfigValue(L"Current_Language", L"ru", config_));
        for (const wchar_t* code : c.remove)
            ASSERT_TRUE(DeleteFileW(Script(code).c_str()));
        for (const wchar_t* code : c.broken)
            ASSERT_TRUE(testsupport::WriteBytes(Script(code), "NextSetp = \"broken\"\nthis is no Lua\n"));
        Load(c.mode, c.user);
        ASSERT_FALSE(LanguageList().empty());
        // Removed and broken scripts both drop out of the list, e.g. removing ru and en leaves 6 -
        // 2 = 4 entries.
        EXPECT_EQ(6u - c.remove.size() - c.broken.size(), LanguageList().size());
        // An empty expected code means the first list entry, the fallback when en cannot be loaded
        // either.
        EXPECT_EQ(*c.expected ? std::wstring(c.expected) : LanguageList().front().code, CurrentLanguage());
        EXPECT_NE(L"ru", CurrentLanguage());
        EXPECT_NE(L"<none>", Text("NextSetp"));
        for (const _LANGUAGE_ITEM_T& item : LanguageList()) {
            EXPECT_FALSE(item.displayName.empty()) << testsupport::Narrow(item.code);
            for (const wchar_t* code : c.broken) // a broken script is no language to offer
                EXPECT_NE(code, item.code);
        }
    }
}

// de names itself through its own de key and xx names nothing, so de shows Deutsch and xx shows
// its bare code, since the current script en names neither.
TEST_F(Localization, ALanguageTheCurrentScriptDoesNotNameShowsItsOwnNameElseItsCode) {
    ASSERT_TRUE(CopyFileW(Script(L"en").c_str(), Script(L"de").c_str(), FALSE));
    testsupport::SetScriptLine(Script(L"de"), "de", "de = \"Deutsch\"");
    ASSERT_TRUE(CopyFileW(Script(L"en").c_str(), Script(L"xx").c_str(), FALSE));
    Load(1, 0x0409);
    std::wstring de, xx;
    for (const _LANGUAGE_ITEM_T& item : LanguageList()) {
        if (item.code == L"de")
            de = item.displayName;
        else if (item.code == L"xx")
            xx = item.displayName;
    }
    EXPECT_EQ(L"Deutsch", de);
    EXPECT_EQ(L"xx", xx);
}

// Mode 0 keeps the configured ru whatever the user language; mode 1 replaces it with the user
// language's code.
TEST_F(Localization, UninstallKeepsTheConfiguredLanguageInstallModesReplaceIt) {
    ASSERT_TRUE(SaveConfigValue(L"Current_Language", L"ru", config_));
    Load(0, kChineseTaiwan);
    EXPECT_EQ(L"ru", CurrentLanguage());
    EXPECT_EQ(L"\u0414\u0430\u043B\u0435\u0435", Text("NextSetp"));
    // A cover install is still mode 1 while the languages load.
    Load(1, kChineseTaiwan);
    EXPECT_EQ(L"zh_TW", CurrentLanguage());
}

// The expected order comes from the same FindFirstFileW enumeration, reversed. Display names come
// from the current script, here French, so en and zh_TW carry its names for them.
TEST_F(Localization, TheListIsTheReverseOfTheFolderOrderNamedInTheCurrentLanguage) {
    std::vector<std::wstring> enumerated;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder_ + L".\\localize\\*.lua").c_str(), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    do {
        std::wstring name = data.cFileName;
        enumerated.push_back(name.substr(0, name.size() - 4));
    } while (FindNextFileW(find, &data));
    FindClose(find);

    Load(1, 0x040C); // French
    std::vector<std::wstring> codes;
    for (const _LANGUAGE_ITEM_T& item : LanguageList())
        codes.push_back(item.code);
    std::reverse(enumerated.begin(), enumerated.end());
    EXPECT_EQ(enumerated, codes);
    std::wstring english, traditional;
    for (const _LANGUAGE_ITEM_T& item : LanguageList()) {
        if (item.code == L"en") {
            english = item.displayName;
        } else if (item.code == L"zh_TW") {
            traditional = item.displayName;
        }
    }
    EXPECT_EQ(L"Anglais", english);
    EXPECT_EQ(L"Chinois (traditionnel)", traditional);
}

// Because en.luac and readme.lua_ can match the search, the extension has to be checked exactly.
// FR2.LUA is kept, so that check ignores case, and the code keeps its own case.
TEST_F(Localization, OnlyScriptsNamedDotLuaAreLanguages) {
    // The folder search for "*.lua" also finds longer extensions (through their short names).
    ASSERT_TRUE(CopyFileW(Script(L"en").c_str(), (folder_ + L".\\localize\\en.luac").c_str(), FALSE));
    ASSERT_TRUE(testsupport::WriteBytes(folder_ + L".\\localize\\readme.lua_", "not a script"));
    ASSERT_TRUE(CopyFileW(Script(L"fr").c_str(), (folder_ + L".\\localize\\FR2.LUA").c_str(), FALSE));
    Load(1, 0x0409);
    std::vector<std::wstring> codes;
    for (const _LANGUAGE_ITEM_T& item : LanguageList())
        codes.push_back(item.code);
    std::sort(codes.begin(), codes.end());
    // Sorted by wchar_t value, uppercase FR2 comes before the lowercase codes.
    EXPECT_EQ((std::vector<std::wstring>{L"FR2", L"cn", L"en", L"fr", L"ru", L"tr", L"zh_TW"}), codes);
}

// SwitchLanguage matches display names and returns 1 even for an unlisted name, which changes
// nothing.
TEST_F(Localization, SwitchingByDisplayNameChangesTheTexts) {
    Load(1, 0x0409);
    EXPECT_EQ(1, SwitchLanguage(L"Turkish"));
    EXPECT_EQ(L"tr", CurrentLanguage());
    EXPECT_EQ(L"\u0130leri", Text("NextSetp"));
    // A name that is not listed leaves the language alone.
    EXPECT_EQ(1, SwitchLanguage(L"Klingon"));
    EXPECT_EQ(L"tr", CurrentLanguage());
    EXPECT_EQ(L"\u0130leri", Text("NextSetp"));
}

// 3000 ASCII bytes and 1200 three-byte UTF-8 characters (3600 bytes) must come back whole, as 3000
// and 1200 wide characters, and GetLangText returns those character counts.
TEST_F(Localization, LongTextsComeBackWholeThroughTheSecondRead) {
    const std::string ascii(3000, 'L');
    std::string chinese;
    for (int i = 0; i < 1200; ++i)
        chinese += "\xE4\xB8\xAD"; // 3600 bytes
    testsupport::SetScriptLine(Script(L"en"), "License", "License = \"" + ascii + "\"");
    testsupport::SetScriptLine(Script(L"en"), "Software_Install_Description",
                               "Software_Install_Description = \"" + chinese + "\"");
    SetCurrentLanguageForTesting(L"en");
    std::wstring text;
    EXPECT_EQ(3000, GetLangText(L"License", text));
    EXPECT_EQ(std::wstring(3000, L'L'), text);
    EXPECT_EQ(1200, GetLangText(L"Software_Install_Description", text));
    EXPECT_EQ(std::wstring(1200, L'\u4E2D'), text);
}

// A 255-character key is found and a 256-character one is not. A script path of more than 255
// bytes must give no text rather than be read under a cut name.
TEST_F(Localization, KeysAndScriptPathsLongerThanTheirBuffersFindNoText) {
    const std::string fits(255, 'k');
    testsupport::SetScriptLine(Script(L"en"), "Font",
                               "Font = \"Tahoma\"\n" + fits + " = \"fits\"\n" + fits + "x = \"longer\"");
    SetCurrentLanguageForTesting(L"en");
    EXPECT_EQ(L"fits", Text(fits.c_str()));
    EXPECT_EQ(L"<none>", Text((fits + "x").c_str()));

    // A localize script whose path needs more than 255 bytes is not read under a cut name (the path
    // itself stays within MAX_PATH: 258 characters).
    const std::wstring base = folder_ + L".\\localize\\";
    ASSERT_LT(base.size(), 240u);
    // base + code is base.size() + (245 - base.size()) + 9 = 254 characters, and Script adds
    // ".lua" for the 258 asserted below.
    const std::wstring code = std::wstring(245 - base.size(), L'd') + L"\\eeeeeeee";
    // The d... folder must exist before the script copy can be placed inside it.
    ASSERT_TRUE(CreateDirectoryW((base + code.substr(0, code.size() - 9)).c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(Script(L"en").c_str(), Script(code.c_str()).c_str(), FALSE));
    ASSERT_EQ(258u, text::WideToAnsi(Script(code.c_str())).size());
    SetCurrentLanguageForTesting(code);
    EXPECT_EQ(L"<none>", Text("NextSetp"));
}

// Reads into 32 wchar_t. The return is the full length (6, then 40), while at most 31 characters
// plus a terminator are written.
TEST_F(Localization, FontNamesAreCutTo31Characters) {
    SetCurrentLanguageForTesting(L"en");
    wchar_t face[32];
    // The x fill shows where the terminator lands.
    wmemset(face, L'x', 32);
    EXPECT_EQ(6, GetFontName(face));
    EXPECT_STREQ(L"Tahoma", face);

    testsupport::SetScriptLine(Script(L"en"), "Font", "Font = \"" + std::string(40, 'F') + "\"");
    wmemset(face, L'x', 32);
    EXPECT_EQ(40, GetFontName(face));
    EXPECT_EQ(std::wstring(31, L'F'), std::wstring(face));
}

// Missing parts read as 0, extra parts are ignored, and an empty value or absent key gives 0,0,0.
// TextNormalColor is read unchanged from the sample configuration.
TEST_F(Localization, ColoursAreThreeNumbersMissingPartsAreZero) {
    testsupport::SetScriptLine(config_, "TitleTextColor", "TitleTextColor = \"10,20\"");
    testsupport::SetScriptLine(config_, "TextBGColor", "TextBGColor = \"1,2,3,4\"");
    testsupport::SetScriptLine(config_, "LabelTextHighColor", "LabelTextHighColor = \"\"");
    struct {
        const wchar_t* key;
        int r, g, b;
    } const cases[] = {{L"TitleTextColor", 10, 20, 0},
                       {L"TextBGColor", 1, 2, 3},
                       {L"LabelTextHighColor", 0, 0, 0},
                       {L"NoSuchColor", 0, 0, 0},
                       {L"TextNormalColor", 51, 51, 51}};
    for (const auto& c : cases) {
        // Starting at 7 shows any component the getter fails to overwrite.
        int r = 7, g = 7, b = 7;
        GetStyleColor(c.key, r, g, b);
        EXPECT_EQ(c.r, r) << testsupport::Narrow(c.key);
        EXPECT_EQ(c.g, g) << testsupport::Narrow(c.key);
        EXPECT_EQ(c.b, b) << testsupport::Narrow(c.key);
    }
    // The fixed getters read their own keys; the expected values come from the sample
    // configuration.
    int r = 7, g = 7, b = 7;
    GetButtonTextHighColor(r, g, b);
    EXPECT_EQ(RGB(255, 255, 255), RGB(r, g, b));
    GetLabelTextHighColor(r, g, b);
    EXPECT_EQ(RGB(0, 0, 0), RGB(r, g, b));
    GetTextNormalColor(r, g, b);
    EXPECT_EQ(RGB(51, 51, 51), RGB(r, g, b));
}

// The return is the name's length. An unlisted code such as de gives 0 and replaces the old value
// with an empty name.
TEST_F(Localization, LanguageNamesForTheInstalledSettings) {
    struct {
        const wchar_t* code;
        const wchar_t* name;
    } const cases[] = {{L"cn", L"CHINESE"}, {L"zh_TW", L"CHINESE(Traditional)"},
                       {L"en", L"ENGLISH"}, {L"fr", L"FRANCE"},
                       {L"tr", L"TURKISH"}, {L"de", L""}};
    for (const auto& c : cases) {
        SetCurrentLanguageForTesting(c.code);
        std::wstring name = L"old";
        EXPECT_EQ(static_cast<int>(wcslen(c.name)), LanguageFolderName(name));
        EXPECT_EQ(c.name, name);
    }
}

// SaveCurrentLanguage writes the file it is given, while ConfigValue still reads the program
// folder's configs.lua.
TEST_F(Localization, TheChosenLanguageIsStoredInTheGivenConfiguration) {
    SetCurrentLanguageForTesting(L"cn");
    const std::wstring installed = folder_ + L"configs\\installed.lua";
    ASSERT_TRUE(CopyFileW(config_.c_str(), installed.c_str(), FALSE));
    EXPECT_TRUE(SaveCurrentLanguage(installed));
    EXPECT_NE(std::string::npos, testsupport::ReadBytes(installed).find("\nCurrent_Language = \"cn\"\n"));
    EXPECT_EQ(L"en", ConfigValue(L"Current_Language")); // the running copy's configuration is untouched
}

// Every required and optional key, and each language code, must have a non-empty text in every
// sample script.
TEST(SampleTexts, EveryScriptHasEveryTextAndNamesEveryLanguage) {
    SetProgramFolderForTesting(testsupport::SampleFolder());
    for (const char* language : kLanguageCodes) {
        SCOPED_TRACE(language);
        SetCurrentLanguageForTesting(Wide(language));
        std::vector<const char*> keys(std::begin(kLanguageScriptKeys), std::end(kLanguageScriptKeys));
        keys.insert(keys.end(), std::begin(kOptionalLanguageScriptKeys),
                    std::end(kOptionalLanguageScriptKeys));
        keys.insert(keys.end(), std::begin(kLanguageCodes), std::end(kLanguageCodes));
        for (const char* key : keys) {
            std::wstring text;
            EXPECT_GT(GetLangText(Wide(key), text), 0) << key;
        }
    }
}

// A key that one language script defines and another lacks would show as an empty text in that
// language: every key of every sample script must have a text in all of them.
TEST(SampleTexts, EveryKeyOfAnyScriptHasATextInEveryScript) {
    SetProgramFolderForTesting(testsupport::SampleFolder());
    const std::set<std::string> keys = SampleScriptKeys();
    // The scripts hold more keys than the two lists, language codes included, so a scan finding
    // fewer points to a broken line scan.
    EXPECT_GT(keys.size(), std::size(kLanguageScriptKeys) + std::size(kOptionalLanguageScriptKeys));
    for (const char* language : kLanguageCodes) {
        SCOPED_TRACE(language);
        SetCurrentLanguageForTesting(Wide(language));
        for (const std::string& key : keys) {
            std::wstring text;
            EXPECT_GT(GetLangText(Wide(key.c_str()), text), 0) << key;
        }
    }
}

// The checker demands what kLanguageScriptKeys lists and warns about kOptionalLanguageScriptKeys: a key
// the program looks up that neither lists would never be asked of a product (its text would be empty),
// and a listed key the program no longer looks up would refuse products for nothing. The sample carries
// no text that nothing shows.
TEST(TextKeys, TheListsHoldExactlyTheKeysTheProgramLooksUp) {
    const std::set<std::string> scriptKeys = SampleScriptKeys();
    const std::set<std::string> used = KeysTheSourcesLookUp(scriptKeys);
    ASSERT_GT(used.size(), 40u) << "the scan of the sources found too few keys to be trusted";
    const std::set<std::string> required(std::begin(kLanguageScriptKeys), std::end(kLanguageScriptKeys));
    const std::set<std::string> optional(std::begin(kOptionalLanguageScriptKeys),
                                         std::end(kOptionalLanguageScriptKeys));
    for (const std::string& key : used)
        EXPECT_TRUE(required.count(key) || optional.count(key))
            << key
            << " is looked up but listed in neither kLanguageScriptKeys nor kOptionalLanguageScriptKeys";
    for (const std::string& key : required)
        EXPECT_TRUE(used.count(key)) << key << " is in kLanguageScriptKeys but nothing looks it up";
    for (const std::string& key : optional) {
        EXPECT_TRUE(used.count(key)) << key << " is in kOptionalLanguageScriptKeys but nothing looks it up";
        EXPECT_FALSE(required.count(key)) << key << " is in both lists";
    }
    // Language codes are exempt, since every script names every language whether or not it is
    // shown.
    for (const std::string& key : scriptKeys) {
        const bool languageName =
            std::find_if(std::begin(kLanguageCodes), std::end(kLanguageCodes),
                         [&](const char* code) { return key == code; }) != std::end(kLanguageCodes);
        EXPECT_TRUE(languageName || used.count(key))
            << key << " is in the sample's scripts but nothing shows it";
    }
}
