#include "tests/launchers/launcher_harness.h"

#include "common/scope_guards.h"
#include "tests/common/test_support.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

namespace harness {

namespace {

// Returns full paths of the matches in folder, or an empty list when FindFirstFileW finds nothing;
// the do-while takes the first match before asking for the next.
std::vector<std::wstring> FilesLike(const std::wstring& folder, const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    guard::Find find(FindFirstFileW((folder + L"\\" + pattern).c_str(), &data));
    if (find) {
        do
            names.push_back(folder + L"\\" + data.cFileName);
        while (FindNextFileW(find.get(), &data));
    }
    return names;
}

} // namespace

std::wstring BinPath(const std::wstring& name) {
    return std::wstring(TEST_BINARY_DIR) + L"\\bin\\" + name;
}

std::wstring TempPath(const std::wstring& relative) {
    return std::wstring(TEST_TEMP_DIR) + L"\\" + relative;
}

// An empty name or one containing ".." gets an empty path back before anything is removed;
// otherwise the tree is deleted and made again, empty. For example, "cut" gives TEST_TEMP_DIR\cut.
std::wstring FreshScratch(const std::wstring& relative) {
    const std::wstring path = TempPath(relative);
    if (relative.empty() || relative.find(L"..") != std::wstring::npos)
        return {};
    testsupport::RemoveTree(path);
    MakeFolders(path);
    return path;
}

// Searching from index 3 skips the drive root, so "C:\a\b" creates "C:\a" and then "C:\a\b";
// folders that already exist only make CreateDirectoryW fail, which is ignored.
void MakeFolders(const std::wstring& path) {
    for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(path.c_str(), nullptr);
}

// CREATE_ALWAYS truncates an existing file, and the single "x" leaves it one byte long.
void MakeFile(const std::wstring& path) {
    guard::Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (file)
        WriteFile(file.get(), "x", 1, &written, nullptr);
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool CopyProgram(const std::wstring& binName, const std::wstring& destination) {
    return CopyFileW(BinPath(binName).c_str(), destination.c_str(), FALSE) != 0;
}

// The program path is quoted so spaces survive, and the tail is added only when non-empty. The
// working folder is the scratch root, not the launcher's own folder.
CaptureResult RunLauncher(const std::wstring& program, const std::wstring& tail) {
    CaptureOptions options;
    options.timeoutMs = 30000;
    options.workdir = TEST_TEMP_DIR;
    std::wstring line = L"\"" + program + L"\"";
    if (!tail.empty())
        line += L" " + tail;
    return CaptureDebugOutput(line, options);
}

bool Sleep50() {
    ::Sleep(50);
    return true;
}

// Splits on '\n' only, so a '\r' stays on its line, and a final newline adds no empty line:
// "a\nb\n" gives {"a", "b"}.
std::vector<std::string> ReadLines(const std::wstring& path) {
    std::vector<std::string> lines;
    const std::string text = testsupport::ReadBytes(path);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Names ending ".part" are skipped. resize(2) makes a short or empty record give empty strings
// instead of reading past the vector.
std::vector<InstallRecord> InstallRecords(const std::wstring& folder) {
    std::vector<InstallRecord> records;
    for (const std::wstring& file : FilesLike(folder, L"install-record-*.txt")) {
        if (file.size() > 5 && file.compare(file.size() - 5, 5, L".part") == 0)
            continue;
        std::vector<std::string> lines = ReadLines(file);
        lines.resize(2);
        records.push_back({lines[0], lines[1]});
    }
    return records;
}

// Only names ending ".txt" are counted, which leaves out "install-done-<pid>.txt.part".
int InstallDoneCount(const std::wstring& folder) {
    int count = 0;
    for (const std::wstring& file : FilesLike(folder, L"install-done-*.txt"))
        count += file.compare(file.size() - 4, 4, L".txt") == 0 ? 1 : 0;
    return count;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// rfind(prefix, 0) tests whether the line starts with prefix. Only a line starting with it loses
// its first five characters.
std::vector<std::string> Untraced(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        out.push_back(line.rfind("QX...", 0) == 0 ? line.substr(5) : line);
    return out;
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

// A value of 1024 characters or more counts as absent, and so does an empty or unset variable,
// because both make had_ false. The destructor then deletes the variable instead of restoring it.
ScopedEnv::ScopedEnv(const wchar_t* name, const std::wstring& value) : name_(name) {
    wchar_t old[1024] = {};
    DWORD got = GetEnvironmentVariableW(name, old, 1024);
    had_ = got > 0 && got < 1024;
    if (had_)
        old_ = old;
    SetEnvironmentVariableW(name, value.c_str());
}

ScopedEnv::~ScopedEnv() {
    SetEnvironmentVariableW(name_.c_str(), had_ ? old_.c_str() : nullptr);
}

} // namespace harness
