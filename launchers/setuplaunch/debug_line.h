// The setup launcher's diagnostics: one 8-bit OutputDebugStringA line of at most 256 bytes.
#pragma once

#include <string>

void DebugLine(const char* format, ...);

// Text for a debug line, in the ANSI code page.
std::string ToAnsi(const std::wstring& text);
