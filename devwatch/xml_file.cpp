#include "devwatch/xml_file.h"

#include "common/scope_guards.h"
#include "common/xml_text.h"
#include "devwatch/log_line.h"

#include <windows.h>

#include <cstdio>

namespace devwatch {

XmlLoad LoadXmlFile(TiXmlDocument& doc, const std::string& path) {
    // The text checked is the text parsed: opening the file a second time for the parser would let a
    // file rewritten in between reach it unchecked.
    std::string content;
    XmlLoad result = XmlLoad::kMissing;
    if (!path.empty()) {
        guard::Handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        xmltext::Refusal why = xmltext::Refusal::kUnreadable;
        if (file && xmltext::ReadSettingsText(file.get(), content, &why)) {
            doc.Parse(content.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
            result = doc.Error() ? XmlLoad::kRefused : XmlLoad::kLoaded;
        } else if (why != xmltext::Refusal::kUnreadable) {
            result = XmlLoad::kRefused;
        }
    }
    if (result != XmlLoad::kLoaded) {
        doc.Clear();
        LogLine(L"LoadFile Fail");
    }
    return result;
}

bool WriteXmlDocument(const TiXmlDocument& doc, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    bool written = doc.SaveFile(file);
    // A small document sits in the stream's buffer until the flush, so a full disk may show up only
    // here; the library's own save ignores what closing the file reports.
    written = std::fflush(file) == 0 && written;
    return std::fclose(file) == 0 && written;
}

bool SaveXmlFile(const TiXmlDocument& doc, const std::string& path) {
    const std::string temporary = path + ".new";
    if (!WriteXmlDocument(doc, temporary)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace devwatch
