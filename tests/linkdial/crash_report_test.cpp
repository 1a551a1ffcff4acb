// Crash reports from a real crash: a host process loads linkdial.dll, calls VKOBI_Init and crashes; the
// text report (UTF-16LE lines) and the minidump must be in the dump directory. The host runs without a
// debugger, since the unhandled-exception filter is skipped under one.
#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
#include <string>
#include <vector>

#include "linkdial/crash/crash_report.h"
#include "tests/common/test_support.h"

namespace {

std::wstring Dir(const wchar_t* name) {
    std::wstring dir = std::wstring(TEST_TEMP_DIR) + L"\\" + name;
    ::CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

void Clear(const std::wstring& dir) {
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((dir + L"\\*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ::DeleteFileW((dir + L"\\" + data.cFileName).c_str());
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
}

std::vector<std::wstring> FilesLike(const std::wstring& dir, const wchar_t* pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((dir + L"\\" + pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(data.cFileName);
    while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return names;
}

std::string ReadBytes(const std::wstring& path) {
    std::string bytes;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[65536];
    DWORD n = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &n, nullptr) && n)
        bytes.append(buffer, n);
    ::CloseHandle(file);
    return bytes;
}

// Runs the host to its crash; returns its exit code (or 0xFFFFFFFF when it did not end in time). The bound
// catches a hang only: writing the minidump under Wine takes 10 s and more on a loaded machine.
DWORD RunHost(const wchar_t* mode, const std::wstring& appPath) {
    std::wstring command = L"\"" + std::wstring(TEST_BINARY_DIR) + L"\\bin\\linkdial_crash_host.exe\" " +
                           mode + L" \"" + appPath + L"\"";
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 0xFFFFFFFF;
    DWORD code = 0xFFFFFFFF;
    if (::WaitForSingleObject(pi.hProcess, 120000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(pi.hProcess, &code);
    else
        ::TerminateProcess(pi.hProcess, 1);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return code;
}

// The report as UTF-8 lines, after checking that it is UTF-16LE without byte-order mark and that every
// line ends with CR LF.
std::vector<std::string> ReportLines(const std::string& bytes) {
    EXPECT_EQ(bytes.size() % 2, 0u);
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    EXPECT_NE(text.substr(0, 1), L"\xFEFF");
    std::vector<std::string> lines;
    size_t start = 0, end;
    while ((end = text.find(L"\r\n", start)) != std::wstring::npos) {
        std::wstring line = text.substr(start, end - start);
        EXPECT_EQ(line.find(L'\n'), std::wstring::npos);
        lines.push_back(testsupport::Narrow(line));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

// module: a pattern for the file name of the module where the exception was raised.
void ExpectReportLines(const std::vector<std::string>& lines, const char* module, const char* code,
                       const char* name) {
    const std::string separator(55, '=');
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0], separator);
    EXPECT_TRUE(std::regex_match(
        lines[1], std::regex(std::string(R"(ExceptionModule: .*\\)") + module, std::regex::icase)))
        << lines[1];
    EXPECT_EQ(lines[2].substr(0, 26), std::string("ExceptionCode: ") + code + "   ") << lines[2];
    if (name) {
        EXPECT_EQ(lines[2].substr(26), name);
    }
    EXPECT_TRUE(std::regex_match(lines[3], std::regex("ExceptionAddress: [0-9A-F]{16}"))) << lines[3];
    EXPECT_TRUE(std::regex_match(lines[4], std::regex("Section: [0-9A-F]{2}   Offset: [0-9A-F]{8}")))
        << lines[4];
    EXPECT_NE(lines[4], "Section: 00   Offset: 00000000") << "the crash lies in a section of the host";
    EXPECT_TRUE(std::regex_match(lines[5], std::regex("ExceptionFlags: [0-9A-F]{8}"))) << lines[5];
    EXPECT_EQ(lines[6], separator);
    EXPECT_EQ(lines[7].substr(0, 29), "OS Version: Microsoft Windows");
    EXPECT_EQ(lines[8], "SDK Version: 1.0.0.58");
    EXPECT_EQ(lines[9], "SDK Release Time: Dec  6 2012 - 10:04:36");
    EXPECT_EQ(lines[10], "");
    // None of the sibling modules exists here: five lines with empty versions.
    const char* modules[] = {"Corekit          ", "Corecfg          ", "Coredata         ",
                             "VKOAssistService ", "VKODCUserService "};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lines[11 + i], std::string(modules[i]) + "Version: ");
}

TEST(CrashReport, AccessViolationWritesReportAndMinidumpIntoLogs) {
    std::wstring app = Dir(L"app_with_logs");
    std::wstring logs = Dir(L"app_with_logs\\Logs");
    Clear(logs);
    EXPECT_EQ(RunHost(L"access", app), 0xC0000005u);

    std::vector<std::wstring> reports = FilesLike(logs, L"*.txt"), dumps = FilesLike(logs, L"*.dmp");
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(dumps.size(), 1u);
    // Both names come from one time reading: yyyymmdd-hhmmss.
    EXPECT_TRUE(std::regex_match(std::string(reports[0].begin(), reports[0].end()),
                                 std::regex(R"(\d{8}-\d{6}\.txt)")));
    EXPECT_EQ(reports[0].substr(0, 15), dumps[0].substr(0, 15));
    ExpectReportLines(ReportLines(ReadBytes(logs + L"\\" + reports[0])), R"(linkdial_crash_host\.exe)",
                      "C0000005", "EXCEPTION_ACCESS_VIOLATION");

    std::string dump = ReadBytes(logs + L"\\" + dumps[0]);
    ASSERT_GT(dump.size(), 1024u);
    EXPECT_EQ(dump.substr(0, 4), "MDMP");
}

TEST(CrashReport, WithoutLogsFolderTheReportGoesToTheApplicationPath) {
    std::wstring app = Dir(L"app_without_logs");
    Clear(app);
    EXPECT_EQ(RunHost(L"raise", app), 0xE0000001u);
    std::vector<std::wstring> reports = FilesLike(app, L"*.txt");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(FilesLike(app, L"*.dmp").size(), 1u);
    // A code outside the table is named by the system's message for it, which may be empty; the
    // exception is raised inside the system library.
    ExpectReportLines(ReportLines(ReadBytes(app + L"\\" + reports[0])), R"(kernelbase\.dll)", "E0000001",
                      nullptr);
}

// In this process, with a chain of two exception records: one block per record, then the runtime-error
// handlers overwrite the same report.
TEST(CrashReport, NestedRecordsAndRuntimeErrorsInTheCurrentReport) {
    std::wstring dir = Dir(L"in_process");
    Clear(dir);
    VKOCCrash_Install(testsupport::Narrow(dir).c_str());
    VKOCCrash_PureCall(); // no report yet: nowhere to write
    EXPECT_TRUE(FilesLike(dir, L"*.txt").empty());

    EXCEPTION_RECORD inner{}, outer{};
    inner.ExceptionCode = 0xC0000094;
    inner.ExceptionAddress = reinterpret_cast<void*>(&VKOCCrash_SectionOf);
    outer.ExceptionCode = 0xC0000005;
    outer.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    outer.ExceptionAddress = reinterpret_cast<void*>(&VKOCCrash_ExceptionName);
    outer.ExceptionRecord = &inner;
    CONTEXT context{};
    ::RtlCaptureContext(&context);
    EXCEPTION_POINTERS pointers{&outer, &context};
    EXPECT_EQ(VKOCCrash_UnhandledExceptionFilter(&pointers), EXCEPTION_CONTINUE_SEARCH);

    std::vector<std::wstring> reports = FilesLike(dir, L"*.txt");
    ASSERT_EQ(reports.size(), 1u);
    std::vector<std::string> lines = ReportLines(ReadBytes(dir + L"\\" + reports[0]));
    ASSERT_EQ(lines.size(), 22u); // two blocks of six, then the common part
    EXPECT_EQ(lines[2], "ExceptionCode: C0000005   EXCEPTION_ACCESS_VIOLATION");
    EXPECT_EQ(lines[5], "ExceptionFlags: 00000001");
    EXPECT_EQ(lines[6], std::string(55, '='));
    EXPECT_EQ(lines[8], "ExceptionCode: C0000094   EXCEPTION_INT_DIVIDE_BY_ZERO");
    EXPECT_EQ(lines[10].substr(0, 13), "Section: 01  ");
    EXPECT_EQ(lines[12], std::string(55, '='));
    EXPECT_EQ(FilesLike(dir, L"*.dmp").size(), 1u);

    VKOCCrash_InvalidParameter(L"p != 0", L"Parse", L"parse.cpp", 42, 0);
    lines = ReportLines(ReadBytes(dir + L"\\" + reports[0]));
    std::vector<std::string> expected = {"Exception: Invalid Parameter", "Expression: p != 0",
                                         "Function: Parse", "File: parse.cpp", "File: 42"};
    EXPECT_EQ(lines, expected);
    VKOCCrash_PureCall();
    EXPECT_EQ(ReportLines(ReadBytes(dir + L"\\" + reports[0])),
              std::vector<std::string>{"Exception: Call Pure Function"});
}

// Not a crash report, but the same host: the request core outlives VKOBI_Uninit, so an application that
// unloads the library afterwards must find it kept loaded by the core's threads rather than pulled away
// from under them.
TEST(LibraryUnload, ThreadsKeepTheLibraryLoadedAfterUninit) {
    EXPECT_EQ(RunHost(L"unload", Dir(L"unload")), 0u);
}

TEST(CrashReport, NamesAndSections) {
    EXPECT_EQ(VKOCCrash_ExceptionName(0xC00000FD), L"EXCEPTION_STACK_OVERFLOW");
    EXPECT_EQ(VKOCCrash_ExceptionName(0x80000003), L"EXCEPTION_BREAKPOINT");
    DWORD section = 0, offset = 0;
    // Code of this program lies in its first section (.text).
    EXPECT_TRUE(VKOCCrash_SectionOf(reinterpret_cast<void*>(&VKOCCrash_SectionOf), section, offset));
    EXPECT_EQ(section, 1u);
    int onStack = 0;
    EXPECT_FALSE(VKOCCrash_SectionOf(&onStack, section, offset));
    EXPECT_EQ(section, 0u);
    EXPECT_EQ(offset, 0u);
}

} // namespace
