/*
 * Builds a fresh installation folder per test under the temp directory: a Bin folder with copies
 * of Loading.exe and Parvel.exe, and the GUI config folder. It also writes the files the watcher
 * reads: the hardware-ID XML, the GUI config, the device script and Loading's answer. Starts reads
 * back program starts recorded as lines of Bin\starts.txt, and WaitForStarts polls it. LogCapture
 * routes devwatch log lines into one shared global list through SetLogSink, and hands them back
 * with the "\r\nVextrion..." prefix and the trailing CRLF removed.
 */
#include "tests/devwatch/installation_fixture.h"

#include "devwatch/log_line.h"
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace devwatch_test {
namespace {

// Shared by every LogCapture: construction and Clear empty it, so a new capture drops what an
// earlier one caught.
std::vector<std::wstring> g_lines;

void CatchLine(const wchar_t* line) {
    g_lines.emplace_back(line);
}

// The search starts at index 3 to skip a drive root such as "C:\". For "C:\t\a\b" it creates
// "C:\t", then "C:\t\a", then the full path, and ignores failures for folders that already exist.
void MakePath(const std::wstring& folder) {
    for (size_t at = folder.find(L'\\', 3); at != std::wstring::npos; at = folder.find(L'\\', at + 1))
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
}

const wchar_t kPrefix[] = L"\r\nVextrion...";

} // namespace

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    ASSERT_TRUE(testsupport::WriteBytes(path, bytes)) << testsupport::Narrow(path);
}

Installation::Installation(const std::wstring& name) {
    // root_ ends with a backslash; it is dropped for the removal so a leftover tree from an
    // earlier run is deleted first.
    root_ = std::wstring(TEST_TEMP_DIR) + L"\\" + name + L"\\";
    testsupport::RemoveTree(root_.substr(0, root_.size() - 1));
    bin_ = root_ + L"Bin\\";
    MakePath(bin_.substr(0, bin_.size() - 1));
    MakePath(root_ + L"RunEnv\\PlugIn\\PlugXParvel_GUI\\ConfigFiles");
    for (const wchar_t* program : {L"Loading.exe", L"Parvel.exe"})
        EXPECT_TRUE(
            CopyFileW((std::wstring(STANDIN_DIR) + L"\\" + program).c_str(), (bin_ + program).c_str(), FALSE))
            << testsupport::Narrow(program);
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
    return testsupport::ReadBytes(GuiConfigPath());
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

// kStandIn copies the build from the test binaries' standin folder and any other value the one
// from bin. Either lands as Bin\devwatch.exe, replacing an earlier copy.
void Installation::AddWatcher(Watcher build) const {
    const wchar_t* from = build == Watcher::kStandIn ? L"\\standin\\devwatch.exe" : L"\\bin\\devwatch.exe";
    ASSERT_TRUE(
        CopyFileW((std::wstring(TEST_BINARY_DIR) + from).c_str(), (bin_ + L"devwatch.exe").c_str(), FALSE));
}

// Each complete line is split at its first and last '|' into the record's three fields, so the
// middle field may itself hold '|'. Lines with fewer than two bars are skipped.
std::vector<StartRecord> Installation::Starts() const {
    std::vector<StartRecord> records;
    const std::wstring text = testsupport::Widen(testsupport::ReadBytes(bin_ + L"starts.txt"));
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

// Polls every 20 ms for up to 10 s, and returns what it has even when fewer than count, so callers
// check the size.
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

// A null showMsgBox omits the element, and Number is the count of IDs. For example, ("FALSE",
// {"A&B"}) gives ShowMsgBox FALSE, Number 1 and ID "A&amp;B".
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

// Drops the program path, then leading spaces. A quoted path runs to its closing quote, or to the
// end when unclosed. For example, "\"C:\b\Parvel.exe\" stay" gives "stay".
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

// Clears lines from any earlier capture before installing the sink; the destructor removes it so
// later log lines are not caught.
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

// Removes the prefix only when a line starts with it, and one trailing CRLF when present.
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
