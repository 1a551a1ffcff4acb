#include "devwatch/xml_file.h"

#include "common/scope_guards.h"
#include "devwatch/log_line.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace devwatch {
namespace {

constexpr size_t kParserOverrun = 4; // longest UTF-8 sequence

// Index just past the first `end` at or after `from`, or the text's end.
size_t SkipPast(const std::string& text, size_t from, const char* end) {
    size_t at = text.find(end, from);
    return at == std::string::npos ? text.size() : at + std::strlen(end);
}

bool StartsAt(const std::string& text, size_t at, const char* prefix) {
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

bool StartsAtIgnoringCase(const std::string& text, size_t at, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return text.size() - at >= n && _strnicmp(text.c_str() + at, prefix, n) == 0;
}

// How the parser tells an element from other markup: a letter, '_' or any byte above 126 after '<'.
bool StartsName(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 127 || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct Tag {
    size_t end;       // just past its '>', or the text's end
    bool selfClosing; // ends with "/>"
};

// A tag from `from` to its '>' outside quoted values.
Tag SkipTag(const std::string& text, size_t from) {
    char quote = 0;
    char last = 0;
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return {i + 1, last == '/'};
        }
        last = c;
    }
    return {text.size(), false};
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

// Line ends as the XML library's own file loader leaves them: CR LF and lone CR become LF.
void NormalizeLineEnds(std::string& text) {
    size_t out = 0;
    for (size_t in = 0; in < text.size(); ++in) {
        if (text[in] == '\r') {
            text[out++] = '\n';
            if (in + 1 < text.size() && text[in + 1] == '\n')
                ++in;
        } else {
            text[out++] = text[in];
        }
    }
    text.resize(out);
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
        } else if (StartsAtIgnoringCase(text, i, "<?xml")) {
            i = SkipTag(text, i + 5).end; // a declaration: its values are quoted
        } else if (StartsAt(text, i, "</")) {
            if (depth > 0)
                --depth;
            i = SkipPast(text, i + 2, ">");
        } else if (i + 1 < text.size() && StartsName(text[i + 1])) {
            ++depth;
            if (depth > deepest)
                deepest = depth;
            if (deepest > stopAbove)
                return deepest;
            const Tag tag = SkipTag(text, i + 1);
            if (tag.selfClosing)
                --depth;
            i = tag.end;
        } else {
            // Anything else after '<' ("<!DOCTYPE", "<?other", "< x") runs to the first '>'.
            i = SkipPast(text, i + 1, ">");
        }
    }
    return deepest;
}

bool LoadXmlFile(TiXmlDocument& doc, const std::string& path) {
    // The text checked is the text parsed: opening the file a second time for the parser would let a
    // file rewritten in between reach it unchecked.
    std::string content;
    bool ok = !path.empty() && ReadWholeFile(path, content) &&
              static_cast<size_t>(std::count(content.begin(), content.end(), '<')) <= kMaxXmlMarkup &&
              XmlNestingDepth(content, kMaxXmlNesting) <= kMaxXmlNesting;
    if (ok) {
        NormalizeLineEnds(content);
        // The parser steps over a UTF-8 character by the length its first byte announces, also when the
        // text ends in the middle of one; zeros behind the text keep every such step inside the buffer.
        content.append(kParserOverrun, '\0');
        doc.Parse(content.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
        ok = !doc.Error();
    }
    if (!ok) {
        doc.Clear();
        LogLine(L"LoadFile Fail");
    }
    return ok;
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
