// The text of a small XML settings file, read for the XML library's in-memory parser without trusting
// the file.
//
// The library parses recursively, one level per element it enters, so a deeply nested file would
// overflow the stack of whoever loads it. Every element begins at a '<' of its own, so the count of '<'
// bounds that recursion however the library reads the text.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace xmltext {

constexpr unsigned long kMaxBytes = 4ul << 20; // no settings file is larger
constexpr size_t kMaxMarkup = 2048;            // '<' characters in one file (about a thousand elements)

// The whole text of an open file, ready for the parser: line ends as the library's own file loader
// leaves them (CR LF and lone CR become LF) and zeros behind the text, because the parser steps over a
// UTF-8 character by the length its first byte announces, also when the text ends inside one. False
// when the file cannot be read, is larger than kMaxBytes or holds more than kMaxMarkup '<'.
bool ReadSettingsText(HANDLE file, std::string& text);

} // namespace xmltext
