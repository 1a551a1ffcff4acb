#include "devwatch/settings_files.h"
#include "devwatch/xml_file.h"
#include "common/xml_text.h"
#include "tests/devwatch/installation_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using devwatch::SettingsFiles;
using namespace devwatch_test;

namespace {

const char kPhoneId[] = "USB\\VID_2A45&PID_0C02&REV_0100";

struct ListedCase {
    const char* name;
    std::string xml;
    const wchar_t* hardwareId;
    bool listed;
};

std::string Raw(const std::string& children) {
    return "<HardwareID>" + children + "</HardwareID>";
}

size_t TreeDepth(const TiXmlNode* node) {
    size_t deepest = 0;
    for (const TiXmlElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement())
        deepest = std::max(deepest, 1 + TreeDepth(child));
    return deepest;
}

} // namespace

TEST(HardwareIdList, ListedPrefixes) {
    const std::string long300(300, 'A');
    const std::wstring cutMatch = std::wstring(255, L'a') + L"&REV_1";
    const ListedCase cases[] = {
        {"vendor and product prefix", HardwareIdXml("FALSE", {"USB\\VID_2A45&PID_0C02"}),
         L"USB\\VID_2A45&PID_0C02&REV_0100", true},
        {"letter case ignored", HardwareIdXml("FALSE", {"usb\\vid_2a45&pid_0c02"}), L"USB\\VID_2A45&PID_0C02",
         true},
        {"other product", HardwareIdXml("FALSE", {"USB\\VID_2A45&PID_0C03"}), L"USB\\VID_2A45&PID_0C02",
         false},
        {"entry longer than the ID", HardwareIdXml("FALSE", {"USB\\VID_2A45&PID_0C02&REV_0100&MI_00"}),
         L"USB\\VID_2A45&PID_0C02", false},
        {"second entry", HardwareIdXml("FALSE", {"USB\\VID_1111", "USB\\VID_2A45"}),
         L"USB\\VID_2A45&PID_0C02", true},
        {"empty entry matches everything", Raw("<Number>1</Number><ID></ID>"), L"USB\\VID_9999", true},
        {"ID before Number ignored", Raw("<ID>USB\\VID_2A45</ID><Number>1</Number><ID>USB\\VID_1111</ID>"),
         L"USB\\VID_2A45&PID_0C02", false},
        {"only the first Number entries",
         Raw("<Number>1</Number><ID>USB\\VID_1111</ID><ID>USB\\VID_2A45</ID>"), L"USB\\VID_2A45&PID_0C02",
         false},
        {"other elements between entries skipped", Raw("<Number>1</Number><Note/><ID>USB\\VID_2A45</ID>"),
         L"USB\\VID_2A45&PID_0C02", true},
        {"Number zero", Raw("<Number>0</Number><ID>USB\\VID_2A45</ID>"), L"USB\\VID_2A45", false},
        {"Number negative", Raw("<Number>-5</Number><ID>USB\\VID_2A45</ID>"), L"USB\\VID_2A45", false},
        {"Number not a number", Raw("<Number>many</Number><ID>USB\\VID_2A45</ID>"), L"USB\\VID_2A45", false},
        {"Number with blanks and tail", Raw("<Number>  2abc</Number><ID>X</ID><ID>USB\\VID_2A45</ID>"),
         L"USB\\VID_2A45", true},
        {"Number absurdly large", Raw("<Number>99999999999999999999</Number><ID>USB\\VID_2A45</ID>"),
         L"USB\\VID_2A45", true},
        {"Number larger than the entries", Raw("<Number>2147483647</Number><ID>X</ID>"), L"USB\\VID_2A45",
         false},
        {"no Number", Raw("<ID>USB\\VID_2A45</ID>"), L"USB\\VID_2A45", false},
        {"Number empty", Raw("<Number/><ID>USB\\VID_2A45</ID>"), L"USB\\VID_2A45", false},
        {"written as in XML", Raw("<Number>1</Number><ID>USB\\VID_2A45&amp;PID_0C02</ID>"),
         L"USB\\VID_2A45&PID_0C02&REV_0100", true},
        {"wrong root", "<HardwareIDs><Number>1</Number><ID>USB</ID></HardwareIDs>", L"USB\\VID_2A45", false},
        // A 300-character entry counts with its first 255 characters: it must neither be dropped nor turn
        // into an empty entry that matches every device.
        {"long entry cut to 255", Raw("<Number>1</Number><ID>" + long300 + "</ID>"), cutMatch.c_str(), true},
        {"long entry no catch-all", Raw("<Number>1</Number><ID>" + long300 + "</ID>"), L"USB\\VID_2A45",
         false},
        {"UTF-8 entry", Raw("<Number>1</Number><ID>USB\\VID_\xC3\x84</ID>"), L"USB\\VID_\u00c4&PID_1", true},
        {"malformed file", "<HardwareID><Number>1</Number><ID>USB", L"USB\\VID_2A45", false},
    };
    Installation inst(L"listed");
    SettingsFiles settings(inst.Bin());
    for (const ListedCase& c : cases) {
        inst.WriteHardwareIds(c.xml);
        EXPECT_EQ(c.listed, settings.IsListedHardwareID(c.hardwareId)) << c.name;
    }
}

TEST(HardwareIdList, ShowMsgBoxTexts) {
    const struct {
        const char* text;
        bool show;
    } cases[] = {{"TRUE", true},  {"true", true}, {"TrUe", true}, {"TRUEISH", true}, {"FALSE", false},
                 {" TRUE", true}, {"yes", false}, {"1", false},   {"", false},       {nullptr, false}};
    // Blanks around a text are the XML library's to drop, as it does for every text.
    Installation inst(L"showmsgbox");
    SettingsFiles settings(inst.Bin());
    for (const auto& c : cases) {
        inst.WriteHardwareIds(HardwareIdXml(c.text, {"USB\\VID_1"}));
        EXPECT_EQ(c.show, settings.IsShowMsgBox()) << (c.text ? c.text : "(no element)");
    }
    inst.WriteHardwareIds("<HardwareID><Number>0</Number></HardwareID><ShowMsgBox>TRUE</ShowMsgBox>");
    EXPECT_FALSE(settings.IsShowMsgBox()) << "outside the HardwareID element";
    inst.WriteHardwareIds("<HardwareID><Number>0</Number><ShowMsgBox>TRUE</ShowMsgBox></HardwareID>");
    EXPECT_TRUE(settings.IsShowMsgBox()) << "anywhere among the children";
}

TEST(GuiSettings, AutoStartTexts) {
    const struct {
        const char* text;
        bool on;
    } cases[] = {{"True", true},    {"TRUE", true},  {"true", true}, {"False", false}, {"1", false},
                 {"Truely", false}, {" True", true}, {"", false},    {nullptr, true}};
    // Blanks around a text are the XML library's to drop, as it does for every text.
    Installation inst(L"autostart");
    SettingsFiles settings(inst.Bin());
    for (const auto& c : cases) {
        inst.WriteGuiConfig(GuiConfigXml(c.text));
        EXPECT_EQ(c.on, settings.IsAutoStart()) << (c.text ? c.text : "(no element)");
    }
    inst.WriteGuiConfig("<Config_GUI><AutoStart><!-- off --></AutoStart></Config_GUI>");
    EXPECT_FALSE(settings.IsAutoStart()) << "first child not a text";
    inst.WriteGuiConfig("<Other><AutoStart>False</AutoStart></Other>");
    EXPECT_TRUE(settings.IsAutoStart()) << "no Config_GUI";
}

TEST(GuiSettings, SetAutoStartTrueRewritesOnlyFalse) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {{"False", "True"}, {"FALSE", "True"}, {"false", "True"}, {"Falsely", "True"},
                 {"True", "True"},  {"0", "0"},        {"No", "No"}};
    Installation inst(L"setautostart");
    SettingsFiles settings(inst.Bin());
    for (const auto& c : cases) {
        inst.WriteGuiConfig(GuiConfigXml(c.before));
        settings.SetAutoStartTrue();
        const std::string saved = inst.ReadGuiConfig();
        EXPECT_NE(std::string::npos, saved.find(std::string("<AutoStart>") + c.after + "</AutoStart>"))
            << c.before << " -> " << saved;
        // The application's own settings survive the rewrite.
        EXPECT_NE(std::string::npos, saved.find("<Language>en</Language>")) << c.before;
        EXPECT_NE(std::string::npos, saved.find("<CloudDisk>0</CloudDisk>")) << c.before;
    }
    inst.WriteGuiConfig(GuiConfigXml("False"));
    settings.SetAutoStartTrue();
    EXPECT_TRUE(settings.IsAutoStart());
    EXPECT_FALSE(testsupport::PathExists(inst.GuiConfigPath() + L".new"));
}

TEST(GuiSettings, NothingWrittenWithoutAFalseText) {
    const std::string variants[] = {
        "<Config_GUI><AutoStart/><WebApp>1</WebApp></Config_GUI>",   // no text to replace
        "<Config_GUI><WebApp>1</WebApp></Config_GUI>",               // no AutoStart: nothing is added
        "<Config_GUI><AutoStart>False</AutoStart><WebApp>1</WebApp", // malformed: left as it is
    };
    Installation inst(L"nowrite");
    SettingsFiles settings(inst.Bin());
    for (const std::string& xml : variants) {
        inst.WriteGuiConfig(xml);
        settings.SetAutoStartTrue();
        EXPECT_EQ(xml, inst.ReadGuiConfig());
    }
}

TEST(GuiSettings, FailedSaveLeavesTheFileWhole) {
    Installation inst(L"failedsave");
    SettingsFiles settings(inst.Bin());
    const std::string xml = GuiConfigXml("False");
    inst.WriteGuiConfig(xml);
    // The temporary file cannot be written: the original must stay as it was, not cut.
    const std::wstring temporary = inst.GuiConfigPath() + L".new";
    ASSERT_TRUE(CreateDirectoryW(temporary.c_str(), nullptr));
    settings.SetAutoStartTrue();
    EXPECT_EQ(xml, inst.ReadGuiConfig());
    RemoveDirectoryW(temporary.c_str());
}

TEST(GuiSettings, WriteFailingAtTheFlushIsAFailure) {
    TiXmlDocument doc;
    doc.Parse("<Config_GUI><AutoStart>True</AutoStart></Config_GUI>");
    ASSERT_FALSE(doc.Error());
    // The device takes the open and refuses every byte, as a full disk does: the document is not saved,
    // and replacing the file with it would lose the application's settings.
    EXPECT_FALSE(devwatch::WriteXmlDocument(doc, FULL_DEVICE));
    Installation inst(L"writedoc");
    const std::wstring path = inst.Root() + L"doc.xml";
    ASSERT_TRUE(devwatch::WriteXmlDocument(doc, testsupport::Narrow(path)));
    EXPECT_NE(std::string::npos, testsupport::ReadBytes(path).find("<AutoStart>True</AutoStart>"));
}

TEST(GuiSettings, FileWithCarriageReturnsIsReadAndRewritten) {
    Installation inst(L"crlf");
    SettingsFiles settings(inst.Bin());
    inst.WriteGuiConfig(
        "<Config_GUI>\r\n  <AutoStart>False\r\n</AutoStart>\r\n  <WebApp>1</WebApp>\r</Config_GUI>\r\n");
    EXPECT_FALSE(settings.IsAutoStart());
    settings.SetAutoStartTrue();
    EXPECT_TRUE(settings.IsAutoStart());
    const std::string saved = inst.ReadGuiConfig();
    EXPECT_NE(std::string::npos, saved.find("<WebApp>1</WebApp>")) << saved;
}

// Only a file devwatch knows nothing about gives the defaults. A file that is there but cannot be taken
// in whole may say AutoStart False: it lists nothing and turns nothing on, and it is never rewritten.
TEST(SettingsDefaults, MissingFileGivesTheDefaultsARefusedOneTurnsNothingOn) {
    std::string nested;
    for (int i = 0; i < 10000; ++i)
        nested += "<a>";
    const std::string huge = "<HardwareID><ShowMsgBox>TRUE</ShowMsgBox><Number>1</Number><ID></ID>" +
                             std::string(xmltext::kMaxBytes, ' ') + "</HardwareID>";
    const struct {
        const char* name;
        std::string content; // empty: no file at all
    } cases[] = {
        {"missing", ""},
        {"not XML", "this is not xml"},
        {"cut short", "<HardwareID><ShowMsgBox>TRUE"},
        {"10000 deep", "<HardwareID><ShowMsgBox>TRUE</ShowMsgBox><Number>1</Number><ID></ID>" + nested},
        {"unclosed brackets", "<HardwareID>" + std::string(100000, '<')},
        {"too large", huge},
        {"binary", std::string("\xFF\xFE\x00\x01<\x00\x00", 7)},
        // An instruction the parser ends at its first '>', with the nesting behind it.
        {"instruction before deep nesting", "<?x>" + nested},
        {"cut inside a UTF-8 character",
         "<HardwareID><ShowMsgBox>TRUE</ShowMsgBox><Number>1</Number><ID>\xF0"},
    };
    Installation inst(L"defaults");
    SettingsFiles settings(inst.Bin());
    for (const auto& c : cases) {
        DeleteFileW((inst.Bin() + L"HardwareID.XML").c_str());
        DeleteFileW(inst.GuiConfigPath().c_str());
        if (!c.content.empty()) {
            inst.WriteHardwareIds(c.content);
            inst.WriteGuiConfig(c.content);
        }
        LogCapture log;
        EXPECT_FALSE(settings.IsListedHardwareID(L"USB\\VID_2A45")) << c.name;
        EXPECT_FALSE(settings.IsShowMsgBox()) << c.name;
        EXPECT_EQ(c.content.empty(), settings.IsAutoStart()) << c.name;
        settings.SetAutoStartTrue();
        EXPECT_EQ(4u, log.Count(L"LoadFile Fail")) << c.name;
        if (!c.content.empty()) {
            EXPECT_EQ(c.content.size(), inst.ReadGuiConfig().size()) << c.name << ": file left alone";
        }
    }
}

// The case that started the application the user had turned off: AutoStart False in a file whose
// nesting is too deep to read in full.
TEST(SettingsDefaults, DeepFileSayingFalseNeverTurnsAutoStartOn) {
    std::string deep = GuiConfigXml("False");
    const std::string tail = "</Config_GUI>";
    deep.insert(deep.rfind(tail), [] {
        std::string nested;
        for (int i = 0; i < 10000; ++i)
            nested += "<a>";
        for (int i = 0; i < 10000; ++i)
            nested += "</a>";
        return nested;
    }());
    Installation inst(L"deepfalse");
    SettingsFiles settings(inst.Bin());
    inst.WriteGuiConfig(deep);
    LogCapture log;
    EXPECT_FALSE(settings.IsAutoStart());
    settings.SetAutoStartTrue();
    EXPECT_EQ(2u, log.Count(L"LoadFile Fail"));
    EXPECT_TRUE(deep == inst.ReadGuiConfig()) << "the file was changed";
}

// Large flat files are what settings files grow into; thousands of elements load.
TEST(SettingsDefaults, FlatFilesWithThousandsOfElementsLoad) {
    Installation inst(L"flat");
    SettingsFiles settings(inst.Bin());
    std::string many;
    for (int i = 0; i < 5000; ++i)
        many += "<Setting" + std::to_string(i) + ">" + std::to_string(i) + "</Setting" + std::to_string(i) +
                ">\n";
    inst.WriteGuiConfig("<Config_GUI>\n" + many + "<AutoStart>False</AutoStart>\n</Config_GUI>\n");
    LogCapture log;
    EXPECT_FALSE(settings.IsAutoStart());
    settings.SetAutoStartTrue();
    EXPECT_TRUE(settings.IsAutoStart());
    EXPECT_EQ(0u, log.Count(L"LoadFile Fail"));
    const std::string saved = inst.ReadGuiConfig();
    EXPECT_NE(std::string::npos, saved.find("<Setting4999>4999</Setting4999>")) << "all settings kept";

    std::vector<std::string> ids;
    for (int i = 0; i < 4999; ++i) {
        char id[32];
        std::snprintf(id, sizeof(id), "USB\\VID_1%03X&PID_%04X", i % 4096, i);
        ids.push_back(id);
    }
    ids.push_back("USB\\VID_2A45&PID_0C02");
    inst.WriteHardwareIds(HardwareIdXml("TRUE", ids));
    EXPECT_TRUE(settings.IsListedHardwareID(L"USB\\VID_2A45&PID_0C02&REV_0100")) << "the last of 5000";
    EXPECT_FALSE(settings.IsListedHardwareID(L"USB\\VID_2A45&PID_0C03"));
    EXPECT_TRUE(settings.IsShowMsgBox());
    EXPECT_EQ(0u, log.Count(L"LoadFile Fail"));
}

TEST(SettingsDefaults, FolderWithoutAnAnsiFormReadsNothing) {
    Installation inst(L"ansi");
    inst.WriteHardwareIds(HardwareIdXml("TRUE", {"USB\\VID_2A45"}));
    inst.WriteGuiConfig(GuiConfigXml("False"));
    // The same folder named with a character the code page cannot hold: no best-fit stand-in may lead
    // to some other file.
    std::wstring folder = inst.Bin();
    folder.insert(folder.size() - 1, L"\u4e2d");
    SettingsFiles settings(folder);
    EXPECT_FALSE(settings.IsListedHardwareID(L"USB\\VID_2A45"));
    EXPECT_FALSE(settings.IsShowMsgBox());
    EXPECT_TRUE(settings.IsAutoStart());
    SettingsFiles tooLong(std::wstring(300, L'x') + L"\\");
    EXPECT_TRUE(tooLong.IsAutoStart());
}

TEST(SettingsDefaults, FolderInTheSystemCodePage) {
    const struct {
        const char* name;
        std::wstring folder;
        unsigned codePage;
        std::string path; // empty: no path, the defaults apply
    } cases[] = {
        {"plain", L"C:\\Parvel\\Bin\\", 1252, "C:\\Parvel\\Bin\\"},
        {"in the code page", L"C:\\Caf\u00e9\\", 1252, "C:\\Caf\xE9\\"},
        {"not in the code page", L"C:\\\u4e2d\\", 1252, ""},
        {"best fit only", L"C:\\\u0100bc\\", 1252, ""},
        {"UTF-8 system code page", L"C:\\\u4e2d\\", CP_UTF8, "C:\\\xE4\xB8\xAD\\"},
        {"UTF-8, half a character", std::wstring(L"C:\\") + wchar_t(0xD800) + L"\\", CP_UTF8, ""},
        {"longer than 260 bytes", std::wstring(261, L'x'), 1252, ""},
        {"260 bytes", std::wstring(260, L'x'), 1252, std::string(260, 'x')},
        {"UTF-8 longer than 260 bytes", std::wstring(90, L'\u4e2d'), CP_UTF8, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.path, devwatch::FolderInCodePage(c.folder, c.codePage)) << c.name;
}

namespace {

std::string Repeated(const char* text, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

} // namespace

// A declaration with a quote in a value the parser does not know: the parser ends the declaration at its
// '>' and enters every element behind it, while a reading that honours the quote would see one long tag.
// The depth check walks the text as the parser does, so the nesting behind it counts.
TEST(SettingsDefaults, NestingHiddenBehindADeclarationIsSeen) {
    const size_t most = xmltext::kMaxDepth;
    auto hidden = [](size_t levels) {
        return "<Config_GUI><AutoStart>False</AutoStart><?xml foo='>" + Repeated("<a>", levels) + "'" +
               Repeated("</a>", levels) + "</Config_GUI>";
    };
    const struct {
        const char* name;
        std::string xml;
        size_t depth;
        bool read;
    } cases[] = {
        {"deepest allowed", hidden(most - 1), most, true},
        {"one level too deep", hidden(most), most + 1, false},
        {"far beyond", hidden(50000), most + 1, false},
    };
    Installation inst(L"hidden");
    SettingsFiles settings(inst.Bin());
    for (const auto& c : cases) {
        EXPECT_EQ(c.depth, xmltext::ParserNestingDepth(c.xml, most)) << c.name;
        inst.WriteGuiConfig(c.xml);
        LogCapture log;
        EXPECT_FALSE(settings.IsAutoStart()) << c.name << ": the file says False, read or not";
        EXPECT_EQ(c.read ? 0u : 1u, log.Count(L"LoadFile Fail")) << c.name;
    }
}

// The depth the parser reaches, as it reads: what it takes for an element, where quoted values,
// comments and character data end, and how far one character reaches in UTF-8 (byte order mark or a
// declaration without another encoding) and in a legacy encoding.
TEST(XmlNesting, DepthAsTheParserReadsIt) {
    const struct {
        const char* xml;
        size_t depth;
    } cases[] = {
        {"<a><b><c/></b></a>", 3},
        {"<a><b></b><c></c></a>", 2},
        {"<?xml version=\"1.0\"?><!DOCTYPE a><a><!-- <x><y><z> --><![CDATA[<p><q>]]></a>", 1},
        {"<a x=\"<b>\" y='/>'><c/></a>", 2},
        {"text only", 0},
        {"<a><b><c>", 3},
        {"<?x><a><b/></a>", 2}, // an instruction ends at its first '>'
        {"<!DOCTYPE a><a></a>", 1},
        {"< a><b></b>", 1},             // '<' without a name is no element
        {"<?XML version='>'?><a/>", 1}, // a declaration's known values are quoted
        {"<r a=x/><c/>", 1},            // an unquoted value ends at '/'
        {"<r a=\"&quot;/>&quot;\"><c/></r>", 2},
        // In UTF-8 the byte E0 starts a three-byte character that swallows "</t": <u/> lies inside <t>.
        {"\xEF\xBB\xBF<r><t>\xE0</t><u/></t></r>", 3},
        {"<?xml version=\"1.0\"?><r><t>\xE0</t><u/></t></r>", 3},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><r><t>\xE0</t><u/></t></r>", 3},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><r><t>\xE0</t><u/></r>", 2},
        {"<r><t>\xE0</t><u/></r>", 2},
        // A numeric reference that is not one ends the parse where it stands.
        {"<r>&#x1<a><b><c></c></b></a>;</r>", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.depth, xmltext::ParserNestingDepth(c.xml, 1000)) << c.xml;
    // Where the parser reads the whole document, the tree it builds is exactly that deep.
    for (const auto& c : cases) {
        TiXmlDocument doc;
        doc.Parse(c.xml, nullptr, TIXML_DEFAULT_ENCODING);
        if (!doc.Error()) {
            EXPECT_EQ(c.depth, TreeDepth(&doc)) << c.xml;
        }
    }
}

// Against the parser itself, over many small texts made of the pieces that steer its reading: the walk
// never sees less nesting than the tree the parser builds (also from a text it gives up on, whose nodes
// so far it keeps), and exactly as much where it reads the whole text.
TEST(XmlNesting, NeverBelowTheParsersOwnTree) {
    const char* const pieces[] = {"<a>",
                                  "</a>",
                                  "<b/>",
                                  "<a x='",
                                  "'",
                                  "\"",
                                  ">",
                                  "/>",
                                  "<!--",
                                  "-->",
                                  "<![CDATA[",
                                  "]]>",
                                  "<?xml ",
                                  "?>",
                                  "&#x",
                                  ";",
                                  "&",
                                  "\xE0",
                                  "\xEF\xBB\xBF",
                                  " ",
                                  "t",
                                  "<",
                                  "<!D",
                                  "=",
                                  "x",
                                  "</b>",
                                  "<b>",
                                  "encoding='latin1'",
                                  "<a y=z/>",
                                  "&lt;"};
    unsigned seed = 12345;
    auto next = [&seed](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string xml;
        const unsigned count = 1 + next(24);
        for (unsigned i = 0; i < count; ++i)
            xml += pieces[next(sizeof(pieces) / sizeof(pieces[0]))];
        std::string padded = xml + std::string(4, '\0'); // as the settings reader hands texts over
        const size_t walked = xmltext::ParserNestingDepth(padded, 1000);
        TiXmlDocument doc;
        doc.Parse(padded.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
        const size_t built = TreeDepth(&doc);
        ASSERT_GE(walked, built) << xml;
        if (!doc.Error()) {
            ASSERT_EQ(walked, built) << xml;
        }
    }
}
