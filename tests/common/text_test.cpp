/*
 * Checks the text module's conversions between UTF-8, UTF-16 and Windows code pages: round trips,
 * replacement of invalid input, the pointer overloads, lossy and exact code-page output, and
 * conversion in small pieces. Each table row carries a name that is streamed into its failure
 * messages, so a failing row can be told apart.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::wstring wide;
};

// Text that reads the same both ways.
TEST(Text, Utf8RoundTrips) {
    // The s suffix keeps the NUL and the "b" after it inside the string; a plain literal would end
    // at the NUL.
    const Utf8Case cases[] = {
        {"empty", "", L""},
        {"ascii", "C:\\Program Files\\x.lua", L"C:\\Program Files\\x.lua"},
        {"two-byte", "caf\xC3\xA9", L"caf\u00E9"},
        {"three-byte", "\xE6\x97\xA5\xE6\x9C\xAC \xE2\x82\xAC", L"\u65E5\u672C \u20AC"},
        {"surrogate pair", "\xF0\x9F\x98\x80!", L"\U0001F600!"},
        {"embedded NUL", "a\0b"s, L"a\0b"s},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(text::Utf8ToWide(c.utf8), c.wide) << c.name;
        EXPECT_EQ(text::WideToUtf8(c.wide), c.utf8) << c.name;
    }
}

// Bad text costs the bad part only: U+FFFD in its place, the rest kept.
TEST(Text, InvalidInputBecomesTheReplacementCharacter) {
    // The literals are split because a hex escape takes every hex digit that follows, so "\xFFb"
    // would not be the byte FF followed by "b".
    const Utf8Case fromUtf8[] = {
        {"stray byte",
         "a\xFF"
         "b",
         L"a\uFFFDb"},
        {"lone continuation",
         "a\x80"
         "b",
         L"a\uFFFDb"},
        {"cut sequence at the end", "ab\xC3", L"ab\uFFFD"},
    };
    for (const Utf8Case& c : fromUtf8)
        EXPECT_EQ(text::Utf8ToWide(c.utf8), c.wide) << c.name;

    // Unpaired or reversed UTF-16 surrogates each become the three bytes EF BF BD, the UTF-8 form
    // of U+FFFD, while the characters around them are kept.
    const Utf8Case toUtf8[] = {
        {"lone high surrogate",
         "a\xEF\xBF\xBD"
         "b",
         L"a\xD800"
         L"b"},
        {"lone low surrogate at the end", "ab\xEF\xBF\xBD", L"ab\xDC00"},
        {"swapped pair", "\xEF\xBF\xBD\xEF\xBF\xBD", L"\xDC00\xD800"},
    };
    for (const Utf8Case& c : toUtf8)
        EXPECT_EQ(text::WideToUtf8(c.wide), c.utf8) << c.name;
}

// Unlike the string forms above, the const char* and const wchar_t* overloads stop at the first
// NUL and turn a null pointer into empty text.
TEST(Text, PointerFormsStopAtTheTerminatorAndTakeNull) {
    EXPECT_EQ(text::Utf8ToWide("a\0b"), L"a");
    EXPECT_EQ(text::WideToUtf8(L"a\0b"), "a");
    EXPECT_EQ(text::Utf8ToWide(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(text::WideToUtf8(static_cast<const wchar_t*>(nullptr)), "");
}

struct CodePageCase {
    const char* name;
    unsigned codePage;
    std::wstring wide;
    std::string bytes; // what the code page makes of it
    bool exact;        // and whether that reads back as the same text
};

TEST(Text, CodePages) {
    // Characters missing from the code page become "?" or a look-alike letter, and such rows are
    // not exact; an unknown code page gives empty output and is not exact either.
    const CodePageCase cases[] = {
        {"western", 1252, L"caf\u00E9 \u20AC", "caf\xE9 \x80", true},
        {"japanese", 932, L"\u65E5\u672C{", "\x93\xFA\x96\x7B{", true},
        {"cyrillic in western", 1252, L"\u0416x", "?x", false},
        {"look-alike", 1252, L"\u0100", "A", false},
        {"utf-8 lone surrogate", text::kUtf8CodePage, L"\xD800", "\xEF\xBF\xBD", false},
        {"empty", 1252, L"", "", true},
        {"unknown code page", 12345, L"abc", "", false},
    };
    for (const CodePageCase& c : cases) {
        EXPECT_EQ(text::WideToCodePage(c.codePage, c.wide), c.bytes) << c.name;
        // exact starts with stale text so that the test can check the exact conversion clears it
        // on failure instead of leaving the old value.
        std::string exact = "stale";
        EXPECT_EQ(text::WideToCodePageExact(c.codePage, c.wide, exact), c.exact) << c.name;
        EXPECT_EQ(exact, c.exact ? c.bytes : "") << c.name;
        // Only exact rows are read back, since lossy bytes cannot give back the original text.
        if (c.exact) {
            EXPECT_EQ(text::CodePageToWide(c.codePage, c.bytes), c.wide) << c.name;
        }
    }
    EXPECT_EQ(text::CodePageToWide(12345, "abc"), L"");
}

// Pieces never split a character: a small piece length gives what one piece gives.
TEST(Text, PiecewiseConversionKeepsCharactersWhole) {
    // Each unit mixes characters of one, two, three and four UTF-8 bytes, so pieces of 4, 5 and 7
    // land inside characters and surrogate pairs unless the conversion moves the cut.
    std::wstring wide;
    for (int i = 0; i < 50; ++i)
        wide += L"a\u00E9\u20AC\U0001F600 ";
    const std::string utf8 = text::WideToUtf8(wide);
    for (size_t piece : {4u, 5u, 7u}) {
        EXPECT_EQ(text::detail::WideToCodePage(text::kUtf8CodePage, wide, piece), utf8) << piece;
        EXPECT_EQ(text::detail::CodePageToWide(text::kUtf8CodePage, utf8, piece), wide) << piece;
    }
    std::wstring japanese;
    for (int i = 0; i < 50; ++i)
        japanese += L"\u65E5\u672C\u8A9E ";
    const std::string sjis = text::WideToCodePage(932, japanese);
    // Each "日本語 " unit is 7 Shift JIS bytes, two per kanji, so 16-byte pieces cut mid-character at
    // differing offsets unless the conversion keeps characters whole.
    EXPECT_EQ(text::detail::CodePageToWide(932, sjis, 16), japanese);
}

} // namespace
