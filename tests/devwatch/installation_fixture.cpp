#include "tests/devwatch/installation_fixture.h"

#include "devwatch/log_line.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace devwatch_test {
namespace {

std::vector<std::wstring> g_lines;

void CatchLine(const wchar_t* line) {
    g_lines.emplace_back(line);
}

void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found = {};
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

void MakePath(const std::wstring& folder) {
    for (size_t at = folder.find(L'\\', 3); at != std::wstring::npos; at = folder.find(L'\\', at + 1))
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
}

std::wstring Wide(const std::string& text) {
    if (text.empty())
        return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

const wchar_t kPrefix[] = L"\r\nVextrion...";

} // namespace

std::string Narrow(const std::wstring& text) {
    if (text.empty())
        return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << Narrow(path);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ReadFileBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string content;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got)
        content.append(chunk, got);
    CloseHandle(file);
    return content;
}

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

Installation::Installation(const std::wstring& name) {
    root_ = std::wstring(TEST_TEMP_DIR) + L"\\" + name + L"\\";
    RemoveTree(root_.substr(0, root_.size() - 1));
    bin_ = root_ + L"Bin\\";
    MakePath(bin_.substr(0, bin_.size() - 1));
    MakePath(root_ + L"RunEnv\\PlugIn\\PlugXParvel_GUI\\ConfigFiles");
    for (const wchar_t* program : {L"Loading.exe", L"Parvel.exe"})
        EXPECT_TRUE(
            CopyFileW((std::wstring(STANDIN_DIR) + L"\\" + program).c_str(), (bin_ + program).c_str(), FALSE))
            << Narrow(program);
}

std::wstring Installation::GuiConfigPath() const {
    return root_ + L"RunEnv\\PlugIn\\PlugXParvel_GUI\\ConfigFiles\\GUICfg.xml";
}

void Installation::WriteHardwareIds(const std::string& xml) const {
    WriteFileBytes(bin_ + L"HardwareID.XML", xml);
}
void Installation::WriteGuiConfig(const std::string& xml) const {
    WriteFileBytes(GuiConfigPath(), xml);
}
std::string Installation::ReadGuiConfig() const {
    return ReadFileBytes(GuiConfigPath());
}

void Installation::WriteDevices(const std::string& script) const {
    // Written aside and moved in whole, so a running watcher never reads half a script.
    const std::wstring temporary = DeviceScriptPath() + L".new";
    WriteFileBytes(temporary, script);
    ASSERT_TRUE(MoveFileExW(temporary.c_str(), DeviceScriptPath().c_str(), MOVEFILE_REPLACE_EXISTING));
}

void Installation::SetLoadingAnswer(DWORD exitCode) const {
    WriteFileBytes(bin_ + L"answer.txt", std::to_string(exitCode));
}

void Installation::RemoveProgram(const wchar_t* name) const {
    DeleteFileW((bin_ + name).c_str());
}

void Installation::AddWatcher(Watcher build) const {
    const wchar_t* from = build == Watcher::kStandIn ? L"\\standin\\devwatch.exe" : L"\\bin\\devwatch.exe";
    ASSERT_TRUE(
        CopyFileW((std::wstring(TEST_BINARY_DIR) + from).c_str(), (bin_ + L"devwatch.exe").c_str(), FALSE));
}

std::vector<StartRecord> Installation::Starts() const {
    std::vector<StartRecord> records;
    const std::wstring text = Wide(ReadFileBytes(bin_ + L"starts.txt"));
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            break; // a line still being written
        const std::wstring line = text.substr(start, end - start);
        start = end + 1;
        size_t bar1 = line.find(L'|');
        size_t bar2 = line.rfind(L'|');
        if (bar1 == std::wstring::npos || bar2 == bar1)
            continue;
        records.push_back(
            {line.substr(0, bar1), line.substr(bar1 + 1, bar2 - bar1 - 1), line.substr(bar2 + 1)});
    }
    return records;
}

std::vector<StartRecord> Installation::WaitForStarts(size_t count) const {
    std::vector<StartRecord> records = Starts();
    for (int waited = 0; records.size() < count && waited < 10000; waited += 20) {
        Sleep(20);
        records = Starts();
    }
    return records;
}

// XML wants "&amp;" for the '&' of hardware IDs; the parser drops a bare one.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '&' ? std::string("&amp;") : std::string(1, c);
    return out;
}

std::string HardwareIdXml(const char* showMsgBox, const std::vector<std::string>& ids) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HardwareID>\n";
    if (showMsgBox)
        xml += std::string("  <ShowMsgBox>") + showMsgBox + "</ShowMsgBox>\n";
    xml += "  <Number>" + std::to_string(ids.size()) + "</Number>\n";
    for (const std::string& id : ids)
        xml += "  <ID>" + Escaped(id) + "</ID>\n";
    return xml + "</HardwareID>\n";
}

std::string GuiConfigXml(const char* autoStart) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config_GUI>\n  <Language>en</Language>\n";
    if (autoStart)
        xml += std::string("  <AutoStart>") + autoStart + "</AutoStart>\n";
    return xml +
           "  <WebApp>0</WebApp>\n  <WebVideo>0</WebVideo>\n  <CloudDisk>0</CloudDisk>\n</Config_GUI>\n";
}

std::wstring ArgumentsOf(const StartRecord& record) {
    std::wstring line = record.commandLine;
    size_t end = 0;
    if (!line.empty() && line[0] == L'"') {
        end = line.find(L'"', 1);
        end = end == std::wstring::npos ? line.size() : end + 1;
    } else {
        // Unquoted: the program path runs to the stand-in's own file name.
        size_t name = line.find(record.program);
        end = name == std::wstring::npos ? 0 : name + record.program.size();
    }
    std::wstring rest = line.substr(end);
    rest.erase(0, rest.find_first_not_of(L' '));
    return rest;
}

LogCapture::LogCapture() {
    g_lines.clear();
    devwatch::SetLogSink(&CatchLine);
}

LogCapture::~LogCapture() {
    devwatch::SetLogSink(nullptr);
}

std::vector<std::wstring> LogCapture::RawLines() const {
    return g_lines;
}

std::vector<std::wstring> LogCapture::Messages() const {
    std::vector<std::wstring> messages;
    const size_t prefix = wcslen(kPrefix);
    for (const std::wstring& line : g_lines) {
        std::wstring m = line.compare(0, prefix, kPrefix) == 0 ? line.substr(prefix) : line;
        if (m.size() >= 2 && m.compare(m.size() - 2, 2, L"\r\n") == 0)
            m.resize(m.size() - 2);
        messages.push_back(m);
    }
    return messages;
}

size_t LogCapture::Count(const std::wstring& message) const {
    std::vector<std::wstring> all = Messages();
    return static_cast<size_t>(std::count(all.begin(), all.end(), message));
}

void LogCapture::Clear() {
    g_lines.clear();
}

} // namespace devwatch_test
