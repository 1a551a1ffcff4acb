// Loading a settings file with TinyXML without trusting it: files too large to be settings, or nested
// deeper than the parser's recursion can take, are refused before the parser sees them
// (common/xml_text.h).
#pragma once

#include <tinyxml.h>

#include <string>

namespace devwatch {

enum class XmlLoad {
    kLoaded,
    kMissing, // no such file, no path, or reading it failed: nothing is known about what it says
    kRefused, // read, but too large, too deeply nested or malformed: it says something we cannot take in
};

// Loads `path` (an 8-bit path in the ANSI code page) into `doc`; anything but kLoaded logs
// "LoadFile Fail" and leaves `doc` empty.
XmlLoad LoadXmlFile(TiXmlDocument& doc, const std::string& path);

// Writes `doc` to `path` as the XML library saves it; false unless every byte reached the file.
bool WriteXmlDocument(const TiXmlDocument& doc, const std::string& path);

// Writes `doc` to `path` through a temporary file beside it, so a failed write never leaves a cut file.
bool SaveXmlFile(const TiXmlDocument& doc, const std::string& path);

} // namespace devwatch
