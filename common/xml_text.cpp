/*
 * Prepares the text of a settings file for the XML library and refuses files it cannot read, that
 * are too large or that are nested too deeply. ReadSettingsText reads the whole file up to
 * kMaxBytes, turns CR LF and lone CR into LF, appends kParserOverrun zero bytes, and then asks
 * ParserNestingDepth how deep the library would nest. ParserWalk steps through the text with the
 * library's node, tag, attribute, entity and character rules, records the deepest element level,
 * and stops once that level passes the limit. Its encoding starts unknown and becomes UTF-8
 * through a byte-order mark or the first declaration, which changes how far one character step
 * reaches. Every refusal leaves the text empty.
 */
#include "common/xml_text.h"

#include <cctype>
#include <cstring>

namespace xmltext {
namespace {

// These zeros let a character step of up to four bytes that starts near the end still land on a
// zero inside the string.
constexpr size_t kParserOverrun = 4; // longest UTF-8 sequence

// Rewrites the text in place with a write index that never passes the read index, so the string
// only shrinks: "a\r\nb\rc" (six bytes) becomes "a\nb\nc" (five bytes).
void NormalizeLineEnds(std::string& text) {
    size_t out = 0;
    for (size_t in = 0; in < text.size(); ++in) {
        if (text[in] == '\r') {
            text[out++] = '\n';
            // The LF of a CR LF pair is skipped, so the pair yields one LF and not two.
            if (in + 1 < text.size() && text[in + 1] == '\n')
                ++in;
        } else {
            text[out++] = text[in];
        }
    }
    text.resize(out);
}

// Follows the XML library's parser over a text without building anything, to learn how deep it would
// recurse. Every step mirrors the library's reading: which markup it takes for an element, where it
// thinks a tag, a quoted value, a comment or a text ends, how far one character reaches (in UTF-8 the
// first byte says), and that it gives up at the first error. A position of kStop stands for the
// library's null pointer: it stopped there, and so does the walk.
class ParserWalk {
public:
    ParserWalk(const std::string& text, size_t stopAbove) : text_(text), stopAbove_(stopAbove) {}

    size_t Deepest() {
        Document();
        return deepest_;
    }

private:
    // npos is never a real position, and More treats it as the end, so every step after a stop
    // also stops.
    static constexpr size_t kStop = std::string::npos;
    enum class Encoding { kUnknown, kUtf8, kLegacy };

    // Positions past the end and kStop read as zero, the way the parser reads the appended zeros.
    char At(size_t at) const { return at < text_.size() ? text_[at] : '\0'; }
    unsigned char Byte(size_t at) const { return static_cast<unsigned char>(At(at)); }
    // The library ends at the first zero byte, so an embedded NUL ends the walk just as the end of
    // the text does.
    bool More(size_t at) const { return at != kStop && At(at) != '\0'; }

    static bool IsWhite(char c) {
        return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '\n' || c == '\r';
    }
    // Every byte of 127 or more counts as a letter, so a name may begin with any non-ASCII byte.
    static bool IsAlpha(unsigned char b) { return b < 127 ? std::isalpha(b) != 0 : true; }
    static bool IsAlphaNum(unsigned char b) { return b < 127 ? std::isalnum(b) != 0 : true; }
    static int Lower(unsigned char b) { return b < 128 ? std::tolower(b) : b; }

    // Bytes the parser takes as one character starting with byte `b`.
    size_t CharLength(unsigned char b) const {
        // Outside UTF-8 every byte is one character. In UTF-8 the lead byte alone decides: 0xC2 to
        // 0xDF steps 2, 0xE0 to 0xEF steps 3, and 0xF0 to 0xF4 steps 4. Bytes below 0xC2 and from
        // 0xF5 step 1. For example, 0xE2 skips three bytes whatever follows it.
        if (encoding_ != Encoding::kUtf8 || b < 0xC2)
            return 1;
        if (b < 0xE0)
            return 2;
        if (b < 0xF0)
            return 3;
        return b < 0xF5 ? 4 : 1;
    }

    size_t SkipWhite(size_t at) const {
        if (!More(at))
            return kStop;
        for (;;) {
            // In UTF-8 the byte-order mark EF BB BF and the sequences EF BF BE and EF BF BF are
            // skipped as if they were white space.
            if (encoding_ == Encoding::kUtf8 && Byte(at) == 0xEF &&
                ((Byte(at + 1) == 0xBB && Byte(at + 2) == 0xBF) ||
                 (Byte(at + 1) == 0xBF && (Byte(at + 2) == 0xBE || Byte(at + 2) == 0xBF)))) {
                at += 3;
                continue;
            }
            if (At(at) != '\0' && IsWhite(At(at))) {
                ++at;
                continue;
            }
            return at;
        }
    }

    bool Equal(size_t at, const char* tag, bool ignoreCase) const {
        if (!More(at))
            return false;
        // A zero reached before the tag ends fails the match, so a tag that would run past the
        // text never matches. ignoreCase lowers only ASCII bytes.
        for (; *tag; ++tag, ++at) {
            const unsigned char b = Byte(at);
            if (b == 0)
                return false;
            if (ignoreCase ? Lower(b) != Lower(static_cast<unsigned char>(*tag))
                           : b != static_cast<unsigned char>(*tag))
                return false;
        }
        return true;
    }

    // Past a name, or kStop when none begins here.
    size_t Name(size_t at) const {
        // A name begins with a letter or '_' and goes on over letters, digits, '_', '-', '.' and
        // ':'.
        if (!More(at) || !(IsAlpha(Byte(at)) || At(at) == '_'))
            return kStop;
        while (At(at) != '\0' &&
               (IsAlphaNum(Byte(at)) || At(at) == '_' || At(at) == '-' || At(at) == '.' || At(at) == ':'))
            ++at;
        return at;
    }

    // Past an entity beginning with '&' (an unknown one is a plain '&'); its character goes to `value`.
    size_t Entity(size_t at, std::string* value) const {
        // A numeric reference is read backwards from its semicolon with a growing scale. For
        // "&#65;" the '5' gives 5 and the scale becomes 10, then the '6' gives 65, and the walk
        // stops at '#'.
        if (At(at + 1) == '#' && At(at + 2) != '\0') {
            const bool hex = At(at + 2) == 'x';
            const size_t digits = at + (hex ? 3 : 2);
            // Text that ends before the digits, or before any semicolon, stops the walk.
            if (At(digits) == '\0')
                return kStop;
            size_t semicolon = digits;
            while (At(semicolon) != '\0' && At(semicolon) != ';')
                ++semicolon;
            if (At(semicolon) != ';')
                return kStop;
            unsigned long code = 0;
            unsigned long scale = 1;
            // Any character that is not a digit of the base stops the walk.
            for (size_t q = semicolon - 1; At(q) != (hex ? 'x' : '#'); --q) {
                const char c = At(q);
                int digit;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    digit = c - 'A' + 10;
                else
                    return kStop;
                code += scale * static_cast<unsigned long>(digit);
                scale *= hex ? 16 : 10;
            }
            // Only the low byte of the code goes into `value`.
            if (value)
                value->push_back(static_cast<char>(code));
            return semicolon + 1;
        }
        // The five predefined names match exactly and case-sensitively. Anything else after '&' is
        // taken as a literal '&', and reading goes on one byte later.
        static const struct {
            const char* text;
            char c;
        } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto& named : kNamed) {
            const size_t n = std::strlen(named.text);
            if (text_.compare(at, n, named.text) == 0) {
                if (value)
                    value->push_back(named.c);
                return at + n;
            }
        }
        if (value)
            value->push_back('&');
        return at + 1;
    }

    size_t Char(size_t at, std::string* value) const {
        // A multi-byte character is stepped over whole. It is neither checked for an entity nor
        // copied into `value`.
        const size_t n = CharLength(Byte(at));
        if (n == 1) {
            if (At(at) == '&')
                return Entity(at, value);
            if (value)
                value->push_back(At(at));
            return at + 1;
        }
        return at + n;
    }

    // Text up to `end` and past it; kStop when the text ends first or right behind it.
    size_t Text(size_t at, const char* end, std::string* value = nullptr) const {
        // When the terminator is the last thing in the text, the result is kStop. For example, a
        // quoted value whose closing quote ends the text stops the walk, because the parser has
        // nothing left to read.
        while (More(at) && !Equal(at, end, false))
            at = Char(at, value);
        if (More(at))
            at += std::strlen(end);
        return More(at) ? at : kStop;
    }

    size_t Attribute(size_t at, std::string* value = nullptr) const {
        at = SkipWhite(at);
        if (!More(at))
            return kStop;
        at = Name(at);
        if (!More(at))
            return kStop;
        at = SkipWhite(at);
        if (!More(at) || At(at) != '=')
            return kStop;
        at = SkipWhite(at + 1);
        if (!More(at))
            return kStop;
        // A value is either quoted, read up to the matching quote, or unquoted, read up to white
        // space, '/' or '>'. A quote inside an unquoted value stops the walk.
        if (At(at) == '\'')
            return Text(at + 1, "'", value);
        if (At(at) == '"')
            return Text(at + 1, "\"", value);
        while (More(at) && !IsWhite(At(at)) && At(at) != '/' && At(at) != '>') {
            if (At(at) == '\'' || At(at) == '"')
                return kStop;
            if (value)
                value->push_back(At(at));
            ++at;
        }
        return at;
    }

    // Inside '<?xml' only encoding, version and standalone are read as attributes; any other word,
    // such as '?', is skipped up to white space or '>'. The first '>' ends the declaration, and a
    // text that ends before it stops the walk.
    size_t Declaration(size_t at, std::string* encoding) const {
        at = SkipWhite(at);
        if (!Equal(at, "<?xml", true))
            return kStop;
        at += 5;
        while (More(at)) {
            if (At(at) == '>')
                return at + 1;
            at = SkipWhite(at);
            if (!More(at))
                break;
            if (Equal(at, "encoding", true)) {
                // The value is cleared before each encoding attribute, so the last one counts.
                encoding->clear();
                at = Attribute(at, encoding);
            } else if (Equal(at, "version", true) || Equal(at, "standalone", true)) {
                at = Attribute(at);
            } else {
                while (More(at) && At(at) != '>' && !IsWhite(At(at)))
                    ++at;
            }
        }
        return kStop;
    }

    size_t Comment(size_t at) const {
        at += 4; // "<!--"
        while (More(at) && !Equal(at, "-->", false))
            ++at;
        // Unlike Text, a comment without '-->' does not return kStop. It runs to the end of the
        // text, where the callers' loops end.
        return More(at) ? at + 3 : at;
    }

    // Skips past the next '>'. Markup such as '<!DOCTYPE', or a '<' not followed by a name start,
    // comes here.
    size_t Unknown(size_t at) const {
        ++at;
        while (More(at) && At(at) != '>')
            ++at;
        return At(at) == '>' ? at + 1 : at;
    }

    size_t CharacterData(size_t at) const {
        at += 9; // "<![CDATA["
        // The loop finds ']]>' one byte at a time, and Text then steps over it. A section that
        // closes at the very end of the text therefore stops the walk.
        while (More(at) && !Equal(at, "]]>", false))
            ++at;
        return Text(at, "]]>");
    }

    size_t PlainText(size_t at) const {
        at = Text(at, "<");
        // Steps back one byte so that the next node begins on the '<' that ended the text.
        return More(at) ? at - 1 : kStop;
    }

    // One node beginning with '<' at `at`; an element there is at nesting `depth`.
    size_t Node(size_t at, size_t depth, std::string* declaredEncoding = nullptr) {
        // The checks run in the library's order: a case-insensitive '<?xml' declaration, then a
        // comment, CDATA, any other '<!', an element when a name start follows '<', and unknown
        // markup for anything else.
        if (Equal(at, "<?xml", true)) {
            std::string ignored;
            return Declaration(at, declaredEncoding ? declaredEncoding : &ignored);
        }
        if (Equal(at, "<!--", false))
            return Comment(at);
        if (Equal(at, "<![CDATA[", false))
            return CharacterData(at);
        if (Equal(at, "<!", false))
            return Unknown(at);
        if (IsAlpha(Byte(at + 1)) || At(at + 1) == '_')
            return Element(at, depth);
        return Unknown(at);
    }

    size_t Element(size_t at, size_t depth) {
        // Depth is recorded before anything is read, and the walk stops as soon as it passes
        // stopAbove. A file nested far deeper therefore costs only stopAbove + 1 levels of
        // recursion here.
        if (depth > deepest_)
            deepest_ = depth;
        if (deepest_ > stopAbove_)
            return kStop;
        // White space may come between '<' and the name.
        at = SkipWhite(at + 1);
        const size_t nameStart = at;
        at = Name(at);
        if (!More(at))
            return kStop;
        // The expected end tag is '</' plus the exact start-tag name. It is matched
        // case-sensitively, and white space may follow it before '>'.
        const std::string endTag = "</" + text_.substr(nameStart, at - nameStart);
        while (More(at)) {
            at = SkipWhite(at);
            if (!More(at))
                return kStop;
            // '/' must be directly followed by '>' for an empty element.
            if (At(at) == '/')
                return At(at + 1) == '>' ? at + 2 : kStop;
            if (At(at) == '>') {
                // Children sit one level deeper, and the content must stop exactly at this
                // element's own end tag.
                at = Content(at + 1, depth + 1);
                if (!More(at) || !Equal(at, endTag.c_str(), false))
                    return kStop;
                at = SkipWhite(at + endTag.size());
                return More(at) && At(at) == '>' ? at + 1 : kStop;
            }
            at = Attribute(at);
            if (!More(at))
                return kStop;
        }
        return kStop;
    }

    // An element's content up to its end tag; elements in it are at nesting `depth`.
    size_t Content(size_t at, size_t depth) {
        // Returns at the first '</' it meets, whatever its name; Element checks the name.
        at = SkipWhite(at);
        while (More(at)) {
            if (At(at) != '<')
                at = PlainText(at);
            else if (Equal(at, "</", false))
                return at;
            else
                at = Node(at, depth);
            at = SkipWhite(at);
        }
        return kStop;
    }

    void Document() {
        // A byte-order mark fixes the encoding as UTF-8 before anything else is read.
        if (Byte(0) == 0xEF && Byte(1) == 0xBB && Byte(2) == 0xBF)
            encoding_ = Encoding::kUtf8;
        size_t at = SkipWhite(0);
        // Top-level nodes are read at depth 1 for as long as each begins with '<'; text outside
        // every node ends the walk.
        while (More(at) && At(at) == '<') {
            std::string declared;
            bool declaration = Equal(at, "<?xml", true);
            at = Node(at, 1, &declared);
            if (at == kStop)
                return;
            // Only a declaration met while the encoding is still unknown sets it. A missing
            // encoding, or one that begins with UTF-8 or UTF8, means UTF-8; any other name means
            // legacy, where every byte is one character.
            if (declaration && encoding_ == Encoding::kUnknown) {
                const bool utf8 = declared.empty() || Equal8(declared, "UTF-8") || Equal8(declared, "UTF8");
                encoding_ = utf8 ? Encoding::kUtf8 : Encoding::kLegacy;
            }
            at = SkipWhite(at);
        }
    }

    // The library's test of a declared encoding: `name` begins with `tag`, ignoring case.
    static bool Equal8(const std::string& name, const char* tag) {
        // This is a prefix test: "utf8mb4" matches "UTF8".
        size_t i = 0;
        for (; tag[i]; ++i) {
            if (i >= name.size() || name[i] == '\0' ||
                Lower(static_cast<unsigned char>(name[i])) != Lower(static_cast<unsigned char>(tag[i])))
                return false;
        }
        return true;
    }

    // The walk holds a reference, so it must not outlive the string it walks.
    const std::string& text_;
    const size_t stopAbove_;
    Encoding encoding_ = Encoding::kUnknown;
    size_t deepest_ = 0;
};

} // namespace

size_t ParserNestingDepth(const std::string& text, size_t stopAbove) {
    return ParserWalk(text, stopAbove).Deepest();
}

bool ReadSettingsText(HANDLE file, std::string& text, Refusal* why) {
    Refusal refusal = Refusal::kNone;
    text.clear();
    LARGE_INTEGER size = {};
    // A negative size is treated the same as a failed read.
    if (file == INVALID_HANDLE_VALUE || !file || !GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        refusal = Refusal::kUnreadable;
    } else if (size.QuadPart > static_cast<LONGLONG>(kMaxBytes)) {
        // An oversized file is refused before any of its bytes are read.
        refusal = Refusal::kTooLarge;
    } else {
        // The size is at most kMaxBytes here, so it fits both size_t and the DWORD passed to
        // ReadFile.
        text.assign(static_cast<size_t>(size.QuadPart), '\0');
        DWORD got = 0;
        // An empty file skips ReadFile. A read shorter than the size keeps only the `got` bytes
        // that arrived.
        if (!text.empty() && !ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr)) {
            refusal = Refusal::kUnreadable;
        } else {
            text.resize(got);
            NormalizeLineEnds(text);
            // The zeros are appended before the check, so the walk sees the same text the parser
            // will.
            text.append(kParserOverrun, '\0');
            // The walk stops once it passes kMaxDepth, so at most kMaxDepth + 1 levels are
            // explored, which is enough to tell that the file is too deep.
            if (ParserNestingDepth(text, kMaxDepth) > kMaxDepth)
                refusal = Refusal::kTooDeep;
        }
    }
    if (why)
        *why = refusal;
    // `why` is written in every case. On refusal the text is emptied, so a partly checked text
    // never reaches the parser.
    if (refusal != Refusal::kNone) {
        text.clear();
        return false;
    }
    return true;
}

} // namespace xmltext
