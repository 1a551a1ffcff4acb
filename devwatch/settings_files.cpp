#include "devwatch/settings_files.h"

#include "devwatch/xml_file.h"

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
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (n <= 1)
        return false;
    wide.assign(static_cast<size_t>(n), L'\0');
    if (MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), n) != n)
        return false;
    wide.resize(static_cast<size_t>(n - 1));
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

// Hidden by the Windows XP view of the headers; only a UTF-8 system code page (Windows 10 and later)
// takes the branch that passes it.
#ifndef WC_ERR_INVALID_CHARS
#define WC_ERR_INVALID_CHARS 0x00000080
#endif

} // namespace

// A folder with characters the code page cannot hold gets no path at all: a best-fit substitute could
// name another, existing file. A UTF-8 system code page takes neither the best-fit flag nor the
// question whether a substitute was used (the conversion fails outright with them); there only text
// that is not UTF-16 at all is refused.
std::string FolderInCodePage(const std::wstring& folder, unsigned codePage) {
    if (folder.empty())
        return {};
    char buffer[kMaxFolderBytes + 1] = {};
    const bool utf8 = codePage == CP_UTF8;
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(codePage, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, folder.c_str(),
                                static_cast<int>(folder.size()), buffer, kMaxFolderBytes, nullptr,
                                utf8 ? nullptr : &lossy);
    if (n <= 0 || lossy)
        return {};
    return std::string(buffer, static_cast<size_t>(n));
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
