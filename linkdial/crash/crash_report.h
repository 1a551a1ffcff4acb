// Crash reports: on an unhandled exception the library writes a short UTF-16LE text report and a
// minidump into the dump directory; invalid-parameter and pure-virtual-call errors of the C runtime are
// noted in the current text report.
#pragma once

#include <windows.h>

#include <string>

// Installs the process-wide handlers with the dump directory (UTF-8).
void VKOCCrash_Install(const char* dumpDirectory);

// The handlers, reachable for tests.
LONG WINAPI VKOCCrash_UnhandledExceptionFilter(EXCEPTION_POINTERS* pointers);
void VKOCCrash_InvalidParameter(const wchar_t* expression, const wchar_t* function, const wchar_t* file,
                                unsigned int line, uintptr_t reserved);
void VKOCCrash_PureCall();

// The name of an exception code: the fixed table, else the system's message text for it (may be empty).
std::wstring VKOCCrash_ExceptionName(DWORD code);
// Section number (from 1) and offset of an address inside its module; false (both 0) when not found.
bool VKOCCrash_SectionOf(const void* address, DWORD& section, DWORD& offset);
