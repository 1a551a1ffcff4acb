#include "devwatch/xml_file.h"

#include "common/scope_guards.h"
#include "common/xml_text.h"
#include "devwatch/log_line.h"

#include <windows.h>

#include <cstdio>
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
    bool ok = false;
    if (!path.empty()) {
        guard::Handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ok = file && xmltext::ReadSettingsText(file.get(), content) &&
             XmlNestingDepth(content, kMaxXmlNesting) <= kMaxXmlNesting;
    }
    if (ok) {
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
