#include "devwatch/settings_files.h"

#include "devwatch/xml_file.h"

#include "common/text.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace devwatch {
namespace {

constexpr int kMaxFolderBytes = 260;

std::string Under(const std::string& folder, const char* relative) {
    return folder.empty() ? std::string() : folder + relative;
}

// The decimal prefix of a text as the C library reads it: "  12abc" is 12, "abc" and no text are 0.
long ReadCount(const char* text) {
    if (!text)
        return 0;
    return std::strtol(text, nullptr, 10); // out of range gives LONG_MIN / LONG_MAX, never undefined
}

// An entry's text as UTF-16, cut to its first 255 characters. False when a non-empty text cannot be
// converted: only a really empty entry may match every device.
bool ListedPrefix(const char* utf8, std::wstring& wide) {
    wide.clear();
    if (!utf8 || !*utf8)
        return true;
    wide = text::Utf8ToWide(utf8);
    if (wide.empty())
        return false;
    if (wide.size() > kMaxListedIdChars) {
        size_t keep = kMaxListedIdChars;
        if (IS_HIGH_SURROGATE(wide[keep - 1]))
            --keep; // never keep half a character
        wide.resize(keep);
    }
    return true;
}

TiXmlElement* Child(TiXmlNode* parent, const char* name) {
    return parent ? parent->FirstChildElement(name) : nullptr;
}

} // namespace

// A folder with characters the code page cannot hold gets no path at all: a best-fit substitute could
// name another, existing file. On a UTF-8 system code page only text that is not UTF-16 at all (a lone
// surrogate) is refused.
std::string FolderInCodePage(const std::wstring& folder, unsigned codePage) {
    std::string narrow;
    if (!text::WideToCodePageExact(codePage, folder, narrow) ||
        narrow.size() > static_cast<size_t>(kMaxFolderBytes))
        return {};
    return narrow;
}

SettingsFiles::SettingsFiles(const std::wstring& programFolder) {
    const std::string folder = FolderInCodePage(programFolder, GetACP());
    hardwareIdPath_ = Under(folder, "HardwareID.XML");
    guiConfigPath_ = Under(folder, "..\\RunEnv\\PlugIn\\PlugXParvel_GUI\\ConfigFiles\\GUICfg.xml");
}

bool SettingsFiles::IsListedHardwareID(const std::wstring& hardwareId) const {
    TiXmlDocument doc;
    LoadXmlFile(doc, hardwareIdPath_);
    TiXmlElement* number = Child(Child(&doc, "HardwareID"), "Number");
    if (!number)
        return false;
    // The scan below also ends with the last "ID" sibling, so an absurd count costs nothing.
    const long count = ReadCount(number->GetText());
    TiXmlElement* entry = number;
    for (long i = 0; i < count; ++i) {
        entry = entry->NextSiblingElement("ID");
        if (!entry)
            break;
        std::wstring prefix;
        if (ListedPrefix(entry->GetText(), prefix) &&
            _wcsnicmp(hardwareId.c_str(), prefix.c_str(), prefix.size()) == 0)
            return true;
    }
    return false;
}

bool SettingsFiles::IsShowMsgBox() const {
    TiXmlDocument doc;
    LoadXmlFile(doc, hardwareIdPath_);
    TiXmlElement* show = Child(Child(&doc, "HardwareID"), "ShowMsgBox");
    const char* text = show ? show->GetText() : nullptr;
    return text && _strnicmp(text, "TRUE", 4) == 0;
}

bool SettingsFiles::IsAutoStart() const {
    TiXmlDocument doc;
    // Only a file we know nothing about gets the default. One that is there but cannot be taken in
    // whole may well say "False": starting the application then would override the user.
    const XmlLoad load = LoadXmlFile(doc, guiConfigPath_);
    if (load == XmlLoad::kRefused)
        return false;
    TiXmlElement* autoStart = Child(Child(&doc, "Config_GUI"), "AutoStart");
    if (!autoStart)
        return true;
    const char* text = autoStart->GetText();
    return text && _stricmp(text, "True") == 0;
}

void SettingsFiles::SetAutoStartTrue() const {
    TiXmlDocument doc;
    if (LoadXmlFile(doc, guiConfigPath_) != XmlLoad::kLoaded)
        return;
    TiXmlElement* autoStart = Child(Child(&doc, "Config_GUI"), "AutoStart");
    TiXmlText* text = autoStart && autoStart->FirstChild() ? autoStart->FirstChild()->ToText() : nullptr;
    if (!text || _strnicmp(text->Value(), "False", 5) != 0)
        return;
    text->SetValue("True");
    SaveXmlFile(doc, guiConfigPath_); // a failed save is not worth stopping the launch for
}

} // namespace devwatch
