// Loading a settings file with TinyXML without trusting it: files too large to be settings, or nested
// deeper than the parser's recursion can take, are refused before the parser sees them.
//
// The count of '<' that common/xml_text.h limits is what keeps the stack safe. The nesting scan below
// only mirrors the parser's reading roughly (declarations, processing instructions and quoted values
// can make the two disagree); it keeps the documents to a sensible depth.
#pragma once

#include <tinyxml.h>

#include <string>

namespace devwatch {

constexpr int kMaxXmlNesting = 200;

// Loads `path` (an 8-bit path in the ANSI code page) into `doc`; false, with "LoadFile Fail" logged,
// when it is missing, refused or malformed. `doc` is then empty.
bool LoadXmlFile(TiXmlDocument& doc, const std::string& path);

// Writes `doc` to `path` as the XML library saves it; false unless every byte reached the file.
bool WriteXmlDocument(const TiXmlDocument& doc, const std::string& path);

// Writes `doc` to `path` through a temporary file beside it, so a failed write never leaves a cut file.
bool SaveXmlFile(const TiXmlDocument& doc, const std::string& path);

// Deepest element nesting of an XML text; comments, CDATA sections, declarations and quoted
// attribute values are skipped.
int XmlNestingDepth(const std::string& text, int stopAbove);

} // namespace devwatch
