// Limits on the installed copy's XML settings files before the XML library is let near them.
//
// The library parses recursively, one level per element it enters, so a deeply nested file would
// overflow the stack of the installation in progress. Every element begins at a '<' of its own, so the
// count of '<' bounds that recursion however the library reads the text.
#pragma once

#include <cstddef>

constexpr unsigned long kMaxSettingsXmlBytes = 4ul << 20;
constexpr size_t kMaxSettingsXmlMarkup = 2048; // '<' characters in one file (about a thousand elements)
