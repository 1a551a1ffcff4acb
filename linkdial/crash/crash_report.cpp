/*
 * Writes crash reports for the process. VKOCCrash_Install stores the dump directory and installs
 * an unhandled-exception filter, an invalid-parameter handler and a pure-call handler. On an
 * unhandled exception the filter names a text report and a dump after the local time. It then
 * writes the text report: each chained exception record with its module, code name, address,
 * section and offset, then the OS, SDK and module versions. Last it writes a minidump through a
 * debugging helper library loaded at run time. Every writer goes through the one shared handle
 * g_file, opened by CreateReportFile and released by CloseReportFile, so only one report is open
 * at a time.
 */
#include "linkdial/crash/crash_report.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "common/scope_guards.h"
#include "linkdial/api/text.h"

namespace {

// Process-wide state. The filter runs in a process in whatever state the crash left it, so it takes no
// lock and allocates nothing it does not need.
wchar_t g_dumpDirectory[260];
// Both paths are formed by the filter from the dump directory and the local time. The
// invalid-parameter and pure-call handlers reuse g_reportPath, which stays empty until the filter
// has run once.
wchar_t g_reportPath[MAX_PATH * 2];
wchar_t g_dumpPath[MAX_PATH * 2];
// Each writer resets this handle with the file it creates, and CloseReportFile releases it before
// the next writer opens its own.
guard::Handle g_file; // the report being written

// The texts written into the "SDK Version" and "SDK Release Time" lines of the text report.
const char kSdkVersion[] = "1.0.0.58";
const char kReleaseDate[] = "Dec  6 2012";
const char kReleaseTime[] = "10:04:36";

struct CodeName {
    DWORD code;
    const wchar_t* name;
};
// Names written beside the code of each record. A code not listed here falls back to the system
// message text in VKOCCrash_ExceptionName.
const CodeName kCodeNames[] = {
    {0x80000001, L"EXCEPTION_GUARD_PAGE"},
    {0x80000002, L"EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0x80000003, L"EXCEPTION_BREAKPOINT"},
    {0x80000004, L"EXCEPTION_SINGLE_STEP"},
    {0xC0000005, L"EXCEPTION_ACCESS_VIOLATION"},
    {0xC0000006, L"EXCEPTION_IN_PAGE_ERROR"},
    {0xC0000008, L"EXCEPTION_INVALID_HANDLE"},
    {0xC000001D, L"EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000025, L"EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, L"EXCEPTION_INVALID_DISPOSITION"},
    {0xC000008C, L"EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, L"EXCEPTION_FLT_DENORMAL_OPERAND"},
    {0xC000008E, L"EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, L"EXCEPTION_FLT_INEXACT_RESULT"},
    {0xC0000090, L"EXCEPTION_FLT_INVALID_OPERATION"},
    {0xC0000091, L"EXCEPTION_FLT_OVERFLOW"},
    {0xC0000092, L"EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093, L"EXCEPTION_FLT_UNDERFLOW"},
    {0xC0000094, L"EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095, L"EXCEPTION_INT_OVERFLOW"},
    {0xC0000096, L"EXCEPTION_PRIV_INSTRUCTION"},
    {0xC00000FD, L"EXCEPTION_STACK_OVERFLOW"},
};

struct Module {
    const wchar_t* shortName;
    const wchar_t* fileName;
};
// The modules whose product version the text report lists, one line each under the short name.
// ModuleVersion looks the file name up.
const Module kModules[] = {
    {L"Corekit", L"Corekit.dll"},
    {L"Corecfg", L"Corecfg.dll"},
    {L"Coredata", L"Coredata.dll"},
    {L"VKOAssistService", L"VKOAssistService.dll"},
    {L"VKODCUserService", L"VKODCUserService.dll"},
};

HANDLE CreateReportFile(const wchar_t* path) {
    // An empty path means the filter has not named the files yet, and no file is created.
    // CREATE_ALWAYS replaces a file already at the path, so two crashes within the same second
    // write to the same names.
    if (!path[0])
        return INVALID_HANDLE_VALUE;
    return ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void CloseReportFile() {
    g_file.reset();
}

// One line with the wvsprintfW rules into 1024 characters, written as it stands (UTF-16LE, no BOM).
void WriteLine(const wchar_t* format, ...) {
    // Nothing is written without an open report or when formatting fails. n excludes the
    // terminator, so the file holds no zero characters between lines.
    if (!g_file)
        return;
    wchar_t line[1024];
    va_list args;
    va_start(args, format);
    int n = ::wvsprintfW(line, format, args);
    va_end(args);
    if (n <= 0)
        return;
    DWORD written = 0;
    ::WriteFile(g_file.get(), line, static_cast<DWORD>(n) * sizeof(wchar_t), &written, nullptr);
}

std::wstring ModuleFileName(HMODULE module) {
    wchar_t name[MAX_PATH] = {};
    // GetModuleFileNameW returns MAX_PATH when it had to cut the name. That case, like a null
    // module, gives an empty string rather than a cut one.
    DWORD n = module ? ::GetModuleFileNameW(module, name, MAX_PATH) : 0;
    return std::wstring(name, n < MAX_PATH ? n : 0);
}

HMODULE ModuleOf(const void* address) {
    // The allocation base of the region that holds the address is the load address of the image
    // containing it, which is what an HMODULE is.
    MEMORY_BASIC_INFORMATION info{};
    if (!::VirtualQuery(address, &info, sizeof(info)))
        return nullptr;
    return static_cast<HMODULE>(info.AllocationBase);
}

// The product version of one file, empty when it has none.
std::wstring ProductVersionOf(const std::wstring& path) {
    // version.dll is loaded at run time and released by the guard on return. If any of its three
    // functions is missing, size stays 0 and the result is empty.
    guard::Module library(::LoadLibraryW(L"version.dll"));
    if (!library)
        return std::wstring();
    const HMODULE version = library.get();
    using InfoFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
    using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
    using SizeFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
    auto getInfo =
        reinterpret_cast<InfoFn>(reinterpret_cast<void*>(::GetProcAddress(version, "GetFileVersionInfoW")));
    auto query =
        reinterpret_cast<QueryFn>(reinterpret_cast<void*>(::GetProcAddress(version, "VerQueryValueW")));
    auto getSize = reinterpret_cast<SizeFn>(
        reinterpret_cast<void*>(::GetProcAddress(version, "GetFileVersionInfoSizeW")));
    std::wstring result;
    DWORD handle = 0;
    DWORD size = (getInfo && query && getSize) ? getSize(path.c_str(), &handle) : 0;
    if (size) {
        // Sized in wchar_t, rounded down and one added, so the byte count always fits: 1001 bytes
        // give 501 characters, which is 1002 bytes.
        std::wstring block(size / sizeof(wchar_t) + 1, L'\0');
        struct Translation {
            WORD language, codePage;
        };
        Translation* translations = nullptr;
        UINT bytes = 0;
        if (getInfo(path.c_str(), 0, size, &block[0]) &&
            query(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translations),
                  &bytes) &&
            translations && bytes >= sizeof(Translation)) {
            UINT count = bytes / sizeof(Translation);
            const LANGID uiLanguage = ::GetUserDefaultUILanguage();
            const Translation* chosen = nullptr;
            // The translation is the last one whose language matches the user's UI language, else
            // the last language-neutral one (0), else the first. For example, entries 0x0409 and
            // 0x0000 with UI language 0x0407 give the second.
            for (UINT i = 0; i < count; ++i)
                if (translations[i].language == uiLanguage)
                    chosen = &translations[i];
            if (!chosen)
                for (UINT i = 0; i < count; ++i)
                    if (translations[i].language == 0)
                        chosen = &translations[i];
            if (!chosen)
                chosen = &translations[0];
            wchar_t key[128];
            wchar_t* value = nullptr;
            UINT length = 0;
            ::wsprintfW(key, L"\\StringFileInfo\\%04x%04x\\ProductName", chosen->language, chosen->codePage);
            // ProductName is only tested for presence: the version is read only when the file
            // names a product under the chosen translation.
            if (query(block.data(), key, reinterpret_cast<LPVOID*>(&value), &length) && value) {
                ::wsprintfW(key, L"\\StringFileInfo\\%04x%04x\\ProductVersion", chosen->language,
                            chosen->codePage);
                value = nullptr;
                if (query(block.data(), key, reinterpret_cast<LPVOID*>(&value), &length) && value)
                    result.assign(value, ::wcsnlen(value, length ? length : 256));
            }
        }
    }
    // Trailing terminators are dropped so the version prints without them.
    while (!result.empty() && result.back() == L'\0')
        result.pop_back();
    return result;
}

std::wstring ModuleVersion(const wchar_t* fileName) {
    wchar_t path[MAX_PATH * 2];
    // The plug-in SDK folder above the dump directory is tried first, then the dump directory
    // itself. The first non-empty version wins.
    std::swprintf(path, sizeof(path) / sizeof(path[0]), L"%ls/../PlugIn/Plug_SDKInterface/SDK/Windows/%ls",
                  g_dumpDirectory, fileName);
    std::wstring version = ProductVersionOf(path);
    if (!version.empty())
        return version;
    std::swprintf(path, sizeof(path) / sizeof(path[0]), L"%ls/%ls", g_dumpDirectory, fileName);
    return ProductVersionOf(path);
}

void WriteTextReport(EXCEPTION_POINTERS* pointers) {
    g_file.reset(CreateReportFile(g_reportPath));
    if (!g_file)
        return;
    const wchar_t* separator = L"=======================================================\r\n";
    // Each nested record gets its own block between separators, outermost first. A null pointers
    // argument writes no block, only the version section.
    for (EXCEPTION_RECORD* record = pointers ? pointers->ExceptionRecord : nullptr; record;
         record = record->ExceptionRecord) {
        std::wstring module = ModuleFileName(ModuleOf(record->ExceptionAddress));
        std::wstring name = VKOCCrash_ExceptionName(record->ExceptionCode);
        DWORD section = 0, offset = 0;
        VKOCCrash_SectionOf(record->ExceptionAddress, section, offset);
        WriteLine(L"%s", separator);
        WriteLine(L"ExceptionModule: %s\r\n", module.c_str());
        WriteLine(L"ExceptionCode: %08X   %s\r\n", record->ExceptionCode, name.c_str());
        // wvsprintfW has no 64-bit conversion: the address is written as two 32-bit halves.
        const unsigned long long address = reinterpret_cast<uintptr_t>(record->ExceptionAddress);
        // For example, address 0x00007FF612340000 is written as 00007FF6 followed by 12340000.
        WriteLine(L"ExceptionAddress: %08X%08X\r\n", static_cast<unsigned>(address >> 32),
                  static_cast<unsigned>(address & 0xFFFFFFFFu));
        // Section is the 1-based index found by VKOCCrash_SectionOf. Both values are 0 when the
        // address lies in no known section.
        WriteLine(L"Section: %02X   Offset: %08X\r\n", section, offset);
        WriteLine(L"ExceptionFlags: %08X\r\n", record->ExceptionFlags);
    }
    WriteLine(L"%s", separator);
    std::wstring os = Utf8ToWide(GetOSName());
    WriteLine(L"OS Version: %s\r\n", os.c_str());
    std::wstring version = Utf8ToWide(kSdkVersion);
    WriteLine(L"SDK Version: %s\r\n", version.c_str());
    wchar_t release[64];
    std::wstring date = Utf8ToWide(kReleaseDate), time = Utf8ToWide(kReleaseTime);
    ::wsprintfW(release, L"%s - %s", date.c_str(), time.c_str());
    WriteLine(L"SDK Release Time: %s\r\n\r\n", release);
    for (const Module& m : kModules) {
        std::wstring moduleVersion = ModuleVersion(m.fileName);
        // %-17s pads the short name to 17 characters so the versions line up. A module whose file
        // is found in neither place gets an empty version.
        WriteLine(L"%-17sVersion: %s\r\n", m.shortName, moduleVersion.c_str());
    }
    CloseReportFile();
}

void WriteDump(EXCEPTION_POINTERS* pointers) {
    g_file.reset(CreateReportFile(g_dumpPath));
    if (!g_file)
        return;
    // If the library or MiniDumpWriteDump cannot be found, the dump file is still created but left
    // empty.
    if (guard::Module library{::LoadLibraryW(L"DbgHelp.dll")}) {
        const HMODULE dbghelp = library.get();
        // The exception information of the dump call. The debugging helper library packs its dump
        // structures to 4 bytes, so on x86_64 the pointer follows the thread id directly.
#pragma pack(push, 4)
        struct ExceptionInformation {
            DWORD ThreadId;
            EXCEPTION_POINTERS* ExceptionPointers;
            BOOL ClientPointers;
        };
#pragma pack(pop)
        // The expected size is 12 bytes on x86 and 16 on x86_64.
        static_assert(offsetof(ExceptionInformation, ExceptionPointers) == 4 &&
                          sizeof(ExceptionInformation) == 8 + sizeof(void*),
                      "dump exception information layout");
        using WriteDumpFn = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, int, ExceptionInformation*, void*, void*);
        auto writeDump = reinterpret_cast<WriteDumpFn>(
            reinterpret_cast<void*>(::GetProcAddress(dbghelp, "MiniDumpWriteDump")));
        if (writeDump) {
            // ClientPointers TRUE tells the writer that the pointers are addresses within the
            // dumped process, which here is the current one.
            ExceptionInformation info{::GetCurrentThreadId(), pointers, TRUE};
            writeDump(::GetCurrentProcess(), ::GetCurrentProcessId(), g_file.get(), 0 /* normal */, &info,
                      nullptr, nullptr);
        }
    }
    CloseReportFile();
}

void InvalidParameterThunk(const wchar_t* expression, const wchar_t* function, const wchar_t* file,
                           unsigned int line, uintptr_t reserved) {
    // Every argument is passed on unchanged.
    VKOCCrash_InvalidParameter(expression, function, file, line, reserved);
}

} // namespace

std::wstring VKOCCrash_ExceptionName(DWORD code) {
    // The table is searched first, then the message text NTDLL holds for the code. Without either,
    // or with a text that fills the buffer, the result is empty.
    for (const CodeName& row : kCodeNames)
        if (row.code == code)
            return row.name;
    wchar_t text[1024] = {};
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                               ::GetModuleHandleW(L"NTDLL.DLL"), code, 0, text, 1024, nullptr);
    return std::wstring(text, n < 1024 ? n : 0);
}

bool VKOCCrash_SectionOf(const void* address, DWORD& section, DWORD& offset) {
    section = 0;
    offset = 0;
    HMODULE module = ModuleOf(address);
    // Only addresses inside a loaded module that has a file name are looked up. Otherwise section
    // and offset stay 0.
    if (!module || ModuleFileName(module).empty())
        return false;
    auto base = reinterpret_cast<const BYTE*>(module);
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return false;
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE)
        return false;
    // The rva is the distance of the address from the image base, which is the form the section
    // headers use.
    const uintptr_t rva = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(base);
    // Where IMAGE_FIRST_SECTION(nt) points, without the macro's C casts.
    auto s = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
        reinterpret_cast<const BYTE*>(&nt->OptionalHeader) + nt->FileHeader.SizeOfOptionalHeader);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++s) {
        const uintptr_t start = s->VirtualAddress;
        // A section's extent is the larger of its virtual and raw sizes, and the first section
        // whose range holds the rva wins. For example, rva 0x1800 with the first section at
        // 0x1000, length 0x2000, gives section 1, offset 0x800.
        const uintptr_t length =
            s->Misc.VirtualSize > s->SizeOfRawData ? s->Misc.VirtualSize : s->SizeOfRawData;
        if (start <= rva && start + length >= rva) {
            section = i + 1u;
            offset = static_cast<DWORD>(rva - start);
            return true;
        }
    }
    return false;
}

LONG WINAPI VKOCCrash_UnhandledExceptionFilter(EXCEPTION_POINTERS* pointers) {
    // A fault while the report is being written (a broken dump library, say) comes back here on the
    // same thread; writing again would only fault again, for ever.
    static volatile LONG writerThread = 0;
    const LONG self = static_cast<LONG>(::GetCurrentThreadId());
    // The id is cleared once both files are written, so a later crash on the same thread writes a
    // report again.
    if (writerThread == self)
        return EXCEPTION_CONTINUE_SEARCH;
    ::InterlockedExchange(&writerThread, self);
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    ::wsprintfW(g_reportPath, L"%s/%04d%02d%02d-%02d%02d%02d.txt", g_dumpDirectory, t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond);
    ::wsprintfW(g_dumpPath, L"%s/%04d%02d%02d-%02d%02d%02d.dmp", g_dumpDirectory, t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond);
    // The text report comes first, then the dump. Each closes the shared handle before returning,
    // so the next one can reuse it.
    WriteTextReport(pointers);
    WriteDump(pointers);
    ::InterlockedExchange(&writerThread, 0);
    // The system's own handling goes on after the files are written.
    return EXCEPTION_CONTINUE_SEARCH;
}

void VKOCCrash_InvalidParameter(const wchar_t* expression, const wchar_t* function, const wchar_t* file,
                                unsigned int line, uintptr_t) {
    // Writes to the last report path the filter named, replacing that report. Before any crash the
    // path is empty and nothing is written.
    g_file.reset(CreateReportFile(g_reportPath));
    if (!g_file)
        return;
    WriteLine(L"Exception: Invalid Parameter\r\n");
    WriteLine(L"Expression: %s\r\n", expression ? expression : L"");
    WriteLine(L"Function: %s\r\n", function ? function : L"");
    WriteLine(L"File: %s\r\n", file ? file : L"");
    WriteLine(L"File: %u\r\n", line);
    CloseReportFile();
}

void VKOCCrash_PureCall() {
    g_file.reset(CreateReportFile(g_reportPath));
    if (!g_file)
        return;
    WriteLine(L"Exception: Call Pure Function\r\n");
    CloseReportFile();
}

void VKOCCrash_Install(const char* dumpDirectory) {
    std::wstring directory = Utf8ToWide(dumpDirectory ? dumpDirectory : "");
    // Cut to 259 characters so that the copy, with its terminator, fits the 260-slot buffer.
    if (directory.size() > 259)
        directory.resize(259);
    std::wmemcpy(g_dumpDirectory, directory.c_str(), directory.size() + 1);
    ::SetUnhandledExceptionFilter(&VKOCCrash_UnhandledExceptionFilter);
    _set_invalid_parameter_handler(&InvalidParameterThunk);
    _set_purecall_handler(&VKOCCrash_PureCall);
}
