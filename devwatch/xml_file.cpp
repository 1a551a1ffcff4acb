#include "devwatch/xml_file.h"

#include "common/scope_guards.h"
#include "devwatch/log_line.h"

#include <windows.h>

#include <cstring>

namespace devwatch {
namespace {

// Index just past the first `end` at or after `from`, or the text's end.
size_t SkipPast(const std::string& text, size_t from, const char* end) {
    size_t at = text.find(end, from);
    return at == std::string::npos ? text.size() : at + std::strlen(end);
}

bool StartsAt(const std::string& text, size_t at, const char* prefix) {
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

bool ReadWholeFile(const std::string& path, std::string& content) {
    guard::Handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > static_cast<LONGLONG>(kMaxXmlFileBytes))
        return false;
    content.assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    if (!content.empty() &&
        !ReadFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &got, nullptr))
        return false;
    content.resize(got);
    return true;
}

} // namespace

int XmlNestingDepth(const std::string& text, int stopAbove) {
    int depth = 0;
    int deepest = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
        } else if (StartsAt(text, i, "<!--")) {
            i = SkipPast(text, i + 4, "-->");
        } else if (StartsAt(text, i, "<![CDATA[")) {
            i = SkipPast(text, i + 9, "]]>");
        } else if (StartsAt(text, i, "<?")) {
            i = SkipPast(text, i + 2, "?>");
        } else if (StartsAt(text, i, "<!")) {
            i = SkipPast(text, i + 2, ">");
        } else if (StartsAt(text, i, "</")) {
            if (depth > 0)
                --depth;
            i = SkipPast(text, i + 2, ">");
        } else {
            ++depth;
            if (depth > deepest)
                deepest = depth;
            if (deepest > stopAbove)
                return deepest;
            // Scan the tag to its '>' outside quotes; "/>" closes it again.
            char quote = 0;
            char last = 0;
            for (++i; i < text.size(); ++i) {
                char c = text[i];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
                last = c;
            }
            if (i < text.size())
                ++i;
            if (last == '/')
                --depth;
        }
    }
    return deepest;
}

bool LoadXmlFile(TiXmlDocument& doc, const std::string& path) {
    std::string content;
    bool ok = !path.empty() && ReadWholeFile(path, content) &&
              XmlNestingDepth(content, kMaxXmlNesting) <= kMaxXmlNesting &&
              doc.LoadFile(path.c_str(), TIXML_DEFAULT_ENCODING);
    if (!ok) {
        doc.Clear();
        LogLine(L"LoadFile Fail");
    }
    return ok;
}

bool SaveXmlFile(const TiXmlDocument& doc, const std::string& path) {
    const std::string temporary = path + ".new";
    if (!doc.SaveFile(temporary.c_str())) {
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
