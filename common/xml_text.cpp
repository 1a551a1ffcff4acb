#include "common/xml_text.h"

#include <algorithm>

namespace xmltext {
namespace {

constexpr size_t kParserOverrun = 4; // longest UTF-8 sequence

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

bool ReadSettingsText(HANDLE file, std::string& text) {
    text.clear();
    LARGE_INTEGER size = {};
    if (file == INVALID_HANDLE_VALUE || !file || !GetFileSizeEx(file, &size) || size.QuadPart < 0 ||
        size.QuadPart > static_cast<LONGLONG>(kMaxBytes))
        return false;
    text.assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    if (!text.empty() && !ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr)) {
        text.clear();
        return false;
    }
    text.resize(got);
    if (static_cast<size_t>(std::count(text.begin(), text.end(), '<')) > kMaxMarkup) {
        text.clear();
        return false;
    }
    NormalizeLineEnds(text);
    text.append(kParserOverrun, '\0');
    return true;
}

} // namespace xmltext
