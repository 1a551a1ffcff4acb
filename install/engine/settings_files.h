// Limits on the installed copy's XML settings files before the XML library is let near them (the
// reasons are in common/xml_text.h).
#pragma once

#include "common/xml_text.h"

#include <cstddef>

constexpr unsigned long kMaxSettingsXmlBytes = xmltext::kMaxBytes;
constexpr size_t kMaxSettingsXmlMarkup = xmltext::kMaxMarkup;
