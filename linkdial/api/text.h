// Every narrow text of the library is UTF-8; these are the only conversions to and from UTF-16.
#pragma once

#include <string>

std::wstring Utf8ToWide(const char* text);
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const wchar_t* text);
std::string WideToUtf8(const std::wstring& text);

// Copies text into a fixed field, cut to the field's width minus one, always terminated.
void CopyText(char* field, size_t fieldSize, const char* text);
template <size_t N> void CopyText(char (&field)[N], const char* text) {
    CopyText(field, N, text);
}

// The name of the running Windows version, as the start-up log and the crash reports give it.
std::string GetOSName();
