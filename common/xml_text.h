// The text of a small XML settings file, read for the XML library's in-memory parser without trusting
// the file.
//
// What can hurt whoever loads such a file is its nesting and its size, not its number of elements: the
// library parses recursively, one level per element it enters, so a deeply nested file would overflow
// the stack, and every element it keeps costs memory. The nesting is measured by walking the text the
// way the library itself reads it (the same node kinds, quoting, entities and character steps), so a
// file cannot hide its depth from the check; a flat file with thousands of elements loads.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace xmltext {

constexpr unsigned long kMaxBytes = 1ul << 20; // no settings file is larger
constexpr size_t kMaxDepth = 200;              // elements inside elements; settings files use a handful

// Why a file's text was not handed out.
enum class Refusal {
    kNone,
    kUnreadable, // no file, or reading it failed: nothing is known about what it says
    kTooLarge,   // larger than kMaxBytes
    kTooDeep,    // elements nested deeper than kMaxDepth
};

// The whole text of an open file, ready for the parser: line ends as the library's own file loader
// leaves them (CR LF and lone CR become LF) and zeros behind the text, because the parser steps over a
// UTF-8 character by the length its first byte announces, also when the text ends inside one. False,
// with the reason in `why` when given, when the file cannot be read or is refused.
bool ReadSettingsText(HANDLE file, std::string& text, Refusal* why = nullptr);

// The deepest element nesting the XML library reaches when it parses `text` (as ReadSettingsText
// prepares it) from the start, counting the root element as 1. Counting stops once it exceeds
// `stopAbove`.
size_t ParserNestingDepth(const std::string& text, size_t stopAbove);

} // namespace xmltext
