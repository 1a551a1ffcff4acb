// Settings backup before a removal and the edits of the installed copy's settings files.
#include "tests/install_engine/engine_fixture.h"

#include "install/app/run_state.h"
#include "install/config/localization.h"
#include "common/xml_text.h"
#include "common/text.h"

#include <shlobj.h>

#include <algorithm>

using namespace enginetest;

namespace {

const char kGuiXml[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                       "<Config_GUI>\n"
                       "    <AutoStart>False</AutoStart>\n"
                       "    <WebApp>1</WebApp>\n"
                       "    <WebVideo>1</WebVideo>\n"
                       "    <CloudDisk>1</CloudDisk>\n"
                       "    <Other a=\"b\">keep</Other>\n"
                       "</Config_GUI>\n";

class SettingsFiles : public EngineTest {
protected:
    // An installed-looking tree with the three settings files of the payload.
    InstallEngine& Prepared(const std::wstring& rootName = L"Parvel") {
        root_ = scratch_ + rootName + L"\\";
        CopyFolder(data_, root_);
        engine_.m_dst_path = root_;
        engine_.m_src_path = setup_;
        return engine_;
    }
    std::wstring Gui() const { return root_ + L"RunEnv\\PlugIn\\PlugXParvel_GUI\\ConfigFiles\\GUICfg.xml"; }

    InstallEngine engine_;
    std::wstring root_;
};

TEST_F(SettingsFiles, LanguageDecidesTheIniLanguageAndTheGuiSwitches) {
    struct Case {
        const wchar_t* code;
        const wchar_t* iniName;
        const char* switches;
    };
    const Case cases[] = {
        {L"cn", L"CHINESE", "1"},
        {L"zh_TW", L"CHINESE(TRADITIONAL)", "0"},
        {L"en", L"ENGLISH", "0"},
        {L"xx", L"", "0"}, // not in the built-in table
    };
    for (const Case& c : cases) {
        SetCurrentLanguageForTesting(c.code);
        InstallEngine& engine = Prepared();
        EXPECT_TRUE(engine.Change_configs()) << text::WideToUtf8(c.code);
        EXPECT_EQ(c.iniName, IniValue(root_ + L"RunEnv\\Init-Language.ini", L"Localize", L"Language"));
        for (const char* element : {"WebApp", "WebVideo", "CloudDisk"})
            EXPECT_EQ(c.switches, XmlText(Gui(), element)) << text::WideToUtf8(c.code) << element;
        EXPECT_EQ("False", XmlText(Gui(), "AutoStart"));
        EXPECT_EQ(BackupFolder(),
                  IniValue(root_ + L"RunEnv\\SaveSetting.ini", L"SaveSetting", L"WinBackUpDir"));
    }
}

TEST_F(SettingsFiles, XmlItemsThatCannotBeSetLeaveTheFileAlone) {
    const std::wstring file = scratch_ + L"GUICfg.xml";
    struct Case {
        std::string xml;
        const wchar_t* key;
    };
    const Case cases[] = {
        {"<Config_GUI><WebApp/></Config_GUI>", L"WebApp"},                 // empty element: no text
        {"<Config_GUI><WebApp><b>1</b></WebApp></Config_GUI>", L"WebApp"}, // first child is no text
        {"<Config_GUI><WebVideo>1</WebVideo></Config_GUI>", L"WebApp"},    // missing element
        {"<Other><WebApp>1</WebApp></Other>", L"WebApp"},                  // wrong root
        {"<Config_GUI><WebApp>1</WebApp>", L"WebApp"},                     // malformed
        {"<Config_GUI><WebApp>1</WebApp>\xF0", L"WebApp"},                 // cut inside a UTF-8 character
    };
    for (const Case& c : cases) {
        WriteBytes(file, c.xml);
        EXPECT_FALSE(SetXmlFileItemtext(file, L"0", c.key)) << c.xml;
        EXPECT_EQ(c.xml, ReadBytes(file));
    }
    EXPECT_FALSE(SetXmlFileItemtext(scratch_ + L"missing.xml", L"0", L"WebApp"));
    EXPECT_FALSE(FileExists(scratch_ + L"missing.xml"));
}

std::string Repeated(const char* text, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// The XML library recurses once per element it enters: a file nested deeper than the stack allows must
// be refused before it parses, like a file that does not load, while the deepest nesting allowed, and a
// flat file of thousands of elements, parse and are edited.
TEST_F(SettingsFiles, DeeplyNestedXmlIsRefusedWithoutHarm) {
    const std::wstring file = scratch_ + L"GUICfg.xml";
    auto nested = [](size_t levels, const char* extra) {
        return "<Config_GUI><WebApp>1</WebApp>" + Repeated("<a>", levels) + extra + Repeated("</a>", levels) +
               "</Config_GUI>";
    };
    // Config_GUI is the first level.
    const size_t deepest = xmltext::kMaxDepth - 1;
    const struct {
        const char* name;
        std::string xml;
        bool edited;
    } cases[] = {
        {"at the depth limit", nested(deepest, ""), true},
        {"one level over the limit", nested(deepest, "<b/>"), false},
        {"5000 elements side by side",
         "<Config_GUI><WebApp>1</WebApp>" + Repeated("<Flat>x</Flat>", 5000) + "</Config_GUI>", true},
        {"100000 levels", nested(100000, ""), false},
        {"100000 levels, unclosed", "<Config_GUI><WebApp>1</WebApp>" + Repeated("<a>", 100000), false},
        {"larger than a settings file", nested(1, "") + std::string(xmltext::kMaxBytes, ' '), false},
    };
    for (const auto& c : cases) {
        WriteBytes(file, c.xml);
        EXPECT_EQ(c.edited, SetXmlFileItemtext(file, L"0", L"WebApp") != FALSE) << c.name;
        if (c.edited)
            EXPECT_EQ("0", XmlText(file, "WebApp")) << c.name;
        else
            EXPECT_TRUE(c.xml == ReadBytes(file)) << c.name << ": the file was changed";
        EXPECT_FALSE(FileExists(file + L".new")) << c.name;
    }

    // In the installation step the refused file is skipped like any file that does not load.
    SetCurrentLanguageForTesting(L"cn");
    InstallEngine& engine = Prepared();
    WriteBytes(Gui(), cases[3].xml);
    EXPECT_TRUE(engine.Change_configs());
    EXPECT_TRUE(cases[3].xml == ReadBytes(Gui())) << "the file was changed";
    EXPECT_EQ(L"CHINESE", IniValue(root_ + L"RunEnv\\Init-Language.ini", L"Localize", L"Language"));
}

TEST_F(SettingsFiles, XmlItemIsReplacedInPlaceAlsoUnderANonAnsiFolder) {
    const std::wstring folder = scratch_ + L"\u8a2d\u5b9a \u00e9t\u00e9";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring file = folder + L"\\GUICfg.xml";
    WriteBytes(file, kGuiXml);
    EXPECT_TRUE(SetXmlFileItemtext(file, L"0", L"CloudDisk"));
    EXPECT_EQ("0", XmlText(file, "CloudDisk"));
    EXPECT_EQ("1", XmlText(file, "WebApp"));
    const std::string saved = ReadBytes(file);
    EXPECT_NE(std::string::npos, saved.find("<Other a=\"b\">keep</Other>")) << saved;
    EXPECT_FALSE(FileExists(file + L".new"));
}

TEST_F(SettingsFiles, BackupStartsInAnEmptyFolderAndOnlyWhenAsked) {
    const std::wstring backup = BackupFolder();
    InstallFlag = 3;
    InstallEngine& engine = Prepared();
    WritePrivateProfileStringW(L"SaveSetting", L"KeepHistory", L"9",
                               (root_ + L"RunEnv\\SaveSetting.ini").c_str());
    CreateDirectoryW((root_ + L"Uninstall").c_str(), nullptr);
    CopyFileW((setup_ + L"BackupConfig.bat").c_str(), (root_ + L"Uninstall\\BackupConfig.bat").c_str(),
              FALSE);

    engine.m_options = 0;
    EXPECT_TRUE(engine.backup_configs());
    EXPECT_FALSE(FolderExists(backup));

    SHCreateDirectoryExW(nullptr, backup.c_str(), nullptr);
    WriteBytes(backup + L"stale.txt", "older backup");
    engine.m_options = kOptBackupSettings;
    EXPECT_TRUE(engine.backup_configs());
    EXPECT_FALSE(FileExists(backup + L"stale.txt"));
    EXPECT_EQ(L"9", IniValue(backup + L"SaveSetting.ini", L"SaveSetting", L"KeepHistory"));
    EXPECT_TRUE(FileExists(backup + L"GUICfg.xml"));
    EXPECT_TRUE(FileExists(backup + L"Init-Language.ini"));
}

// An older copy without the batch file gets it from the setup medium: from its "install" sub-folder,
// or else from the setup folder itself, where the medium carries it.
TEST_F(SettingsFiles, CoverInstallOverACopyWithoutTheBatchFileTakesItFromTheSetupMedium) {
    InstallFlag = 2;
    InstallEngine& engine = Prepared();
    engine.m_options = kOptBackupSettings;
    ASSERT_FALSE(FileExists(root_ + L"Uninstall\\BackupConfig.bat"));
    EXPECT_TRUE(engine.backup_configs());
    EXPECT_TRUE(FileExists(root_ + L"Uninstall\\BackupConfig.bat"));
    EXPECT_TRUE(FileExists(BackupFolder() + L"SaveSetting.ini"));

    CreateDirectoryW((setup_ + L"install").c_str(), nullptr);
    WriteBytes(setup_ + L"install\\BackupConfig.bat", "@echo sub-folder> \"%~1from-install.txt\"\r\n");
    DeleteFileW((root_ + L"Uninstall\\BackupConfig.bat").c_str());
    EXPECT_TRUE(engine.backup_configs());
    EXPECT_TRUE(FileExists(BackupFolder() + L"from-install.txt"));
    EXPECT_FALSE(FileExists(BackupFolder() + L"SaveSetting.ini"));
}

// The backup folder is emptied first: names that do not make a folder of its own must not empty the
// shared documents folder instead.
TEST_F(SettingsFiles, UnusableBackupNamesLeaveTheDocumentsFolderAlone) {
    const std::wstring documents = ShellFolder(CSIDL_COMMON_DOCUMENTS) + L"\\";
    WriteBytes(documents + L"companion-sentinel.txt", "someone's document");
    for (const char* config : {"SoftwareName = \"\"\nBackupFilesName = \"\"", "BackupFilesName = \"..\"",
                               "SoftwareName = \"..\"\nBackupFilesName = \".\""}) {
        Configure(config);
        InstallFlag = 3;
        InstallEngine& engine = Prepared();
        engine.m_options = kOptBackupSettings;
        EXPECT_TRUE(engine.backup_configs());
        EXPECT_TRUE(FileExists(documents + L"companion-sentinel.txt")) << config;
    }
    DeleteFileW((documents + L"companion-sentinel.txt").c_str());
}

} // namespace
