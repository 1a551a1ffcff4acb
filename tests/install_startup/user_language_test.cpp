// The language install.exe starts in, taken from the user's Windows language as Wine derives it from the
// Linux locale of the process. ctest runs this program once per locale (LC_ALL, which Wine honours even
// where the locale is not generated) and names the code the real program must choose in
// EXPECTED_USER_LANGUAGE; every install.exe started from here inherits that locale.
#include "tests/install_startup/install_run.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace startup;
using testsupport::TestRecord;

namespace {

const wchar_t* kGuid = L"{7C2D9E41-5A3B-4F86-B1E0-2D9C47A8F513}";
constexpr const char* kLanguageLine = "QX...[LoadLanguages]current language: ";

// The code of the "current language" trace line, or "<none>".
std::string ChosenLanguage(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (StartsWith(line, kLanguageLine)) {
            const std::string rest = line.substr(std::string(kLanguageLine).size());
            return rest.substr(0, rest.find(','));
        }
    }
    return "<none>";
}

class UserLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        const char* expected = std::getenv("EXPECTED_USER_LANGUAGE");
        if (!expected || !*expected)
            GTEST_SKIP() << "run through ctest, which sets the locale and EXPECTED_USER_LANGUAGE";
        expected_ = expected;
        setup_ = testsupport::MakeSetupFolder(L"language_" + testsupport::Widen(expected_), true);
        const std::wstring config = setup_ + L"configs\\configs.lua";
        testsupport::SetScriptLine(config, "GUID", "GUID = \"" + testsupport::Narrow(kGuid) + "\"");
        // A configured language that differs from every user language used here.
        testsupport::SetScriptLine(config, "Current_Language", "Current_Language = \"ru\"");
    }
    std::string expected_;
    std::wstring setup_;
    TestRecord record_{kGuid};
};

} // namespace

TEST_F(UserLanguage, InstallsTakeTheUserLanguageUninstallKeepsTheConfiguredOne) {
    const struct {
        const wchar_t* tail;
        bool recorded;
        bool userLanguage; // false: the configured "ru"
    } cases[] = {
        {L"", false, true},             // fresh install
        {L"install:quiet", true, true}, // cover install: still mode 1 while the languages load
        {L"Uninstall", true, false},    // uninstall keeps the installed copy's language
        {L"Uninstall:quiet", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(RecordedCase(c.tail, c.recorded));
        CaptureResult r = RunInstallRecorded(record_, c.recorded, setup_, c.tail);
        ASSERT_TRUE(r.started);
        EXPECT_TRUE(r.stopped) << "the program ended before its wizard";
        EXPECT_EQ(c.userLanguage ? expected_ : "ru", ChosenLanguage(r.lines));
        EXPECT_EQ(c.userLanguage, HasLine(r.lines, "QX...TinyLua::GetSysDefautLanguage[LangID="));
    }
}

TEST_F(UserLanguage, WithoutItsScriptTheUserLanguageFallsBackToEnglish) {
    if (expected_ == "en")
        GTEST_SKIP() << "the user language is English already";
    const std::wstring script = setup_ + L"localize\\" + testsupport::Widen(expected_) + L".lua";
    ASSERT_TRUE(DeleteFileW(script.c_str()));
    record_.Remove();
    CaptureResult r = RunInstall(setup_, L"");
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ("en", ChosenLanguage(r.lines));
}

TEST_F(UserLanguage, AConfiguredLanguageWithoutItsScriptFallsBackToEnglishAndSaysSo) {
    ASSERT_TRUE(DeleteFileW((setup_ + L"localize\\ru.lua").c_str()));
    CaptureResult r = RunInstallRecorded(record_, true, setup_, L"Uninstall");
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ("en", ChosenLanguage(r.lines));
    EXPECT_TRUE(HasLine(r.lines, "QX...[LoadLanguages]no usable script for language \"ru\", using \"en\""));
}
